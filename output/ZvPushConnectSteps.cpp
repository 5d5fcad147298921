/*
 * Makes one attempt as a connect followed by metadata, and sends either failure through Failed,
 * which books it with the pacer and raises the notice. Attempt does not check the time itself, so
 * the caller asks AttemptDue first. Success clears the notice flag, the pacer's run and the due
 * time that other threads read.
 */
#include "output/ZvPushConnectSteps.h"

#include "core/ZvUrlMask.h"
#include "output/ZvRtmpPublisher.h"
#include "platform/ZvClock.h"

ZvPushConnectSteps::ZvPushConnectSteps(Push& push, ZvRtmpPublisher& publisher, const QString& url)
    : m_push(push), m_publisher(publisher), m_strUrl(url)
{
}

bool ZvPushConnectSteps::AttemptDue() const
{
    return m_pacer.AttemptDue(platform::GetTickCount64());
}

ZvPushConnectSteps::Result ZvPushConnectSteps::Attempt(std::atomic<int>& state)
{
    const bool logAttempt = m_pacer.LogAttempt();
    const std::string maskedUrl = MaskUrl(m_strUrl).toStdString();
    m_publisher.SetQuiet(!logAttempt);
    if (m_push.OpenConnection() != 0) {
        m_publisher.SetQuiet(false);
        // Read after the connect returns, so the pacer gets the time of the failure, not of the
        // start.
        const uint64_t now = platform::GetTickCount64();
        if (logAttempt)
            m_push.LogConnectFailed(maskedUrl);
        Failed(now, logAttempt, false, maskedUrl);
        return Result::ConnectFailed;
    }
    // After a refused stream, taking the connection again is no news: the return is said once the
    // stream is taken.
    const bool refusedBefore = m_pacer.StreamRefused();
    // After a refusal the publisher keeps its quiet setting until SendMetadata returns; otherwise
    // quiet ends here and the metadata lines are logged.
    if (!refusedBefore) {
        m_push.LogConnected(maskedUrl);
        m_publisher.SetQuiet(false);
    }
    state = 0;
    const int metadata = m_push.SendMetadata();
    m_publisher.SetQuiet(false);
    if (metadata != 0) {
        state = -1;
        Failed(platform::GetTickCount64(), logAttempt, true, maskedUrl);
        return Result::StreamRefused;
    }
    if (refusedBefore)
        m_push.LogConnected(maskedUrl);
    if (m_bFailureNoticed) {
        m_bFailureNoticed = false;
        m_push.NoticeBack(maskedUrl);
    }
    m_pacer.Succeeded();
    m_ullNextAttemptMs = 0;
    return Result::Connected;
}

void ZvPushConnectSteps::Failed(uint64_t nowMs, bool logged, bool streamRefused, const std::string& maskedUrl)
{
    // An attempt not logged in full still counts towards the run's summary line.
    if (!logged && m_pacer.SummaryDue(nowMs)) {
        m_push.LogStillFailing(nowMs, maskedUrl);
        m_pacer.SummaryLogged(nowMs);
    }
    m_pacer.Failed(nowMs, streamRefused);
    // Copied after m_pacer.Failed has booked this failure, so other threads see the wait that
    // follows it.
    m_ullNextAttemptMs = m_pacer.NextAttemptMs();
    if (!m_bFailureNoticed) {
        m_bFailureNoticed = true;
        m_push.NoticeFailing(maskedUrl);
    }
}
