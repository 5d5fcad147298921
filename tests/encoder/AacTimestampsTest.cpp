// AAC time stamps: whole access units that never go back, moved on to the input's time only when
// the input stays late (its time line jumped, sound was lost upstream), and each unit stamped with
// the time of its own sound, not of the input that pushed it out of the codec.
#include "encoder/AacTimestamps.h"

#include "encoder/FaacEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

EncodedAudioFrameList Units(int n)
{
    EncodedAudioFrameList units;
    for (int i = 0; i < n; ++i)
        units.push_back(std::make_shared<EncodedAudioFrame>());
    return units;
}

std::vector<int64_t> Stamps(const EncodedAudioFrameList& units)
{
    std::vector<int64_t> out;
    for (const auto& u : units)
        out.push_back(u->timestamp);
    return out;
}

TEST(AacTimestampsTest, UnitsStepByWholeAccessUnitsFromTheFirstInput)
{
    ZvTimestampGenerator g;
    AacInputLateness lateness;
    EncodedAudioFrameList first = Units(3);
    StampAacUnits(g, first, 1000, 0, 48000, 80, lateness);
    EXPECT_EQ(Stamps(first), (std::vector<int64_t>{1000, 1021, 1042}));
    EncodedAudioFrameList next = Units(1);
    StampAacUnits(g, next, 1050, 0, 48000, 80, lateness);  // the input's own jitter does not move them
    EXPECT_EQ(Stamps(next), (std::vector<int64_t>{1064}));
    EncodedAudioFrameList none;
    StampAacUnits(g, none, 5000, 0, 48000, 80, lateness);  // nothing produced: nothing advances
    EncodedAudioFrameList after = Units(1);
    StampAacUnits(g, after, 1080, 0, 48000, 80, lateness);
    EXPECT_EQ(Stamps(after), (std::vector<int64_t>{1085}));
}

int64_t BlockTime(int k)
{
    return int64_t(1000 + int64_t(k) * 1024 * 1000 / 48000);
}

// When a programme block stalled at block `from` for `ms` is released: at once when it was not
// held, else after the hold-up, the held blocks `apartMs` apart.
int64_t ReleasedAfterStall(int k, int from, int64_t ms, int64_t apartMs)
{
    if (k < from)
        return BlockTime(k);
    return std::max(BlockTime(k), BlockTime(from) + ms + (k - from) * apartMs);
}

TEST(AacTimestampsTest, InputThatStaysLateIsFollowedAndNothingPullsTheStampsBack)
{
    // One unit per programme block; from block 20 on the input is `late` ms later than its
    // samples say (earlier when negative). The count follows input that stays late: past the
    // threshold steadily within a few units, by a little within about two seconds; input that is
    // earlier than the count, or late by jitter only, never moves it, and no stamp goes back.
    struct Case {
        const char* name;
        int64_t threshold;
        int64_t late;
        int firstFollowed, lastFollowed;  // the block at which the stamps meet the input; -1: never
    } cases[] = {
        {"150 ms later, programme encoder", 80, 150, 20, 20 + kAacJumpWindowUnits},
        {"150 ms later, guest-link encoder", 200, 150, 20 + kAacJumpWindowUnits, 20 + 2 * kAacGapWindowUnits},
        {"30 ms later", 80, 30, 20 + kAacJumpWindowUnits, 20 + 2 * kAacGapWindowUnits},
        {"5 ms later", 80, 5, -1, -1},
        {"150 ms earlier", 80, -150, -1, -1},
    };
    for (const Case& c : cases) {
        ZvTimestampGenerator g;
        AacInputLateness lateness;
        int64_t previous = -1;
        int followed = -1;
        for (int k = 0; k < 200; ++k) {
            const int64_t input = BlockTime(k) + (k >= 20 ? c.late : 0);
            EncodedAudioFrameList units = Units(1);
            StampAacUnits(g, units, input, 0, 48000, c.threshold, lateness);
            const int64_t stamp = units.front()->timestamp;
            if (previous >= 0) {
                EXPECT_GE(stamp - previous, 21) << c.name << ", block " << k;
            }
            previous = stamp;
            if (followed < 0 && k >= 20 && std::llabs(stamp - input) <= 1)
                followed = k;
            if (followed < 0 && k == 199) {
                EXPECT_NEAR(double(stamp), double(BlockTime(k)), 1.0) << c.name << ": the count stays";
            }
        }
        if (c.firstFollowed < 0) {
            EXPECT_EQ(followed, -1) << c.name;
        } else {
            EXPECT_GE(followed, c.firstFollowed) << c.name;
            EXPECT_LE(followed, c.lastFollowed) << c.name;
        }
    }
}

