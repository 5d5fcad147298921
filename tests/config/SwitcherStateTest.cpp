/*
 * Exercises the shared switcher state: its starting values, the process-wide pointer handed out by
 * main_configuration(), the partial reset, the layout list and the bus indices. Each test builds
 * its own ZvMainConfiguration on the stack, and the first one alive is the published one, so an
 * object must be gone before the next test begins. Layouts are appended under m_pipLock and read
 * back as copies through PIPModelAt.
 */
#include "config/ZvMainConfiguration.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SwitcherState, StartsWithNothingOnAirAndAudioFollowingVideo)
{
    ZvMainConfiguration cfg;
    EXPECT_EQ(cfg.m_iPGMIndex, 0);
    EXPECT_EQ(cfg.m_iPVMIndex, 0);
    EXPECT_EQ(cfg.m_iKeyingIndex, -1);
    EXPECT_EQ(cfg.m_iBackgroundIndex, -1);
    EXPECT_TRUE(cfg.m_audioFollowVideo);
    EXPECT_FALSE(cfg.m_exclusiveAudio);
    EXPECT_EQ(cfg.m_effectType, 7);
    EXPECT_FALSE(cfg.m_pipTransitionOnAir);
    EXPECT_FALSE(cfg.m_pipOnProgramme);
    EXPECT_EQ(cfg.m_publishedModelIndex, -1);
    EXPECT_EQ(cfg.m_setupModelIndex, -1);
    EXPECT_TRUE(cfg.m_pipModels.isEmpty());
    EXPECT_FALSE(cfg.IsShortcutEnabled());
    EXPECT_FLOAT_EQ(cfg.m_pipX, 0.0f);
    EXPECT_FLOAT_EQ(cfg.m_pipSize, 0.0f);
}

TEST(SwitcherState, FirstInstanceIsPublishedUntilItIsDestroyed)
{
    // An instance left alive elsewhere would already be published, and the checks on first would
    // then be meaningless.
    ASSERT_EQ(main_configuration(), nullptr);
    {
        ZvMainConfiguration first;
        EXPECT_EQ(main_configuration(), &first);
        {
            // A second instance never replaces the published one, nor unpublishes it on exit.
            ZvMainConfiguration second;
            EXPECT_EQ(main_configuration(), &first);
        }
        EXPECT_EQ(main_configuration(), &first);
    }
    EXPECT_EQ(main_configuration(), nullptr);
}

TEST(SwitcherState, ResetSwitchingClearsBusesTransitionAndFolderOnly)
{
    ZvMainConfiguration cfg;
    // The values set here differ from the starting ones, for example 4 against 7 for the effect
    // type, so a field that is reset can be told from one that is left alone.
    cfg.m_iPGMIndex = 2;
    cfg.m_iPVMIndex = 3;
    cfg.m_effectType = 4;
    cfg.m_strLastFolder = "/tmp/clips";
    cfg.m_audioFollowVideo = false;
    cfg.m_iKeyingIndex = 1;

    cfg.ResetSwitching();

    EXPECT_EQ(cfg.m_iPGMIndex, 0);
    EXPECT_EQ(cfg.m_iPVMIndex, 0);
    EXPECT_EQ(cfg.m_effectType, 7);
    EXPECT_TRUE(cfg.m_strLastFolder.isEmpty());
    EXPECT_FALSE(cfg.m_audioFollowVideo);
    EXPECT_EQ(cfg.m_iKeyingIndex, 1);
}

TEST(SwitcherState, LayoutCopiesAreIndependentAndBoundsChecked)
{
    ZvMainConfiguration cfg;
    ZvPIPPicture a;
    a.role = 1;
    a.xsize = a.ysize = 1.0f;
    ZvPIPPicture b;
    b.role = 2;
    b.channel = 3;
    b.x = 0.7f;
    b.xsize = b.ysize = 0.25f;
    {
        // The inner scope releases the lock before the layouts are read back.
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        cfg.m_pipModels.append(ZvPIPModel{a, b});
    }

    ZvPIPModel copy;
    ASSERT_TRUE(cfg.PIPModelAt(0, copy));
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy[1].channel, 3);
    EXPECT_FLOAT_EQ(copy[1].x, 0.7f);
    copy[1].channel = 4;  // editing the copy leaves the shared layout alone
    ZvPIPModel again;
    ASSERT_TRUE(cfg.PIPModelAt(0, again));
    EXPECT_EQ(again[1].channel, 3);

    // One layout is stored, so index 0 is the sole valid one; 1 is the first index past the end.
    for (int bad : {-1, 1, 100}) {
        // Starts with one picture in it, so an empty result proves that the failed call cleared
        // the output.
        ZvPIPModel out{a};
        EXPECT_FALSE(cfg.PIPModelAt(bad, out)) << bad;
        EXPECT_TRUE(out.isEmpty()) << bad;
    }
}

TEST(SwitcherState, BusIndicesWrittenOnOneThreadAreSeenOnAnother)
{
    ZvMainConfiguration cfg;
    std::thread writer([&] {
        cfg.m_iPGMIndex = 4;
        cfg.m_iPVMIndex = 1;
    });
    // join() orders the writer's stores before the reads below.
    writer.join();
    EXPECT_EQ(main_configuration()->m_iPGMIndex, 4);
    EXPECT_EQ(main_configuration()->m_iPVMIndex, 1);
}
