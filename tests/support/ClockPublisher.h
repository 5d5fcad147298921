#pragma once
// A live publisher with its clock in its pictures, sent to an RTMP server as an encoder on the
// network sends: FFmpeg's libraries encode (H.264 without look-ahead, AAC) and send FLV to the
// URL from a thread of their own, picture n and its sound at media time 40 n ms from the start.
// Each picture carries the process clock (platform::timeGetTime) read as it is made, in
// kClockTickMs steps, in the frame-code strip that MediaFixtures::ReadFrameCode reads (the bits
// wrap every 4096 ticks); MadeAt gives the clock reading back from a later one. The sound is a
// 1 kHz tone.
//
//   zvtest::ClockPublisher publisher(nginx.RtmpUrl("live", "cam"));
//   publisher.Start();                  // media time from 0, sent in real time
//   publisher.SetRate(0.8);             // 0.8 s of media sent per second from now on
//   publisher.Stop();                   // the stream ends; Start again is a publisher that restarts
//
// Start, Stop and SetRate from the test's thread; MadeAt anywhere.
#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

namespace zvtest {

class ClockPublisher
{
public:
    static constexpr int kClockTickMs = 8;
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    explicit ClockPublisher(const QString& url);
    ~ClockPublisher();  // stops
    ClockPublisher(const ClockPublisher&) = delete;
    ClockPublisher& operator=(const ClockPublisher&) = delete;

    // Connects and sends from media time 0; false (with the reason in Error) when it cannot.
    bool Start(int timeoutMs = 10000);
    void Stop();
    void SetRate(double rate) { m_dRate = rate; }
    bool IsSending() const { return m_bSending.load(); }
    int64_t PicturesSent() const { return m_llPictures.load(); }
    QString Error() const;

    // The clock reading at which a picture with `code` was made, taken as the latest such reading
    // not after `seenAt`.
    static uint32_t MadeAt(int code, uint32_t seenAt);

private:
    void Run();

    QString m_url;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bSending{false};
    std::atomic<bool> m_bFailed{false};
    std::atomic<double> m_dRate{1.0};
    std::atomic<int64_t> m_llPictures{0};
    QString m_error;  // written by the thread before m_bFailed
};

} // namespace zvtest
