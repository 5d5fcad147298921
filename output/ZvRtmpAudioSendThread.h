#pragma once
// ZvRtmpAudioSendThread: drives an audio-only push. Every 1 ms its send loop runs one step:
// connect when not connected (the address whole, then the audio-only metadata named by the stream
// string; failures are retried without end, paced by a ZvReconnectPacer: at once, then after
// growing delays up to 2 s), then send the oldest queued AAC packet.
// Each connection starts its own time line at 0 with its first packet. A packet with time stamp
// 0 is dropped unsent. It keeps no counters and reports nothing on the event bus.
//
// Threads: the owner (ZvRtmpAudioOutputFilter's Start/Stop thread) calls the constructor, Reset,
// slotsOpen, Stop and the destructor; the send loop thread runs slotsSendFrame and alone uses the
// pusher, the pending packet and the time line while it runs. Stop sets the stop flag, wakes the
// loop, cuts the connection so that a blocked send returns, joins the loop and then closes the
// pusher. A stopped instance is not started again.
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
class ZvRtmpAudioPusher;

class ZvRtmpAudioSendThread : public QObject, private ZvPushConnectSteps::Push {
    Q_OBJECT
public:
    static constexpr int kSendPeriodMs = 1;
    static constexpr int kConnectRetryMs = 2;
    static constexpr int kIdleWaitMs = 10;

    // `filter` is the packet source (PopAudioFrame); not owned, it must outlive Stop.
    ZvRtmpAudioSendThread(const QString& url, ZvFilter* filter, const QString& streamString);
    ~ZvRtmpAudioSendThread() override;  // Stop

    void Reset();
    void Stop();
    int ConnectionState() const { return m_iState.load(); }
    // While the push fails: when its next attempt to connect is due (platform clock, ms); 0 while
    // it is connected or has not failed yet. Any thread.
    uint64_t NextConnectAttemptMs() const { return m_connect.NextAttemptMs(); }

public slots:
    // Starts the send loop (once).
    void slotsOpen();
    // One send step (the send loop calls it).
    void slotsSendFrame();

private:
    // One paced attempt to connect and send the metadata; true when the push may send.
    bool Connect();
    // The connect steps' calls (send loop).
    int OpenConnection() override;
    int SendMetadata() override;
    void LogConnectFailed(const std::string& maskedUrl) override;
    // The summary of a failing run, at most once per 10 s.
    void LogStillFailing(uint64_t nowMs, const std::string& maskedUrl) override;
    // "reconnect succ", with the tally of the failed attempts before it when there were some.
    void LogConnected(const std::string& maskedUrl) override;
    // "音频推流连接失败，正在重试：<address>" and "音频推流已连接：<address>" on the notice line.
    void NoticeFailing(const std::string& maskedUrl) override;
    void NoticeBack(const std::string& maskedUrl) override;
    bool WaitMs(int ms);
    void SendLoop();

    const QString m_strUrl;
    std::atomic<int> m_iState{-1};
    std::unique_ptr<ZvRtmpAudioPusher> m_stRtmpPusher;
    std::atomic<bool> m_bRunning{false};
    ZvFrameHolder m_pendingAudio;  // send loop
    bool m_bHaveFirstTimestamp = false;  // send loop
    uint32_t m_uiFirstTimestamp = 0;     // send loop
    ZvFilter* const m_pFilter;
    const QString m_strStreamString;
    ZvPushConnectSteps m_connect;        // send loop (NextAttemptMs: any thread)
    std::thread m_sendThread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};
