#include "output/ZvRtmpAudioSendThread.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "framework/ZvFilter.h"
#include "output/ZvRtmpAudioPusher.h"
#include "platform/ZvClock.h"

ZvRtmpAudioSendThread::ZvRtmpAudioSendThread(const QString& url, ZvFilter* filter,
                                             const QString& streamString)
    : m_strUrl(url),
      m_stRtmpPusher(new ZvRtmpAudioPusher),
      m_pFilter(filter),
      m_strStreamString(streamString)
{
}

ZvRtmpAudioSendThread::~ZvRtmpAudioSendThread()
{
    Stop();
}

void ZvRtmpAudioSendThread::Reset()
{
    m_bRunning = true;
    m_iState = -1;
}

void ZvRtmpAudioSendThread::slotsOpen()
{
    if (!m_bStop.load() && !m_sendThread.joinable())
        m_sendThread = std::thread(&ZvRtmpAudioSendThread::SendLoop, this);
}

void ZvRtmpAudioSendThread::Stop()
{
    m_bRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_bStop = true;
    }
    m_wake.notify_all();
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
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop.load(); });
}

void ZvRtmpAudioSendThread::SendLoop()
{
    while (WaitMs(kSendPeriodMs))
        slotsSendFrame();
}

bool ZvRtmpAudioSendThread::Connect()
{
    const bool logAttempt = m_pacer.LogAttempt();
    const std::string maskedUrl = MaskUrl(m_strUrl).toStdString();
    m_stRtmpPusher->SetQuiet(!logAttempt);
    const int result = m_stRtmpPusher->connect(m_strUrl.toLocal8Bit().toStdString());
    if (result != 0) {
        m_stRtmpPusher->SetQuiet(false);
        const uint64_t now = platform::GetTickCount64();
        if (logAttempt)
            ZVLOG_WARNING("audio push connect failed, %s", maskedUrl.c_str());
        else
            LogStillFailing(now, maskedUrl);
        m_pacer.Failed(now);
        m_ullNextAttemptMs = m_pacer.NextAttemptMs();
        WaitMs(kConnectRetryMs);
        return false;
    }
    // After a refused stream, taking the connection again is no news: the return is said once the
    // stream is taken.
    const bool refusedBefore = m_pacer.StreamRefused();
    if (!refusedBefore) {
        LogConnected(maskedUrl);
        m_stRtmpPusher->SetQuiet(false);
    }
    m_iState = 0;
    const int metadata = m_stRtmpPusher->sendMetadate(m_strStreamString);
    m_stRtmpPusher->SetQuiet(false);
    if (metadata != 0) {
        m_iState = -1;
        const uint64_t now = platform::GetTickCount64();
        if (!logAttempt)
            LogStillFailing(now, maskedUrl);
        m_pacer.Failed(now, true);
        m_ullNextAttemptMs = m_pacer.NextAttemptMs();
        return false;
    }
    if (refusedBefore)
        LogConnected(maskedUrl);
    m_pacer.Succeeded();
    m_ullNextAttemptMs = 0;
    m_bHaveFirstTimestamp = false;
    m_uiFirstTimestamp = 0;
    return true;
}

void ZvRtmpAudioSendThread::LogStillFailing(uint64_t nowMs, const std::string& maskedUrl)
{
    if (!m_pacer.SummaryDue(nowMs))
        return;
    ZVLOG_WARNING("audio push connect failed, %s (%sstill failing: %d attempts in %llu s)", maskedUrl.c_str(),
                  m_pacer.StreamRefused() ? "metadata not sent; " : "", m_pacer.Failures() + 1,
                  static_cast<unsigned long long>((nowMs - m_pacer.RunStartMs()) / 1000));
    m_pacer.SummaryLogged(nowMs);
}

void ZvRtmpAudioSendThread::LogConnected(const std::string& maskedUrl)
{
    if (m_pacer.IsFailing())
        ZVLOG_WARNING("reconnect succ, %s (back after %d failed attempts)", maskedUrl.c_str(), m_pacer.Failures());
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
        if (!m_pacer.AttemptDue(platform::GetTickCount64())) {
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
    ZvFrameHolder packet = std::move(m_pendingAudio);
    m_pendingAudio.reset();
    if (packet->m_uiTimestamp == 0)
        return;  // never sent; the packets behind it go on

    if (!m_bHaveFirstTimestamp) {
        m_bHaveFirstTimestamp = true;
        m_uiFirstTimestamp = packet->m_uiTimestamp;
    }
    const int result = m_stRtmpPusher->sendAacFrame(reinterpret_cast<const char*>(packet->m_pData),
                                                    packet->m_iLength,
                                                    packet->m_uiTimestamp - m_uiFirstTimestamp);
    m_iState = result == 0 ? 0 : -1;
    if (result != 0 && !m_bStop.load())
        ZVLOG_WARNING("m_stRtmpPusher.sendAacFrame error.");
}
