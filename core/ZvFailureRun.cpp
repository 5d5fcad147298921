/*
 * Keeps one run of failures, open while the count is above zero, and decides from the times passed
 * in how much of each failure is logged.
 */
#include "core/ZvFailureRun.h"

#include <algorithm>

ZvFailureRun::Log ZvFailureRun::Failed(uint64_t nowMs)
{
    if (m_iFailures++ == 0) {
        m_ullRunStartMs = nowMs;
        m_ullLastLineMs = nowMs;
        m_ullPeriodMs = kSummaryPeriodMs;
        return Log::Full;
    }
    if (nowMs < m_ullLastLineMs + m_ullPeriodMs)
        return Log::Quiet;
    m_ullLastLineMs = nowMs;
    // A longest period of 60000 gives gaps of 10, 20, 40, 60, 60 s; the outer max stops a smaller
    // limit from shortening the period.
    m_ullPeriodMs = std::max(m_ullPeriodMs, std::min(2 * m_ullPeriodMs, m_ullLongestPeriodMs));
    return Log::Summary;
}

int ZvFailureRun::Succeeded()
{
    const int failures = m_iFailures;
    m_iFailures = 0;
    m_ullRunStartMs = 0;
    m_ullLastLineMs = 0;
    return failures;
}

unsigned long long ZvFailureRun::Seconds(uint64_t nowMs) const
{
    if (m_iFailures == 0 || nowMs < m_ullRunStartMs)
        return 0;
    return static_cast<unsigned long long>((nowMs - m_ullRunStartMs) / 1000);
}
