// AAC time stamps: whole access units, re-anchored to the input only past a threshold or after
// sound lost upstream, and each unit stamped with the time of its own sound, not of the input that
// pushed it out of the codec.
#include "encoder/AacTimestamps.h"

#include "encoder/FaacEncoder.h"

#include <gtest/gtest.h>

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

TEST(AacTimestampsTest, LateInputReanchorsOnlyPastTheThreshold)
{
    // After units at 0 and 21 the next is due at 42; the input arrives 150 ms later than that.
    struct Case {
        int64_t threshold;
        int64_t expected;
    };
    for (const Case c : {Case{80, 192}, Case{200, 42}}) {  // programme encoders, guest-link encoder
        ZvTimestampGenerator g;
        AacInputLateness lateness;
        EncodedAudioFrameList units = Units(2);
        StampAacUnits(g, units, 0, 0, 48000, c.threshold, lateness);
        EncodedAudioFrameList late = Units(1);
        StampAacUnits(g, late, 192, 0, 48000, c.threshold, lateness);
        EXPECT_EQ(late.front()->timestamp, c.expected) << "threshold " << c.threshold;
    }
}

TEST(AacTimestampsTest, SoundLostUpstreamIsFollowedAndReleaseJitterIsNot)
{
    // 600 programme blocks (about 13 s), one unit each, fed the way the encoder feeds them: a
    // lost block is neither encoded nor stamped. The stamps must end where the input's time says
    // (within a millisecond) and never step back.
    struct Case {
        const char* name;
        std::function<bool(int)> lost;        // block k never reached the encoder
        std::function<int64_t(int)> late;     // ms block k's stamp is late by (release jitter)
    };
    const Case cases[] = {
        {"two blocks a cut cleared", [](int k) { return k == 200 || k == 201; }, [](int) { return 0; }},
        {"a block lost three times", [](int k) { return k == 100 || k == 300 || k == 450; }, [](int) { return 0; }},
        {"jitter only", [](int) { return false; },
         [](int k) { return k % 7 == 0 ? 35 : k % 5 == 0 ? 12 : (k / 40) % 2 == 0 ? 3 : 0; }},
        {"a lost block among jitter", [](int k) { return k == 250; },
         [](int k) { return k % 6 == 0 ? 25 : 0; }},
    };
    auto blockTime = [](int k) { return int64_t(1000 + int64_t(k) * 1024 * 1000 / 48000); };
    for (const Case& c : cases) {
        ZvTimestampGenerator g;
        AacInputLateness lateness;
        int64_t previous = -1;
        int last = -1;
        for (int k = 0; k < 600; ++k) {
            if (c.lost(k))
                continue;
            EncodedAudioFrameList units = Units(1);
            const int64_t late = k == 0 ? 0 : c.late(k);  // the count anchors on the first block
            StampAacUnits(g, units, blockTime(k) + late, 0, 48000, 80, lateness);
            const int64_t stamp = units.front()->timestamp;
            if (previous >= 0) {
                EXPECT_GE(stamp - previous, 21) << c.name << ", block " << k;
            }
            previous = stamp;
            last = k;
        }
        EXPECT_NEAR(double(previous), double(blockTime(last)), 1.0) << c.name;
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
