#pragma once
// ZvRtmpSendThread: drives one live push. It connects its ZvRtmpPusher to the push address (and
// reconnects after every failure), sends the metadata after each connect, takes
// the encoded packets from its output filter and sends them interleaved by time stamp, and
// reports on the event bus:
//  - inputCheckoutActivity before each connect attempt (push index below 90);
//  - inputRtmpConnectInfo after each failed connect attempt and every 50 send steps;
//  - NotifyMsg (the notice line) once when a run of failed attempts starts, and once when the
//    push is back after it;
//  - outputGetRtmpSpeed (kbit/s over the last 4 s, by the platform clock) from the rate thread.
//
// Reconnection (ZvPushConnectSteps and its ZvReconnectPacer, on the platform clock): the first retry after a loss is
// immediate, later ones wait 250 ms, 500 ms, 1 s, then 2 s each, for as long as the server stays
// away; every attempt is still counted and reported. The log says once that the push was lost
// (the first attempt's lines), then at most one summary line per 10 s, and once that it is back.
// Every line of the send step is logged as ZvRtmpSendThread::slotsSendFrame.
//
// Time line: every connection starts at 0 with its first packet; a packet's time stamp on the
// wire is its encoder time stamp minus that first one. A packet is sent only while both of the
// filter's queues hold one; the older of the two pending packets goes first, video on a tie.
// A packet whose send fails is lost; the next step reconnects and the new connection sends the
// metadata and both sequence headers again.
//
// Threads:
//  - the owner (the output filter's Start/Stop thread) calls the constructor, Reset, slotsOpen,
//    Stop and the destructor;
//  - the send loop thread runs slotsSendFrame every 3 ms and is the only user of the pusher and
//    of the pending packets, the step and reconnect counters and the time line while it runs;
//  - the rate thread reads m_llSendBytes (atomic) and updates m_llLastRateBytes under m_rateMutex
//    (also taken by slotsinputGetRtmpSpeed, which may run on any thread).
//  Stop sets the stop flag, wakes both threads, cuts the connection so that a send blocked on a
//  server that stopped reading returns, and joins both threads; only then does it touch the
//  pusher and the counters. A stopped instance is not started again.
#include "framework/CFrameHolder.h"
#include "output/ZvPushConnectSteps.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ZvFilter;
class ZvRtmpPusher;

class ZvRtmpSendThread : public QObject, private ZvPushConnectSteps::Push {
    Q_OBJECT
public:
    static constexpr int kSendPeriodMs = 3;
    static constexpr int kRatePeriodMs = 4000;
    static constexpr int kReportSteps = 50;
    static constexpr int kActivityCheckIndexLimit = 90;

    // `filter` is the packet source (PopVideoFrame, PopAudioFrame and the emptiness checks); not
    // owned, it must outlive Stop.
    ZvRtmpSendThread(const QString& url, int index, ZvFilter* filter, const QString& encoderName,
                     const QString& streamName, const QString& user, const QString& password);
    ~ZvRtmpSendThread() override;  // Stop

    void Reset();
    void Stop();

    // 0 while connected and the last send succeeded, -1 otherwise. Any thread.
    int ConnectionState() const { return m_iState.load(); }
    int64_t SentBytes() const { return m_llSendBytes.load(); }
    int PushIndex() const { return m_iIndex; }
    // Connect attempts since the last reset (also reported on the event bus). Any thread.
    int ReconnectCount() const { return m_iReconnectCount.load(); }
    // While the push is failing: when its next connect attempt is due on the platform clock;
    // 0 while connected or before the first attempt. Any thread (for tests and diagnostics).
    uint64_t NextConnectAttemptMs() const { return m_connect.NextAttemptMs(); }

public slots:
    // Zeroes the counters and starts the rate thread and the send loop (each once).
    void slotsOpen();
    // One send step (the send loop calls it).
    void slotsSendFrame();
    // Emits outputGetRtmpSpeed for the bytes sent since the last report over iStepTime ms.
    void slotsinputGetRtmpSpeed(int iStepTime);

private:
    void SendLoop();
    void RateLoop();
    // Waits up to ms of real time; false when stopping.
    bool WaitMs(int ms);
    void ReportRate(int stepMs);
    void ReportConnectInfo();
    // Counts and announces the attempt, then makes it when the pacer lets it; true when the push
    // may send.
    bool Connect();
    // The connect steps' calls (send loop).
    int OpenConnection() override;
    int SendMetadata() override;
    void LogConnectFailed(const std::string& maskedUrl) override;
    // The summary of a failing run, at most once per 10 s (the pacer's period).
    void LogStillFailing(uint64_t nowMs, const std::string& maskedUrl) override;
    // "reconnect succ", with the tally of the failed attempts before it when there were some.
    void LogConnected(const std::string& maskedUrl) override;
    // "推流<n>连接失败，正在重试：<address>" and "推流<n>已连接：<address>" on the notice line, n the
    // output line's number (the push index + 1, as the output filter numbers it).
    void NoticeFailing(const std::string& maskedUrl) override;
    void NoticeBack(const std::string& maskedUrl) override;
    void SendOne();

    const QString m_strUrl;
    const int m_iIndex;
    ZvFilter* const m_pFilter;
    const QString m_strEncoderName;
    const QString m_strStreamName;
    const QString m_strUser;
    const QString m_strPassword;
    std::unique_ptr<ZvRtmpPusher> m_stRtmpPusher;
    ZvPushConnectSteps m_connect;  // send loop (NextAttemptMs: any thread)

    std::atomic<int> m_iState{-1};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_iReconnectCount{0};
    std::atomic<int64_t> m_llSendBytes{0};

    std::mutex m_rateMutex;
    int64_t m_llLastRateBytes = 0;  // guarded by m_rateMutex

    // Send loop only while it runs.
    int m_iStepCount = 0;
    ZvFrameHolder m_pendingVideo;
    ZvFrameHolder m_pendingAudio;
    bool m_bHaveFirstTimestamp = false;
    uint32_t m_uiFirstTimestamp = 0;

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_rateThread;
    std::thread m_sendThread;
};
