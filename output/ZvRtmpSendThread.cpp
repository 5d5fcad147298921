/*
 * Drives one live push with two threads. The send thread wakes periodically and runs one step:
 * connect if m_iState is -1, otherwise take the earlier of the next video and audio packets from
 * the filter and send it. A failed send sets the state back to -1, so the next step reconnects.
 * The rate thread turns the growth of m_llSendBytes into a bit rate for the event bus. Reset must
 * come before slotsOpen, and Stop is final because m_bStop is never cleared.
 */
#include "output/ZvRtmpSendThread.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/OutputEvents.h"
#include "framework/ZvFilter.h"
#include "framework/ZvLatencyProbe.h"
#include "output/ZvOutputLog.h"
#include "output/ZvRtmpPusher.h"
#include "platform/ZvClock.h"

#include <algorithm>

// Every line of a send step carries the step's own name, also from the helpers it is split into.
#define ZV_STEP_LOG(...) ZVLOG_WARNING_AS("ZvRtmpSendThread", "ZvRtmpSendThread::slotsSendFrame", __VA_ARGS__)

// m_connect receives a reference to the pusher, so the pusher member has to be declared, and
// thereby constructed, before it.
ZvRtmpSendThread::ZvRtmpSendThread(const QString& url, int index, ZvFilter* filter,
                                   const QString& encoderName, const QString& streamName,
                                   const QString& user, const QString& password)
    : m_strUrl(url),
      m_iIndex(index),
      m_pFilter(filter),
      m_strEncoderName(encoderName),
      m_strStreamName(streamName),
      m_strUser(user),
      m_strPassword(password),
      m_stRtmpPusher(new ZvRtmpPusher),
      m_connect(*this, *m_stRtmpPusher, url)
{
}

ZvRtmpSendThread::~ZvRtmpSendThread()
{
    Stop();
}

void ZvRtmpSendThread::Reset()
{
    m_bRunning = true;
    // -1 means not connected, so the first step starts with a connection attempt.
    m_iState = -1;
    m_iReconnectCount = 0;
    m_iStepCount = 0;
    m_llSendBytes = 0;
    std::lock_guard<std::mutex> lock(m_rateMutex);
    m_llLastRateBytes = 0;
}

void ZvRtmpSendThread::slotsOpen()
{
    if (m_bStop.load())
        return;  // a stopped instance is not started again
    // The counters are cleared only while no send thread runs; a repeated call must not disturb
    // the totals of a running push.
    if (!m_sendThread.joinable()) {
        m_iReconnectCount = 0;
        m_iStepCount = 0;
        m_llSendBytes = 0;
        std::lock_guard<std::mutex> lock(m_rateMutex);
        m_llLastRateBytes = 0;
    }
    if (!m_rateThread.joinable())
        m_rateThread = std::thread(&ZvRtmpSendThread::RateLoop, this);
    if (!m_sendThread.joinable())
        m_sendThread = std::thread(&ZvRtmpSendThread::SendLoop, this);
}

void ZvRtmpSendThread::Stop()
{
    m_bRunning = false;
    {
        // The flag changes under the mutex that WaitMs holds while it checks it. Otherwise the
        // notification could fall between that check and the wait, and the sleeper would miss it.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // Must precede the joins: a send blocked on the network would otherwise keep the send thread
    // from ending.
    m_stRtmpPusher->Abort();
    if (m_rateThread.joinable())
        m_rateThread.join();
    if (m_sendThread.joinable())
        m_sendThread.join();
    // Both threads have ended, so the connection and the pending packets can be cleared without a
    // race. A second call, as from the destructor, finds nothing left to join.
    m_iState = -1;
    m_stRtmpPusher->close();
    m_iReconnectCount = 0;
    m_iStepCount = 0;
    m_llSendBytes = 0;
    {
        std::lock_guard<std::mutex> lock(m_rateMutex);
        m_llLastRateBytes = 0;
    }
    m_pendingVideo.reset();
    m_pendingAudio.reset();
}

bool ZvRtmpSendThread::WaitMs(int ms)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // True when the time has passed, false as soon as a stop is requested, which ends the calling
    // loop.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
}

void ZvRtmpSendThread::SendLoop()
{
    // The period is a pause after each step, so a slow send delays the next step instead of
    // letting steps pile up.
    while (WaitMs(kSendPeriodMs))
        slotsSendFrame();
}

