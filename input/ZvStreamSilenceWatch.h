#pragma once
// ZvStreamSilenceWatch: gives up a network read that waits on a stream which brings nothing.
//
// FFmpeg's RTMP and HTTP protocols wait for data without a time-out of their own (RTMP's
// "timeout" option would even make the reader listen instead of connect). A publisher that stops
// while its server keeps the reader's connection open -- nginx's RTMP module keeps its players
// waiting for the next publisher -- would leave the read blocked for ever. The reader's interrupt
// callback asks this watch whenever FFmpeg polls it (about every 100 ms while a read waits on its
// socket): once the bytes received have not grown for the limit, the callback says "give up" and
// the blocked open or read returns.
//
//   watch.Start();                                   // before each open: the wait starts now
//   interrupt callback: ... || watch.Silent(stream.BytesReceived())
//   after a failed open or read: watch.Expired()     // the silence was the cause
//
// Times come from the platform clock (platform::GetTickCount64), so tests can drive the watch
// with a ManualClock.
//
// Not thread-safe: the owner uses it on the thread that opens or reads, under the lock that
// guards its stream (FFmpeg calls the interrupt callback on the thread of the blocking call).
#include <cstdint>

class ZvStreamSilenceWatch
{
public:
    explicit ZvStreamSilenceWatch(uint64_t limitMs) : m_limitMs(limitMs) {}

    // A new open: nothing received yet, the wait counts from now.
    void Start();
    // `bytesReceived` is the stream's count so far. True once it has not grown for the limit
    // since Start or since it last grew; from then on true until the next Start. False before
    // any Start.
    bool Silent(int64_t bytesReceived);
    // Whether Silent has said so since the last Start.
    bool Expired() const { return m_bExpired; }
    uint64_t LimitMs() const { return m_limitMs; }

private:
    const uint64_t m_limitMs;
    bool m_bStarted = false;
    bool m_bExpired = false;
    int64_t m_llBytes = 0;
    uint64_t m_ullSince = 0;  // clock reading when the bytes last grew (or Start)
};
