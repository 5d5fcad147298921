/*
 * Runs the thread that keeps an audio push alive: each step connects if necessary, then takes one
 * packet from the filter and sends it. m_iState links the steps: a failed send sets it to -1,
 * which makes the next step reconnect. Attempts go through m_connect, which calls back into this
 * class to open, send metadata, log and notify. Stop works from another thread by flag, wake-up
 * and Abort, and touches the pusher's session only after the join.
 */
#include "output/ZvRtmpAudioSendThread.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "framework/ZvFilter.h"
#include "output/ZvOutputLog.h"
#include "output/ZvRtmpAudioPusher.h"
#include "platform/ZvClock.h"

// Members are initialised in declaration order; m_connect must stay declared after m_stRtmpPusher,
// which it dereferences here.
ZvRtmpAudioSendThread::ZvRtmpAudioSendThread(const QString& url, ZvFilter* filter,
                                             const QString& streamString)
    : m_strUrl(url),
      m_stRtmpPusher(new ZvRtmpAudioPusher),
      m_pFilter(filter),
      m_strStreamString(streamString),
      m_connect(*this, *m_stRtmpPusher, url)
{
}

ZvRtmpAudioSendThread::~ZvRtmpAudioSendThread()
{
    Stop();
}

void ZvRtmpAudioSendThread::Reset()
{
    // Until this is set, slotsSendFrame returns at once and the loop merely idles.
    m_bRunning = true;
    m_iState = -1;
}

void ZvRtmpAudioSendThread::slotsOpen()
{
    // m_bStop is never cleared, so after Stop this starts nothing; the joinable test prevents a
    // second loop.
    if (!m_bStop.load() && !m_sendThread.joinable())
        m_sendThread = std::thread(&ZvRtmpAudioSendThread::SendLoop, this);
}

void ZvRtmpAudioSendThread::Stop()
{
    m_bRunning = false;
    {
        // Set under the mutex, so the flag cannot change between WaitMs testing it and going to
        // sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // Abort must precede the join: a send or handshake blocked on the peer would otherwise hold up
    // the loop. The loop itself must not call Stop, as it cannot join itself.
    m_stRtmpPusher->Abort();
    if (m_sendThread.joinable())
        m_sendThread.join();
    m_iState = -1;
    m_stRtmpPusher->close();
    m_pendingAudio.reset();
}

bool ZvRtmpAudioSendThread::WaitMs(int ms)
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // True when the full time passed, false as soon as a stop is requested; if the flag is already
    // set it does not sleep at all.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
}

void ZvRtmpAudioSendThread::SendLoop()
{
    // The pause comes between steps, so a step that blocks delays the next one instead of letting
    // several pile up.
    while (WaitMs(kSendPeriodMs))
        slotsSendFrame();
}

bool ZvRtmpAudioSendThread::Connect()
{
    switch (m_connect.Attempt(m_iState)) {
    case ZvPushConnectSteps::Result::ConnectFailed:
        // Just a short breather; the growing delay between attempts comes from AttemptDue in
        // slotsSendFrame.
        WaitMs(kConnectRetryMs);
        return false;
    case ZvPushConnectSteps::Result::StreamRefused:
        return false;
    case ZvPushConnectSteps::Result::Connected:
        break;
    }
    // The next packet becomes time 0 of the new connection.
    m_bHaveFirstTimestamp = false;
    m_uiFirstTimestamp = 0;
    return true;
}

int ZvRtmpAudioSendThread::OpenConnection()
{
    return m_stRtmpPusher->connect(m_strUrl.toLocal8Bit().toStdString());
}

int ZvRtmpAudioSendThread::SendMetadata()
{
    return m_stRtmpPusher->sendMetadate(m_strStreamString);
}

void ZvRtmpAudioSendThread::LogConnectFailed(const std::string& maskedUrl)
{
    ZVLOG_WARNING_AS("ZvRtmpAudioSendThread", "ZvRtmpAudioSendThread::Connect", "audio push connect failed, %s",
                     maskedUrl.c_str());
}

void ZvRtmpAudioSendThread::LogStillFailing(uint64_t nowMs, const std::string& maskedUrl)
{
    const ZvReconnectPacer& pacer = m_connect.Pacer();
    // Whole seconds, rounded down: a run of 12900 ms is shown as 12.
    ZVLOG_WARNING("audio push connect failed, %s (%sstill failing: %d attempts in %llu s)", maskedUrl.c_str(),
                  pacer.StreamRefused() ? "metadata not sent; " : "", pacer.Failures() + 1,
                  static_cast<unsigned long long>((nowMs - pacer.RunStartMs()) / 1000));
}

void ZvRtmpAudioSendThread::LogConnected(const std::string& maskedUrl)
{
    const ZvReconnectPacer& pacer = m_connect.Pacer();
    if (pacer.IsFailing())
        ZVLOG_WARNING("reconnect succ, %s (back after %d failed attempts)", maskedUrl.c_str(), pacer.Failures());
    else
        ZVLOG_WARNING("reconnect succ, %s", maskedUrl.c_str());
}

void ZvRtmpAudioSendThread::slotsSendFrame()
{
    if (!m_bRunning.load())
        return;
    if (m_iState.load() == -1) {
        // Paced like the live push: an immediate first retry, then growing delays up to 2 s,
        // the first failure logged in full and then one summary line per 10 s.
        if (!m_connect.AttemptDue()) {
            WaitMs(kIdleWaitMs);
            return;
        }
        if (!Connect())
            return;
    }

    if (!m_pendingAudio)
        m_pendingAudio = m_pFilter->PopAudioFrame();
    if (!m_pendingAudio) {
        WaitMs(kIdleWaitMs);
        return;
    }
    // Taken out of the slot before sending, so a packet whose send fails is dropped and not
    // repeated after the reconnect.
    ZvFrameHolder packet = std::move(m_pendingAudio);
    // Leaves the slot empty whatever state the move left it in, so the next step pops a new
    // packet.
    m_pendingAudio.reset();
    if (packet->m_uiTimestamp == 0)
        return;  // never sent; the packets behind it go on

    if (!m_bHaveFirstTimestamp) {
        m_bHaveFirstTimestamp = true;
        m_uiFirstTimestamp = packet->m_uiTimestamp;
    }
    // Times are relative to the connection's first packet: stamps 5000 and 5021 go out as 0 and
    // 21.
    const int result = m_stRtmpPusher->sendAacFrame(reinterpret_cast<const char*>(packet->m_pData),
                                                    packet->m_iLength,
                                                    packet->m_uiTimestamp - m_uiFirstTimestamp);
    m_iState = result == 0 ? 0 : -1;
    // A failure during Stop is the expected effect of Abort and is not logged.
    if (result != 0 && !m_bStop.load())
        ZVLOG_WARNING("m_stRtmpPusher.sendAacFrame error.");
}

void ZvRtmpAudioSendThread::NoticeFailing(const std::string& maskedUrl)
{
    // Without an event bus the notice is dropped; the push does not depend on it.
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMsg(QStringLiteral("音频推流连接失败，正在重试：%1").arg(QString::fromStdString(maskedUrl)), 0);
}

void ZvRtmpAudioSendThread::NoticeBack(const std::string& maskedUrl)
{
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMsg(QStringLiteral("音频推流已连接：%1").arg(QString::fromStdString(maskedUrl)), 0);
}
