#pragma once
// ZvReconnectPacer: when a push that lost its server may try to connect again, and which of its
// attempts are worth a log line.
//
// A run of failures starts with the first failed attempt after a working connection (or after
// the start). The first retry of a run is immediate; every later one waits twice as long as the
// one before, from kFirstDelayMs up to kMaxDelayMs, so a server that is down for an hour sees
// about one attempt every two seconds instead of hundreds a second. A successful connect ends
// the run and the next loss starts again with an immediate retry.
//
// The log tells the story once: the first attempt of a run is logged in full, later failures at
// most once every kLogPeriodMs (one summary line), and the return once.
//
// Times are milliseconds of the platform clock (platform::GetTickCount64), so tests drive the
// pace with a ManualClock. Not thread-safe: one send loop owns a pacer.
#include <cstdint>

class ZvReconnectPacer {
public:
    static constexpr uint64_t kFirstDelayMs = 250;
    static constexpr uint64_t kMaxDelayMs = 2000;
    static constexpr uint64_t kLogPeriodMs = 10000;

    // True when an attempt may be made at `nowMs`.
    bool AttemptDue(uint64_t nowMs) const { return m_iFailures == 0 || nowMs >= m_ullNextAttemptMs; }
    // True when the attempt about to be made should be logged in full: the first of a run. A
    // failing attempt that is not logged in full may still get a summary (SummaryDue).
    bool LogAttempt() const { return m_iFailures == 0; }
    // True when a failed attempt at `nowMs` should write the summary line (10 s since the last
    // line of the run); the caller then calls SummaryLogged.
    bool SummaryDue(uint64_t nowMs) const { return m_iFailures > 0 && nowMs - m_ullLastLogMs >= kLogPeriodMs; }
    void SummaryLogged(uint64_t nowMs) { m_ullLastLogMs = nowMs; }

    // A failed attempt at `nowMs`: schedules the next one. `streamRefused`: the server took the
    // connection but not the stream (its metadata), so the next connection is no news either.
    void Failed(uint64_t nowMs, bool streamRefused = false);
    // True when the last failed attempt connected and was then refused the stream.
    bool StreamRefused() const { return m_bStreamRefused; }
    // A working connection: the run (if any) is over. Returns the failed attempts it had.
    int Succeeded();

    bool IsFailing() const { return m_iFailures > 0; }
    int Failures() const { return m_iFailures; }
    // When the current run started (its first failed attempt); 0 without a run.
    uint64_t RunStartMs() const { return m_ullRunStartMs; }
    // When the next attempt is due (meaningful while failing).
    uint64_t NextAttemptMs() const { return m_ullNextAttemptMs; }
    // The wait that follows failed attempt number `failures` (1-based) of a run.
    static uint64_t DelayAfter(int failures);

private:
    int m_iFailures = 0;
    uint64_t m_ullRunStartMs = 0;
    uint64_t m_ullNextAttemptMs = 0;
    uint64_t m_ullLastLogMs = 0;
    bool m_bStreamRefused = false;
};
