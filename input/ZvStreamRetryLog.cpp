/*
 * Turns repeated observations of a stream source into one count per attempt and a few log lines.
 * Opening arms the count for a new source, Observe counts its failure once and lets the failure
 * run decide what is written, and Closed disarms it. Opening must precede the Observe calls for
 * each source, or a new attempt's failure goes uncounted.
 */
#include "input/ZvStreamRetryLog.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "framework/ZvInputSourceInfo.h"
#include "platform/ZvClock.h"

bool ZvStreamRetryLog::Opening(int type, const QString& path)
{
    const bool stream = type == ZV_SOURCE_URL;
    // The run must end before the path is overwritten, because EndRun logs the old address.
    if (!stream || !m_bStream || path != m_strPath)
        EndRun();
    m_bStream = stream;
    m_strPath = stream ? path : QString();
    m_bCounted = false;
    // True only for the same stream address with failures already counted; the first attempt gets
    // false and logs in full.
    return stream && m_run.IsFailing();
}

void ZvStreamRetryLog::Observe(bool failing, bool opened, const QString& reason)
{
    if (!m_bStream)
        return;
    const uint64_t now = platform::GetTickCount64();
    const long long channel = static_cast<long long>(m_llChannel);
    // Opening takes precedence: a source that reports both opened and failing adds no failure.
    if (opened) {
        if (!m_run.IsFailing())
            return;
        ZVLOG_WARNING("channel %lld: network stream %s connected again after %d failed attempts in %llu s", channel,
                      MaskUrl(m_strPath).toUtf8().constData(), m_run.Failures(), m_run.Seconds(now));
        m_run.Succeeded();
        return;
    }
    // The owner polls repeatedly, so a source seen failing on ten passes still adds one failure.
    if (!failing || m_bCounted)
        return;
    m_bCounted = true;
    switch (m_run.Failed(now)) {
    case ZvFailureRun::Log::Full:
        ZVLOG_WARNING("channel %lld: network stream %s failed; retrying, later attempts are counted, not logged: "
                      "their count after %llu s, then at doubling intervals up to %llu min (%s)",
                      channel, MaskUrl(m_strPath).toUtf8().constData(),
                      static_cast<unsigned long long>(ZvFailureRun::kSummaryPeriodMs / 1000),
                      static_cast<unsigned long long>(kLongestSummaryPeriodMs / 60000),
                      reason.isEmpty() ? "it did not say why" : reason.toUtf8().constData());
        break;
    case ZvFailureRun::Log::Summary:
        ZVLOG_WARNING("channel %lld: network stream %s still failing: %d attempts in %llu s", channel,
                      MaskUrl(m_strPath).toUtf8().constData(), m_run.Failures(), m_run.Seconds(now));
        break;
    case ZvFailureRun::Log::Quiet:
        break;
    }
}

void ZvStreamRetryLog::Closed()
{
    EndRun();
    m_bStream = false;
    m_strPath.clear();
    // With no source left there is nothing to count until the next Opening.
    m_bCounted = true;
}

void ZvStreamRetryLog::EndRun()
{
    if (!m_run.IsFailing())
        return;
    ZVLOG_WARNING("channel %lld: network stream %s left after %d failed attempts in %llu s",
                  static_cast<long long>(m_llChannel), MaskUrl(m_strPath).toUtf8().constData(), m_run.Failures(),
                  m_run.Seconds(platform::GetTickCount64()));
    m_run.Succeeded();
}
