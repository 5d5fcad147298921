#pragma once
// ZvPushConnectSteps: one paced attempt of a push to get back on the air -- open the connection,
// then send the metadata -- as the live push (ZvRtmpSendThread) and the audio-only push
// (ZvRtmpAudioSendThread) both make it after every loss.
//
// Pacing and the log's story come from the owned ZvReconnectPacer: the first attempt of a run of
// failures is logged in full (the publisher's own connect and metadata lines too), later ones are
// quiet and only the push's summary line reports them (at most once per 10 s); the return is said
// once. A server that takes the connection but refuses the stream (its metadata) is paced like
// one that is down, and taking the connection again after such a refusal is no news: the return
// is said once the stream is taken.
//
// The operator is told once per run too: the first failed attempt of a run (a connect, or a stream
// the server refused) gets one notice line, and the return after such a notice another; the
// retries in between are silent.
//
// The push supplies the two steps on the wire and the words of its own log lines and notices
// (Push); what it does beyond that after a failure (reports, waits) it does with the result of
// Attempt.
//
// Threads: NextAttemptMs from any thread; everything else on the push's send loop (or on its
// owner while the loop does not run), which also runs the Push calls.
#include "output/ZvReconnectPacer.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

class ZvRtmpPublisher;

class ZvPushConnectSteps {
public:
    // What the steps ask of the push that owns them.
    class Push {
    public:
        // The steps on the wire: 0 success, -1 failure.
        virtual int OpenConnection() = 0;
        virtual int SendMetadata() = 0;
        // The first failed connect of a run.
        virtual void LogConnectFailed(const std::string& maskedUrl) = 0;
        // The summary of a failing run (the pacer still counts the failures before this one).
        virtual void LogStillFailing(uint64_t nowMs, const std::string& maskedUrl) = 0;
        // The return (the pacer still holds the run it ends, if any).
        virtual void LogConnected(const std::string& maskedUrl) = 0;
        // The operator's notices: the push cannot reach its server (once per run), and it is
        // back after that notice.
        virtual void NoticeFailing(const std::string& maskedUrl) = 0;
        virtual void NoticeBack(const std::string& maskedUrl) = 0;

    protected:
        ~Push() = default;
    };

    enum class Result { Connected, ConnectFailed, StreamRefused };

    // `publisher` is the push's own (quiet while an attempt should not be logged); `url` the
    // address it pushes to, for the log (masked). Both must outlive the steps.
    ZvPushConnectSteps(Push& push, ZvRtmpPublisher& publisher, const QString& url);

    // True when the pacer lets an attempt be made now (platform clock).
    bool AttemptDue() const;
    // One attempt. `state` is the push's connection state: 0 from a working connect until the
    // metadata fails (then -1 again).
    Result Attempt(std::atomic<int>& state);

    const ZvReconnectPacer& Pacer() const { return m_pacer; }
    // While the push fails: when its next attempt is due (platform clock, ms); 0 while it is
    // connected or has not failed yet. Any thread.
    uint64_t NextAttemptMs() const { return m_ullNextAttemptMs.load(); }

private:
    void Failed(uint64_t nowMs, bool logged, bool streamRefused, const std::string& maskedUrl);

    Push& m_push;
    ZvRtmpPublisher& m_publisher;
    const QString m_strUrl;
    ZvReconnectPacer m_pacer;
    bool m_bFailureNoticed = false;  // the operator was told of the current run
    std::atomic<uint64_t> m_ullNextAttemptMs{0};  // a copy of the pacer's, for other threads
};