TEST(AacTimestampsTest, SoundLostUpstreamIsFollowedAndReleaseJitterAndStallsAreNot)
{
    // 600 programme blocks (about 13 s), one unit each, fed the way the encoder feeds them: a
    // lost block is neither encoded nor stamped. The stamps must end where the input's time says
    // (within a millisecond) and never step back: not after blocks stamped with their release,
    // held up by a stall and then released bunched together.
    struct Case {
        const char* name;
        std::function<bool(int)> lost;         // block k never reached the encoder
        std::function<int64_t(int)> released;  // the stamp block k reached the encoder with
        int64_t endsLateBy;                    // the input's own time line moved on by this
    };
    const auto none = [](int) { return false; };
    const Case cases[] = {
        {"two blocks a cut cleared", [](int k) { return k == 200 || k == 201; }, BlockTime, 0},
        {"a block lost three times", [](int k) { return k == 100 || k == 300 || k == 450; }, BlockTime, 0},
        {"jitter only", none,
         [](int k) {
             // The count anchors on the first block.
             return BlockTime(k) + (k == 0 ? 0 : k % 7 == 0 ? 35 : k % 5 == 0 ? 12 : (k / 40) % 2 == 0 ? 3 : 0);
         },
         0},
        {"a lost block among jitter", [](int k) { return k == 250; },
         [](int k) { return BlockTime(k) + (k != 0 && k % 6 == 0 ? 25 : 0); }, 0},
        {"a 300 ms stall, the held blocks then 1 ms apart", none,
         [](int k) { return ReleasedAfterStall(k, 100, 300, 1); }, 0},
        {"a 600 ms stall, the held blocks then all at once", none,
         [](int k) { return ReleasedAfterStall(k, 100, 600, 0); }, 0},
        {"stalls of 120, 450 and 250 ms", none,
         [](int k) {
             return std::max({ReleasedAfterStall(k, 100, 120, 1), ReleasedAfterStall(k, 250, 450, 2),
                              ReleasedAfterStall(k, 400, 250, 0)});
         },
         0},
        {"the input's time line 2 s on", none, [](int k) { return BlockTime(k) + (k >= 300 ? 2000 : 0); }, 2000},
    };
    for (const Case& c : cases) {
        ZvTimestampGenerator g;
        AacInputLateness lateness;
        int64_t previous = -1;
        int last = -1;
        for (int k = 0; k < 600; ++k) {
            if (c.lost(k))
                continue;
            EncodedAudioFrameList units = Units(1);
            StampAacUnits(g, units, c.released(k), 0, 48000, 80, lateness);
            const int64_t stamp = units.front()->timestamp;
            if (previous >= 0) {
                EXPECT_GE(stamp - previous, 21) << c.name << ", block " << k;
            }
            previous = stamp;
            last = k;
        }
        EXPECT_NEAR(double(previous), double(BlockTime(last) + c.endsLateBy), 1.0) << c.name;
    }
}

TEST(AacTimestampsTest, EachUnitCarriesTheTimeOfItsOwnSound)
{
    // Programme blocks of 1024 stereo samples, stamped as the mix stamps them. The codec gives
    // each unit out one block late and puts one unit of silence first; the unit that holds
    // block k's sound must still carry block k's time.
    FaacEncoder codec;
    ASSERT_TRUE(codec.open(48000, 2, 128000));
    ZvTimestampGenerator g;
    AacInputLateness lateness;
    std::vector<int64_t> stamps;
    const std::vector<uint8_t> block(4096, 0);
    auto blockTime = [](int k) { return int64_t(1000 + k * 1024 * 1000 / 48000); };
    for (int k = 0; k < 10; ++k) {
        EncodedAudioFrameList units;
        codec.encode(block.data(), int32_t(block.size()), units);
        StampAacUnits(g, units, blockTime(k), int64_t(k) * 1024, 48000, 80, lateness);
        for (const auto& u : units)
            stamps.push_back(u->timestamp);
    }
    ASSERT_GE(stamps.size(), 8u);
    EXPECT_NEAR(double(stamps[0]), double(blockTime(0)) - 1024 * 1000.0 / 48000, 1.0) << "the codec's silence";
    for (size_t n = 1; n < stamps.size(); ++n)
        EXPECT_NEAR(double(stamps[n]), double(blockTime(int(n) - 1)), 1.0) << "unit " << n << " holds block " << n - 1;

    // The codec's tail at the end of the stream follows on.
    EncodedAudioFrameList tail;
    codec.flush(tail);
    ASSERT_FALSE(tail.empty());
    StampAacTail(g, tail);
    EXPECT_NEAR(double(tail.front()->timestamp), double(blockTime(int(stamps.size()) - 1)), 1.0);
}

} // namespace
