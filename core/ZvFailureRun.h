#pragma once
// ZvFailureRun: the log's account of one object's failure that repeats for as long as its cause
// lasts (a channel's network stream whose server cannot be reached, a push queue that keeps
// overflowing while nothing drains it). It is kept per object, so two channels that fail at the
// same time are told apart, where a repeated statement (ZvRepeatedLog) counts every object's
// occurrences together.
//
// A run starts with the first failure after a success (or after the start). Its first failure is
// logged in full; later ones are only counted, and a failure at least a period after the run's
// last line writes one summary line with the count; the success that ends the run writes one line
// with the whole count. The period is kSummaryPeriodMs; an owner whose failures may go on for
// hours (a stream retried every few seconds) gives a longer longest period, and the period then
// doubles after each summary up to it, so such a run writes a few lines, not one every 10 s:
//
//     switch (run.Failed(now)) {
//     case ZvFailureRun::Log::Full:    log every line of the failure; break;
//     case ZvFailureRun::Log::Summary: log "still failing: run.Failures() in run.Seconds(now) s"; break;
//     case ZvFailureRun::Log::Quiet:   break;
//     }
//     ...
//     if (run.IsFailing()) { log "back after run.Failures() failures"; run.Succeeded(); }
//
// Times are milliseconds of the platform clock (platform::GetTickCount64), passed in by the
// caller, so tests drive the periods with a ManualClock. Not thread-safe: the owner guards it.
#include <cstdint>

class ZvFailureRun
{
public:
    static constexpr uint64_t kSummaryPeriodMs = 10000;

    enum class Log { Full, Summary, Quiet };

    // `longestPeriodMs`: the period between summaries doubles from kSummaryPeriodMs up to this
    // (the default keeps it at kSummaryPeriodMs).
    explicit ZvFailureRun(uint64_t longestPeriodMs = kSummaryPeriodMs) : m_ullLongestPeriodMs(longestPeriodMs) {}

    // One failure at `nowMs`: how much of it the owner logs.
    Log Failed(uint64_t nowMs);
    // Ends the run (a success, or the object is given up); returns the failures it had.
    int Succeeded();

    bool IsFailing() const { return m_iFailures > 0; }
    // Failures of the current run, the one at its start included.
    int Failures() const { return m_iFailures; }
    // Whole seconds from the run's first failure to `nowMs` (0 without a run).
    unsigned long long Seconds(uint64_t nowMs) const;

private:
    const uint64_t m_ullLongestPeriodMs;
    int m_iFailures = 0;
    uint64_t m_ullRunStartMs = 0;
    uint64_t m_ullLastLineMs = 0;
    uint64_t m_ullPeriodMs = kSummaryPeriodMs;  // from the run's last line to its next summary
};
