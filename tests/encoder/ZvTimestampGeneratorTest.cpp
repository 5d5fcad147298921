#include "encoder/ZvTimestampGenerator.h"

#include <gtest/gtest.h>

TEST(ZvTimestampGeneratorTest, StepsByWholeAccessUnits)
{
    ZvTimestampGenerator g;
    EXPECT_EQ(g.Get(), -1);
    g.Init(1000, 48000);
    EXPECT_EQ(g.Get(), 1000);
    for (int i = 0; i < 3; ++i)
        g.Advance(1024000);
    EXPECT_EQ(g.Get(), 1064);  // 3 x 21.33 ms, truncated from the total, not per step
    g.Reset();
    EXPECT_EQ(g.Get(), -1);
}