void ZvRtmpSendThread::RateLoop()
{
    while (!m_bStop.load()) {
        const uint32_t t = platform::timeGetTime();
        ReportRate(kRatePeriodMs);
        // The period runs on the platform clock (a full period after the report when the clock
        // read 0); the short real-time waits only bound how soon a stop or a clock step is seen.
        const uint32_t from = t == 0 ? platform::timeGetTime() : t;
        while (!m_bStop.load()) {
            // Unsigned subtraction stays right when the 32-bit clock wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32 ms.
            const uint32_t elapsed = platform::timeGetTime() - from;
            if (elapsed >= uint32_t(kRatePeriodMs))
                break;
            if (!WaitMs(int(std::min<uint32_t>(uint32_t(kRatePeriodMs) - elapsed, 50))))
                return;
        }
    }
}

void ZvRtmpSendThread::ReportRate(int stepMs)
{
    if (stepMs <= 0)
        return;
    double rate = 0;
    {
        // Reading the total and moving the baseline must be one step, because the rate thread and
        // slotsinputGetRtmpSpeed share the baseline. Each report therefore covers only the bytes
        // since the previous one, whoever asked for it.
        std::lock_guard<std::mutex> lock(m_rateMutex);
        const int64_t sent = m_llSendBytes.load();
        // The result is in kilobits per second: 250000 new bytes in a step of 1000 ms give 2000.
        rate = double(sent - m_llLastRateBytes) * 1000.0 * 8.0 / stepMs / 1000.0;
        m_llLastRateBytes = sent;
    }
    if (EventManager* bus = EventManager::instance())
        emit bus->outputGetRtmpSpeed(rate, m_iIndex);
}

void ZvRtmpSendThread::slotsinputGetRtmpSpeed(int iStepTime)
{
    ReportRate(iStepTime);
}

void ZvRtmpSendThread::ReportConnectInfo()
{
    OutputEvents::RtmpConnectInfo info;
    info.iIndex = m_iIndex;
    info.iReconnectCount = m_iReconnectCount.load();
    info.llSendBytes = m_llSendBytes.load();
    if (EventManager* bus = EventManager::instance())
        emit bus->inputRtmpConnectInfo(info);
}

bool ZvRtmpSendThread::Connect()
{
    // While the server stays away, attempts follow the pacer's growing delay; the steps between
    // them only keep the reports going.
    if (!m_connect.AttemptDue())
        return false;
    // Counts attempts, the first one included, not successful reconnections.
    ++m_iReconnectCount;
    if (m_iIndex < kActivityCheckIndexLimit) {
        // The first attempt of a failing run is logged in full; later ones only through the summary.
        if (m_connect.Pacer().LogAttempt())
            ZV_STEP_LOG("fireInputCheckoutActivity");
        if (EventManager* bus = EventManager::instance())
            emit bus->inputCheckoutActivity();
    }
    switch (m_connect.Attempt(m_iState)) {
    // A failed connect is reported at once and the step count restarts, so the next periodic
    // report is a full interval away. A refused stream sends no report here.
    case ZvPushConnectSteps::Result::ConnectFailed:
        ReportConnectInfo();
        m_iStepCount = 0;
        return false;
    case ZvPushConnectSteps::Result::StreamRefused:
        return false;
    case ZvPushConnectSteps::Result::Connected:
        break;
    }
    // Time stamps start from 0 again on every connection; the first packet sent sets the new base.
    m_bHaveFirstTimestamp = false;
    m_uiFirstTimestamp = 0;
    return true;
}

int ZvRtmpSendThread::OpenConnection()
{
    return m_stRtmpPusher->connect(m_strUrl.toLocal8Bit().toStdString(), m_strStreamName.toLocal8Bit().toStdString(),
                                   m_strUser.toLocal8Bit().toStdString(), m_strPassword.toLocal8Bit().toStdString());
}

int ZvRtmpSendThread::SendMetadata()
{
    return m_stRtmpPusher->sendMetadate(m_strEncoderName);
}

void ZvRtmpSendThread::LogConnectFailed(const std::string& maskedUrl)
{
    ZV_STEP_LOG("connect failed, %s", maskedUrl.c_str());
}

