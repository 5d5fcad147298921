#pragma once
// RtmpPubDetect: measures how well one push line (a CDN ingest address) takes a live stream. It
// connects an RtmpFilePusher, pushes a prepared sequence of H.264 and AAC packets at one packet
// every 40 ms for at most seconds + 1 seconds, records when each packet was done, and scores the
// run: about 0 for a line that keeps real time, 10000 for a line that failed or took nothing.
//
//   RtmpPubDetect test(url, 10);
//   test.start(url, packets);           // blocks for the run; returns iRet
//   double score = test.GetSendRate();  // the mean of (100 - slot%)^2 over the 2-second slots
//
// iRet: 0 every packet offered was sent; -1 an AAC send failed; -2 an H.264 send failed; -3 no
// packet to send (nothing is connected); -4 the pusher could not be created; -5 the connection
// failed; -100 stopped through the encoder registry's CDN-test stop flag (read before the run and
// before each packet). A failed send ends the run (the connection is gone by then), keeping its
// code.
//
// The pacing and the send times use the platform millisecond clock; the pause between packets is
// a real sleep unless SetPause replaces it (a test that installs a manual clock advances that clock
// in its pause, so the scores do not depend on how busy the machine is). One object serves one
// run: construct, start, GetSendRate, destroy, on one thread (the test dialog's worker).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One packet of the recorded test stream (loaded and owned by the test dialog).
struct CdnTestPacket {
    int64_t kind = 0;        // 2: an ADTS AAC frame; anything else: an H.264 Annex-B frame
    int64_t frameFlag = 0;   // 0 marks a key frame
    int64_t size = 0;        // its low 32 bits are the length sent
    int64_t timestamp = 0;   // milliseconds
    const uint8_t* data = nullptr;
};

class RtmpPubDetect {
public:
    static constexpr int kPacketPeriodMs = 40;
    static constexpr double kFailedScore = 10000.0;

    // Seconds outside 1..30 become 10.
    RtmpPubDetect(const std::string& url, int seconds);

    int start(const std::string& url, const std::deque<const CdnTestPacket*>& packets);
    // Replaces the sleep between packets (milliseconds); set before start.
    void SetPause(std::function<void(unsigned)> pause) { m_pause = std::move(pause); }
    double GetSendRate();
    void CalcSpeed();

    int Result() const { return iRet; }
    int Seconds() const { return m_iSeconds; }
    int SentCount() const { return m_iSendCount; }
    int64_t TotalBytes() const { return m_llTotalBytes; }
    const std::vector<double>& RateSlots() const { return m_rateSlots; }
    const std::vector<int32_t>& SendTimes() const { return m_sendTimes; }

private:
    static bool StopRequested();

    std::string m_strUrl;
    int64_t m_llTotalBytes = 0;
    uint64_t m_ullStartTick = 0;
    uint64_t m_ullEndTick = 0;
    int iRet = 0;
    int m_iSeconds = 10;
    int m_iSendCount = 0;
    std::vector<double> m_rateSlots;   // seconds / 2 slots, percent of real time; 0 = not filled
    std::vector<int32_t> m_sendTimes;  // ms from the start tick to the end of each packet's pause
    std::function<void(unsigned)> m_pause;  // empty: platform::Sleep
};
