#pragma once
// ZvRepeatedLog: one log statement that may repeat as fast as pictures, packets or clock steps
// come (a failing scaler, a full queue, a decoder that refuses every packet). Written through
// the macros below, such a statement writes its first occurrence at once; the occurrences that
// follow within the next second are only counted, and the first occurrence after that second
// is written again with the count of those it stood for:
//
//     ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex %d", index);
//
//     W0515 14:03:07.100000  4321 ZvBusMixer:ZvBusMixer::Fit:58] sws_scale error m_uiIndex 3
//     W0515 14:03:08.101000  4321 ZvBusMixer:ZvBusMixer::Fit:58] sws_scale error m_uiIndex 3
//         [and 24 more like it in the last 1001 ms, not logged]
//
// When the fault stops, the count of its last second is written as a line of its own
// ("[17 more of this line in the last 600 ms, not logged]", under the statement's own source,
// operation and line) by the next line the program logs after that second, or when the logs
// are flushed (ZvFlushLogs, which the console runs when it closes). So a statement writes at
// most two lines a period (a second unless it names its own) whatever its rate, and no
// occurrence goes uncounted.
//
// A statement that comes at a slower pace but still as long as its cause lasts (an attempt every
// few seconds while a server stays away) takes a longer period of its own:
//
//     ZVLOG_WARNING_REPEATED_EVERY(10000, "CheckActivityTime");
//
// writes its first occurrence and then at most one line (and one count) every 10 s.
//
// The arguments are evaluated only for an occurrence that is written. One statement counts
// all its occurrences together, whichever object or thread they come from (the lines a second
// are bounded per statement, not per channel).
//
// Times come from the platform clock (platform::GetTickCount64), so tests drive the periods
// with a ManualClock.
//
// Threads: any thread. The counters are atomics; a site enters the process-wide list of sites
// (a lock-free stack it never leaves, walked for the counts to write) at its first written line,
// so sites must live as long as the process: the macros make them function-local statics.
#include "core/ZvLogging.h"

#include <atomic>
#include <cstdint>

class ZvRepeatedLog
{
public:
    static constexpr uint64_t kPeriodMs = 1000;

    constexpr ZvRepeatedLog(int severity, const char* source, const char* operation, int line,
                            uint64_t periodMs = kPeriodMs)
        : m_severity(severity), m_source(source), m_operation(operation), m_line(line), m_periodMs(periodMs)
    {
    }
    ZvRepeatedLog(const ZvRepeatedLog&) = delete;
    ZvRepeatedLog& operator=(const ZvRepeatedLog&) = delete;

    // One occurrence: true when it is to be written (then call Write with `previousLineMs`, the
    // time of the site's line before, 0 for none), false when it was counted instead.
    bool Admit(uint64_t& previousLineMs);
    // Writes the admitted occurrence, with the count of those not written since the last line.
    void Write(uint64_t previousLineMs, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Writes the count of every site whose second is over (all counts when `all`). The logger
    // calls it; any thread.
    static void WriteDueSummaries(bool all);
    // Whether a sweep is due at `nowMs` (one comparison; the logger asks before every line).
    static bool SweepDue(uint64_t nowMs);
    // Forgets every site's counts and times, so that the next occurrence of each is written: a
    // test that reads the lines of a fresh log starts so. Counts that other threads make meanwhile
    // may be lost.
    static void RestartAllForTesting();

private:
    void Count(uint64_t nowMs);
    void List();
    void WriteSummary(uint64_t nowMs, bool all);

    const int m_severity;
    const char* const m_source;
    const char* const m_operation;
    const int m_line;
    const uint64_t m_periodMs;  // occurrences within this time after a written one are counted
    std::atomic<uint64_t> m_nextLineMs{0};  // occurrences before this time are counted
    std::atomic<uint64_t> m_lastLineMs{0};  // when the last line of the site was written
    std::atomic<uint64_t> m_counted{0};     // occurrences not written since that line
    std::atomic<bool> m_listed{false};
    ZvRepeatedLog* m_nextListed = nullptr;  // written once, before the site is published
};

#define ZVLOG_REPEATED_AT_EVERY(sev, periodMs, ...)                                             \
    do {                                                                                         \
        if (ZvLogEnabled(sev)) {                                                                 \
            static ZvRepeatedLog zvRepeatedSite(sev, __FILE__, __PRETTY_FUNCTION__, __LINE__,    \
                                                periodMs);                                       \
            uint64_t zvRepeatedSince = 0;                                                        \
            if (zvRepeatedSite.Admit(zvRepeatedSince))                                           \
                zvRepeatedSite.Write(zvRepeatedSince, __VA_ARGS__);                              \
        }                                                                                        \
    } while (0)
#define ZVLOG_REPEATED_AT(sev, ...) ZVLOG_REPEATED_AT_EVERY(sev, ZvRepeatedLog::kPeriodMs, __VA_ARGS__)

#define ZVLOG_INFO_REPEATED(...) ZVLOG_REPEATED_AT(ZV_LOG_INFO, __VA_ARGS__)
#define ZVLOG_WARNING_REPEATED(...) ZVLOG_REPEATED_AT(ZV_LOG_WARNING, __VA_ARGS__)
#define ZVLOG_ERROR_REPEATED(...) ZVLOG_REPEATED_AT(ZV_LOG_ERROR, __VA_ARGS__)
#define ZVLOG_WARNING_REPEATED_EVERY(periodMs, ...) ZVLOG_REPEATED_AT_EVERY(ZV_LOG_WARNING, periodMs, __VA_ARGS__)
