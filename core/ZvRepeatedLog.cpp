/*
 * Limits how often one log statement writes, using per-site atomics and one process-wide list of
 * sites. An occurrence goes through Admit, which either claims the period, so that Write follows,
 * or passes it to Count. Waiting counts leave by two ways: appended to the site's next line in
 * Write, or as a separate line from WriteSummary during a sweep of the list. Both take the count
 * with an atomic exchange, so no count is reported twice.
 */
#include "core/ZvRepeatedLog.h"

#include "platform/ZvClock.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Sites with counts waiting, pushed at their first counted occurrence and never removed.
std::atomic<ZvRepeatedLog*> g_listedSites{nullptr};
// The next time the logger looks for counts whose second is over.
std::atomic<uint64_t> g_nextSweepMs{0};

// uint64_t is not unsigned long long on every platform, and %llu requires exactly that type.
unsigned long long Ull(uint64_t value)
{
    return static_cast<unsigned long long>(value);
}

} // namespace

bool ZvRepeatedLog::Admit(uint64_t& previousLineMs)
{
    const uint64_t now = platform::GetTickCount64();
    uint64_t next = m_nextLineMs.load(std::memory_order_relaxed);
    // When threads race here, the one whose exchange succeeds writes and the others are counted.
    // With a period of 1000, a line at 5000 moves the limit to 6000: 5999 is counted, 6000 may be
    // written.
    if (now >= next && m_nextLineMs.compare_exchange_strong(next, now + m_periodMs)) {
        previousLineMs = m_lastLineMs.exchange(now);
        List();
        return true;
    }
    Count(now);
    return false;
}

void ZvRepeatedLog::Count(uint64_t nowMs)
{
    m_counted.fetch_add(1, std::memory_order_relaxed);
    // Counting can start a sweep too, so summaries of other sites come out even while no line is
    // being written.
    if (SweepDue(nowMs))
        WriteDueSummaries(false);
}

void ZvRepeatedLog::List()
{
    // The exchange lets a single thread link the site; linking it twice could turn the list into a
    // loop.
    if (m_listed.load(std::memory_order_relaxed) || m_listed.exchange(true))
        return;
    ZvRepeatedLog* head = g_listedSites.load(std::memory_order_relaxed);
    do {
        // Set again on each retry, because a failed exchange reloads head. The release order makes
        // this link visible to walkers that load the head with acquire.
        m_nextListed = head;
    } while (!g_listedSites.compare_exchange_weak(head, this, std::memory_order_release,
                                                  std::memory_order_relaxed));
}

void ZvRepeatedLog::Write(uint64_t previousLineMs, const char* format, ...)
{
    char message[4096];
    va_list ap;
    va_start(ap, format);
    vformat_text(message, sizeof message, format, ap);
    va_end(ap);
    message[sizeof message - 1] = 0;

    const uint64_t counted = m_counted.exchange(0);
    if (counted > 0) {
        const size_t used = strlen(message);
        const uint64_t now = platform::GetTickCount64();
        // Zero means there is no earlier line to measure from, and the second test keeps the
        // unsigned subtraction from wrapping.
        if (previousLineMs != 0 && now >= previousLineMs)
            snprintf(message + used, sizeof message - used, " [and %llu more like it in the last %llu ms, not logged]",
                     Ull(counted), Ull(now - previousLineMs));
        else
            snprintf(message + used, sizeof message - used, " [and %llu more like it, not logged]", Ull(counted));
    }
    ZvLogWriteMessage(m_severity, m_source, m_operation, m_line, message);
}

void ZvRepeatedLog::WriteSummary(uint64_t nowMs, bool all)
{
    if (m_counted.load(std::memory_order_relaxed) == 0)
        return;
    // Still within its second: the next occurrence that is written carries the count.
    if (!all && nowMs < m_nextLineMs.load(std::memory_order_relaxed))
        return;
    const uint64_t counted = m_counted.exchange(0);
    if (counted == 0)
        return;
    // Only the time of the last line moves; m_nextLineMs stays, so a summary does not delay the
    // site's next full line.
    const uint64_t previous = m_lastLineMs.exchange(nowMs);
    char message[128];
    snprintf(message, sizeof message, "[%llu more of this line in the last %llu ms, not logged]", Ull(counted),
             Ull(nowMs >= previous ? nowMs - previous : 0));
    ZvLogWriteMessage(m_severity, m_source, m_operation, m_line, message);
}

bool ZvRepeatedLog::SweepDue(uint64_t nowMs)
{
    return nowMs >= g_nextSweepMs.load(std::memory_order_relaxed);
}

void ZvRepeatedLog::WriteDueSummaries(bool all)
{
    const uint64_t now = platform::GetTickCount64();
    if (!all) {
        // One sweep a second, by whichever thread gets there first.
        uint64_t due = g_nextSweepMs.load(std::memory_order_relaxed);
        if (now < due || !g_nextSweepMs.compare_exchange_strong(due, now + kPeriodMs))
            return;
    }
    for (ZvRepeatedLog* site = g_listedSites.load(std::memory_order_acquire); site != nullptr;
         site = site->m_nextListed)
        site->WriteSummary(now, all);
}

void ZvRepeatedLog::RestartAllForTesting()
{
    for (ZvRepeatedLog* site = g_listedSites.load(std::memory_order_acquire); site != nullptr;
         site = site->m_nextListed) {
        site->m_counted = 0;
        site->m_lastLineMs = 0;
        site->m_nextLineMs = 0;
    }
    g_nextSweepMs = 0;
}