void ZvRtmpSendThread::LogStillFailing(uint64_t nowMs, const std::string& maskedUrl)
{
    const ZvReconnectPacer& pacer = m_connect.Pacer();
    // The current attempt is not yet in Failures(), hence the + 1: after 4 counted failures the
    // line says 5 attempts and shows the delay that follows the fifth.
    ZV_STEP_LOG("connect failed, %s (%sstill failing: %d attempts in %llu s, retrying every %llu ms)",
                maskedUrl.c_str(), pacer.StreamRefused() ? "metadata not sent; " : "", pacer.Failures() + 1,
                static_cast<unsigned long long>((nowMs - pacer.RunStartMs()) / 1000),
                static_cast<unsigned long long>(ZvReconnectPacer::DelayAfter(pacer.Failures() + 1)));
}

void ZvRtmpSendThread::LogConnected(const std::string& maskedUrl)
{
    const ZvReconnectPacer& pacer = m_connect.Pacer();
    // The length of the outage can be told only while the pacer still holds the failing run.
    if (pacer.IsFailing()) {
        ZV_STEP_LOG("reconnect succ, %s (back after %d failed attempts in %llu s)", maskedUrl.c_str(),
                    pacer.Failures(),
                    static_cast<unsigned long long>((platform::GetTickCount64() - pacer.RunStartMs()) / 1000));
    } else {
        ZV_STEP_LOG("reconnect succ, %s", maskedUrl.c_str());
    }
}

void ZvRtmpSendThread::NoticeFailing(const std::string& maskedUrl)
{
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMsg(
            QStringLiteral("推流%1连接失败，正在重试：%2").arg(m_iIndex + 1).arg(QString::fromStdString(maskedUrl)), 0);
}

void ZvRtmpSendThread::NoticeBack(const std::string& maskedUrl)
{
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMsg(QStringLiteral("推流%1已连接：%2").arg(m_iIndex + 1).arg(QString::fromStdString(maskedUrl)), 0);
}

void ZvRtmpSendThread::slotsSendFrame()
{
    if (!m_bRunning.load())
        return;
    ++m_iStepCount;
    if (m_iState.load() == -1 && !Connect())
        return;

    // Both queues must hold something, so that the two time stamps can be compared and the packets
    // leave in order. While one kind is absent, the other waits.
    if (!m_pFilter->IsVideoQueueEmpty() && !m_pFilter->IsAudioQueueEmpty()) {
        if (!m_pendingVideo)
            m_pendingVideo = m_pFilter->PopVideoFrame();
        if (!m_pendingAudio)
            m_pendingAudio = m_pFilter->PopAudioFrame();
        // The filter may thin its queues between the check and the pop, so a pop can come back
        // empty. The packet already taken stays pending for a later step.
        if (!m_pendingVideo || !m_pendingAudio)
            return;
        SendOne();
    }

    if (m_iStepCount >= kReportSteps) {
        ReportConnectInfo();
        m_iStepCount = 0;
    }
}

void ZvRtmpSendThread::SendOne()
{
    // On equal time stamps video goes first.
    const bool audioFirst = m_pendingAudio->m_uiTimestamp < m_pendingVideo->m_uiTimestamp;
    // The copy keeps the packet after its slot is emptied. The slot is cleared before the send, so
    // a packet whose send fails is lost, not repeated; the other pending packet is kept across the
    // reconnect.
    ZvFrameHolder packet = audioFirst ? m_pendingAudio : m_pendingVideo;
    (audioFirst ? m_pendingAudio : m_pendingVideo).reset();

    if (!m_bHaveFirstTimestamp) {
        m_bHaveFirstTimestamp = true;
        m_uiFirstTimestamp = packet->m_uiTimestamp;
    }
    // If the first packet has stamp 1000, it is sent as 0 and one stamped 1040 as 40.
    const uint32_t timeStamp = packet->m_uiTimestamp - m_uiFirstTimestamp;
    const char* data = reinterpret_cast<const char*>(packet->m_pData);
    int result = 0;
    if (audioFirst)
        result = m_stRtmpPusher->sendAacFrame(data, packet->m_iLength, timeStamp);
    else
        result = m_stRtmpPusher->sendH264Frame(data, packet->m_iLength, packet->m_bKeyFrame, timeStamp);
    m_iState = result == 0 ? 0 : -1;
    if (result == 0) {
        // Counts the encoded bytes only, without the headers added for sending.
        m_llSendBytes += packet->m_iLength;
        ZvLatencyProbe::NotifyPacketSent(*packet);
    } else if (!m_bStop.load()) {
        if (audioFirst)
            ZV_STEP_LOG("m_stRtmpPusher.sendAacFrame error.");
        else
            ZV_STEP_LOG("m_stRtmpPusher.sendH264Frame error.");
    }
}
