// AAC time stamps: whole access units, re-anchored to the input only past a threshold.
#include "encoder/AacTimestamps.h"

#include <gtest/gtest.h>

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
    EncodedAudioFrameList first = Units(3);
    StampAacUnits(g, first, 1000, 48000, 80);
    EXPECT_EQ(Stamps(first), (std::vector<int64_t>{1000, 1021, 1042}));
    EncodedAudioFrameList next = Units(1);
    StampAacUnits(g, next, 1050, 48000, 80);  // the input's own jitter does not move them
    EXPECT_EQ(Stamps(next), (std::vector<int64_t>{1064}));
    EncodedAudioFrameList none;
    StampAacUnits(g, none, 5000, 48000, 80);  // nothing produced: nothing advances
    EncodedAudioFrameList after = Units(1);
    StampAacUnits(g, after, 1080, 48000, 80);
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
        EncodedAudioFrameList units = Units(2);
        StampAacUnits(g, units, 0, 48000, c.threshold);
        EncodedAudioFrameList late = Units(1);
        StampAacUnits(g, late, 192, 48000, c.threshold);
        EXPECT_EQ(late.front()->timestamp, c.expected) << "threshold " << c.threshold;
    }
}

} // namespace
