#pragma once
// ZvStreamRetryLog: the log's account of one channel's network stream that keeps failing. The
// channel strip reloads a stream source that asks for it, a few seconds apart, for as long as its
// server stays away or silent, and builds a new source each time: logged in full, every attempt
// would write its start, its connect, the failure and its stop again.
//
// The first failed attempt of a run is logged in full by its source, with one line of this log
// that names the channel and the address; the sources of later attempts are started as quiet
// retries (they log nothing unless they open), and their failures are counted here. The count is
// written ZvFailureRun::kSummaryPeriodMs after the first line, then at doubling intervals up to
// kLongestSummaryPeriodMs apart (a stream retried every few seconds for ten minutes writes five
// counts, not fifty), and in one line when the stream opens again. A run is per channel, so two
// failing channels are told apart. Another source, another address or a close ends the run with
// its count.
//
// Usage (the channel strip, under the lock that guards its source):
//     source->SetQuietRetry(retryLog.Opening(type, path));   // before StartService
//     retryLog.Observe(source->NeedReload(), source->IsOpened(), source->ReloadReason());   // each monitor pass
//     retryLog.Closed();                                     // the strip is emptied
//
// Times come from the platform clock (platform::GetTickCount64), so tests drive the periods with
// a ManualClock. Not thread-safe: the owner guards every call (ZVChannel: m_mutexSource).
#include "core/ZvFailureRun.h"

#include <QString>

#include <cstdint>

class ZvStreamRetryLog
{
public:
    static constexpr uint64_t kLongestSummaryPeriodMs = 600000;

    explicit ZvStreamRetryLog(int64_t channel) : m_llChannel(channel) {}

    // A source of `type` at `path` is about to start. Returns true when it retries a failing
    // stream and is to be quiet. Another type or address ends the run.
    bool Opening(int type, const QString& path);
    // What the owner sees of the source started last: it asks to be reloaded (`failing`, for
    // `reason` when it said why), it opened. A source's failure is counted once, however often
    // it is seen; the first of a run is logged with its reason.
    void Observe(bool failing, bool opened, const QString& reason = QString());
    // The strip closed its source without another.
    void Closed();

    // The failed attempts of the current run (0 when none fails).
    int Failures() const { return m_run.Failures(); }

private:
    void EndRun();

    const int64_t m_llChannel;
    bool m_bStream = false;   // the source started last is a network stream
    QString m_strPath;        // its address
    bool m_bCounted = true;   // its failure (if any) is counted
    ZvFailureRun m_run{kLongestSummaryPeriodMs};
};
