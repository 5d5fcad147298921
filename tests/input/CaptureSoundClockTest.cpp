// The stamps of a capture device's sound, from its sample count: blocks that come on time, in a
// burst after the reading thread waited, from a device whose clock runs fast or slow; and a
// recording's time line fed by them.
#include "input/ZvCaptureSoundClock.h"
#include "output/ZvSoundTimeLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int kBlock = 1104;  // 23 ms at 48 kHz

struct Arrival {
    uint32_t atMs;
    uint32_t stampMs;  // expected
    bool reopened = false;  // the device was opened again before this block
};

} // namespace

TEST(CaptureSoundClockTest, StampsFollowTheSampleCountHeldToTheClock)
{
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
    };
    const Case cases[] = {
        // A block a millisecond early or late keeps the count.
        {"on time, with a millisecond of jitter",
         {{1000, 1000}, {1024, 1023}, {1045, 1046}, {1070, 1069}}},
        // The thread waited 300 ms: the blocks the device held come at once, each at its time.
        {"a burst after the reading thread waited",
         {{1000, 1000}, {1023, 1023}, {1345, 1046}, {1345, 1069}, {1345, 1092}, {1345, 1115}, {1345, 1138},
          {1345, 1161}, {1345, 1184}, {1345, 1207}, {1345, 1230}, {1345, 1253}, {1345, 1276}, {1345, 1299},
          {1345, 1322}, {1345, 1345}, {1368, 1368}}},
        // The first block came late: the count goes on a little after the arrivals...
        {"the first block came late, the next ones sooner",
         {{1000, 1000}, {1010, 1023}, {1033, 1046}}},
        // ...but never more than the allowance: there the count starts again.
        {"the first block came so late that the next ones were held already",
         {{1000, 1000}, {1000, 1023}, {1000, 1000}, {1023, 1023}}},
        {"a 32-bit clock that wraps", {{0xFFFFFFF0u, 0xFFFFFFF0u}, {0x7u, 0x7u}, {0x1Eu, 0x1Eu}}},
        // Away for 400 ms: the sound that follows is stamped from its own arrival.
        {"a device opened again", {{1000, 1000}, {1023, 1023}, {1446, 1446, true}, {1469, 1469}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZvCaptureSoundClock clock(48000);
        for (size_t i = 0; i < c.arrivals.size(); ++i) {
            if (c.arrivals[i].reopened)
                clock.Restart();
            EXPECT_EQ(clock.Stamp(kBlock, c.arrivals[i].atMs), c.arrivals[i].stampMs) << "block " << i;
        }
    }
}

// A device whose clock runs 1 % slow: its blocks come later and later than their count. After a
// second of blocks all later than the allowance, the count moves on to them, so a stamp stays
// within a second's drift plus the allowance of its arrival.
TEST(CaptureSoundClockTest, ACountThatFallsBehindASlowDeviceMovesOn)
{
    ZvCaptureSoundClock clock(48000);
    double arrival = 1000;
    int32_t mostLate = 0;
    bool movedOn = false;
    for (int block = 0; block < 48000 * 60 / kBlock; ++block) {
        arrival += 23.0 * 1.01;
        const uint32_t at = uint32_t(arrival);
        const int32_t late = int32_t(at - clock.Stamp(kBlock, at));
        ASSERT_GE(late, 0);
        movedOn = movedOn || (mostLate > ZvCaptureSoundClock::kBehindMs && late < mostLate);
        mostLate = std::max(mostLate, late);
    }
    EXPECT_TRUE(movedOn);
    EXPECT_LE(mostLate, ZvCaptureSoundClock::kBehindMs + 10 + 25);
}

// The sound of a device that captures without a break, read by a thread that now and then waits a
// while (a busy machine), recorded through a file's time line: the file holds every sample once,
// one after the other, with no silence put in and nothing left out, whatever the lengths of the
// blocks. A count started again at the arrival of each block that came sooner than the one before
// stamped the sound back over itself, and so did stamps that counted a block's own length (a short
// block after a long one): the time line cut the sound or filled silence into it.
TEST(CaptureSoundClockTest, AReadingThreadThatWaitsNeitherCutsNorPadsTheRecording)
{
    struct Case {
        const char* name;
        std::function<uint32_t(int block)> lateMs;  // how long after its due time a block is read
        std::function<int(int block)> samples;      // its length
    };
    const auto whole = [](int) { return kBlock; };
    // A sound server's device delivers what it has: a block, a few samples, anything between.
    const auto uneven = [](int block) {
        static const int lengths[] = {1104, 5, 707, 138, 802, 521, 267, 6, 960, 412};
        return lengths[block % 10];
    };
    const Case cases[] = {
        {"the first block read late", [](int block) { return block == 0 ? 23u : 0u; }, whole},
        {"a wait of a block now and then", [](int block) { return block % 40 == 7 ? 23u : 0u; }, whole},
        {"waits of up to a block, block after block",
         [](int block) { return uint32_t((block * 7919 + 13) % 25); }, whole},
        {"a wait of a block at the start and more later",
         [](int block) { return block == 0 || block % 50 == 20 ? 24u : uint32_t(block % 3); }, whole},
        {"blocks of every length, on time", [](int) { return 0u; }, uneven},
        {"blocks of every length, read late now and then",
         [](int block) { return block % 30 == 0 ? 20u : 0u; }, uneven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZvCaptureSoundClock clock(48000);
        ZvSoundTimeLine line(48000, 2);
        const uint64_t start = 100000;
        line.Start(start);
        int64_t fed = 0;
        int64_t written = 0;
        int64_t lead = 0;
        uint32_t lastArrival = 0;
        for (int block = 0; fed < 10 * 48000; ++block) {
            // A block is due when its last sample was captured; one read late holds up the ones
            // after it.
            const int samples = c.samples(block);
            const uint32_t due = uint32_t(start) + uint32_t((fed + samples) * 1000 / 48000);
            const uint32_t arrival = std::max(lastArrival, due + c.lateMs(block));
            lastArrival = arrival;
            ZvFrameHolder pcm = CreateFrameHolder();
            pcm->m_iMediaType = ZV_MEDIA_AUDIO;
            pcm->m_iAudioChannels = 2;
            pcm->m_iSampleRate = 48000;
            pcm->m_iSampleBits = 16;
            pcm->AllocData(samples * 2 * 2);
            pcm->m_uiTimestamp = clock.Stamp(samples, arrival);
            fed += samples;
            for (const ZvFrameHolder& piece : line.Place(pcm, arrival))
                written += piece->m_iLength / 4;
            // Whatever silence the file starts with, from the first block on it grows by each.
            if (block == 0)
                lead = written - fed;
            if (written - lead != fed) {
                ADD_FAILURE() << "block " << block << " (read at " << arrival - start << " ms): "
                              << written - lead - fed << " samples put in (or, below 0, left out)";
                break;
            }
        }
    }
}
