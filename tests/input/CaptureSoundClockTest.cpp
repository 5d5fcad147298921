// The stamps of a capture device's sound, from its sample count: blocks that come on time, in a
// burst after the reading thread waited, from a device whose clock runs fast or slow.
#include "input/ZvCaptureSoundClock.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // A block a millisecond early starts the count again at its arrival.
        {"on time, with a millisecond of jitter",
         {{1000, 1000}, {1024, 1023}, {1045, 1045}, {1070, 1068}}},
        // The thread waited 300 ms: the blocks the device held come at once, each at its time.
        {"a burst after the reading thread waited",
         {{1000, 1000}, {1023, 1023}, {1345, 1046}, {1345, 1069}, {1345, 1092}, {1345, 1115}, {1345, 1138},
          {1345, 1161}, {1345, 1184}, {1345, 1207}, {1345, 1230}, {1345, 1253}, {1345, 1276}, {1345, 1299},
          {1345, 1322}, {1345, 1345}, {1368, 1368}}},
        // A stamp never lies after its arrival: the count starts again there.
        {"the first block came late, the next ones sooner",
         {{1000, 1000}, {1010, 1010}, {1033, 1033}}},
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
