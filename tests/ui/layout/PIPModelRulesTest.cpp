// The picture-in-picture layout rules: the templates by style, edits found by role, the channel
// choice, the published copy, removals that keep the published index pointing at the same
// layout, and the editors changing layouts while a compositor draws them on its own threads.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvFilter.h"
#include "mixing/ZVPIPFilter.h"
#include "ui/layout/ZvPIPModelRules.h"

#include <QMutexLocker>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Rules = ZvPIPModelRules;

// One expected picture. Roles are numbers from 1 for the letters from A, so role 2 is the picture
// an edit calls "B". The fields are floats because the layout values are compared with them
// exactly.
struct Want {
    int role;
    float x, y, xsize, ysize;
};

// Returns a copy, so a later edit does not show in it and each check after an edit has to fetch
// the layout again.
ZvPIPModel ModelOf(ZvMainConfiguration& cfg, int index)
{
    ZvPIPModel out;
    cfg.PIPModelAt(index, out);
    return out;
}

// GoogleTest builds a new fixture for each test, so cfg starts without layouts and the first
// AddModel gives index 0. The EventManager is one shared instance and outlives the tests.
class PIPModelRulesTest : public ::testing::Test
{
protected:
    ZvMainConfiguration cfg;
};

TEST_F(PIPModelRulesTest, EachStyleBuildsItsTemplateFullFramePictureFirst)
{
    struct Case {
        int style;
        std::vector<Want> pictures;
    };
    // Styles 1 to 4 move the small B through the four corners, with 0 and 1 as the near and far
    // side. Styles 5, 6 and 8 put their highest role, not A, full frame and first in the list, so
    // a role number is not a list index: in style 5, A is picture 1. Style 7 has no full-frame
    // picture.
    const std::vector<Case> cases = {
        {1, {{1, 0, 0, 1, 1}, {2, 0, 0, 0.3f, 0.3f}}},
        {2, {{1, 0, 0, 1, 1}, {2, 1, 0, 0.3f, 0.3f}}},
        {3, {{1, 0, 0, 1, 1}, {2, 0, 1, 0.3f, 0.3f}}},
        {4, {{1, 0, 0, 1, 1}, {2, 1, 1, 0.3f, 0.3f}}},
        {5, {{3, 0, 0, 1, 1}, {1, 0.04f, 0.28f, 0.44f, 0.44f}, {2, 0.52f, 0.28f, 0.44f, 0.44f}}},
        {6, {{4, 0, 0, 1, 1}, {1, 0, 0.35f, 0.3f, 0.3f}, {2, 0.35f, 0.35f, 0.3f, 0.3f}, {3, 0.7f, 0.35f, 0.3f, 0.3f}}},
        {7, {{1, 0, 0, 0.5f, 0.5f}, {2, 1, 0, 0.5f, 0.5f}, {3, 0, 1, 0.5f, 0.5f}, {4, 1, 1, 0.5f, 0.5f}}},
        {8, {{5, 0, 0, 1, 1}, {1, 0.1f, 0.1f, 0.3f, 0.3f}, {2, 0.6f, 0.1f, 0.3f, 0.3f}, {3, 0.1f, 0.6f, 0.3f, 0.3f},
             {4, 0.6f, 0.6f, 0.3f, 0.3f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_TRUE(Rules::AddModel(cfg, c.style));
        // The layouts pile up in cfg over the cases, so the one just added is found at the end of
        // the list.
        const ZvPIPModel model = ModelOf(cfg, Rules::ModelCount(cfg) - 1);
        // A fatal check, because the loop below indexes the expected pictures by the layout's
        // size.
        ASSERT_EQ(model.size(), int(c.pictures.size()));
        for (int i = 0; i < model.size(); ++i) {
            const ZvPIPPicture& p = model[i];
            const Want& w = c.pictures[size_t(i)];
            EXPECT_EQ(p.role, w.role) << "picture " << i;
            EXPECT_EQ(p.style, c.style);
            EXPECT_EQ(p.channel, -1);
            EXPECT_EQ(p.x, w.x);
            EXPECT_EQ(p.y, w.y);
            EXPECT_EQ(p.xsize, w.xsize);
            EXPECT_EQ(p.ysize, w.ysize);
            EXPECT_EQ(p.x1, 0.0f);
            EXPECT_EQ(p.x2, 1.0f);
            EXPECT_EQ(p.y1, 0.0f);
            EXPECT_EQ(p.y2, 1.0f);
        }
    }
    EXPECT_EQ(Rules::ModelCount(cfg), 8);
    // Styles outside 1 to 8 must leave the list as it was, not append an empty layout.
    for (int style : {0, 9, -1}) {
        EXPECT_FALSE(Rules::AddModel(cfg, style)) << style;
        EXPECT_EQ(Rules::ModelCount(cfg), 8) << style;
    }
}

TEST_F(PIPModelRulesTest, AnEditFindsItsPictureByRoleAndTellsTheCompositorOnlyOfLayoutsItDraws)
{
    // Gives layout 0 the roles A to D, layout 1 the roles C, A and B, and layout 2 the roles A and
    // B. The refused edits below depend on this.
    for (int style : {7, 5, 1})
        Rules::AddModel(cfg, style);
    QSignalSpy changes(EventManager::instance(), &EventManager::NotifyPIPValueChange);

    // Role "B" of the four-quadrant layout is its second picture; the crop comes left, top,
    // right, bottom and lands in x1, y1, x2, y2. Layout 0 is neither published nor set up.
    ASSERT_TRUE(Rules::ValueChange(cfg, 0, "B", 0.25, 0.125, 0.4, 0.6, 0.1, 0.2, 0.9, 0.8));
    ZvPIPModel m = ModelOf(cfg, 0);
    EXPECT_EQ(m[1].role, 2);
    EXPECT_EQ(m[1].x, 0.25f);
    EXPECT_EQ(m[1].y, 0.125f);
    EXPECT_EQ(m[1].xsize, 0.4f);
    EXPECT_EQ(m[1].ysize, 0.6f);
    // The edit takes doubles and the picture stores floats. 0.1 rounds differently in the two
    // types, so the expected value is narrowed too; 0.25 and 0.125 are exact in both.
    EXPECT_EQ(m[1].x1, float(0.1));
    EXPECT_EQ(m[1].y1, float(0.2));
    EXPECT_EQ(m[1].x2, float(0.9));
    EXPECT_EQ(m[1].y2, float(0.8));
    for (int i : {0, 2, 3})
        EXPECT_EQ(m[i].xsize, 0.5f) << "picture " << i << " is untouched";
    EXPECT_EQ(changes.count(), 0);

    struct Case {
        const char* what;
        int model;
        QString role;
        bool stored;
    };
    // With three layouts, index 3 is the first one past the end. Layout 1 has style 5, whose roles
    // stop at C, so "D" names no picture there.
    const std::vector<Case> nothing = {
        {"a role letter past E", 0, "F", false},  {"a lower-case letter", 0, "b", false},
        {"two letters", 0, "AB", false},          {"a layout without D", 1, "D", false},
        {"an index past the list", 3, "A", false}, {"a negative index", -1, "A", false},
    };
    for (const Case& c : nothing)
        EXPECT_EQ(Rules::ValueChange(cfg, c.model, c.role, 0.5, 0.5, 0.5, 0.5, 0, 0, 1, 1), c.stored) << c.what;
    EXPECT_EQ(changes.count(), 0);

    // The set-up layout and the published one each tell the compositors, with type 0.
    cfg.m_setupModelIndex = 1;
    // Publishing itself must send no value-change notice: the count below is 2 for three edits,
    // one each for layouts 1 and 2 and none for layout 0.
    Rules::SetPublished(cfg, 2);
    ASSERT_TRUE(Rules::ValueChange(cfg, 1, "C", 0, 0, 1, 1, 0, 0, 1, 1));
    ASSERT_TRUE(Rules::ValueChange(cfg, 2, "B", 1, 1, 0.2, 0.2, 0, 0, 1, 1));
    ASSERT_TRUE(Rules::ValueChange(cfg, 0, "A", 0, 0, 0.5, 0.5, 0, 0, 1, 1));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changes.at(1).at(0).toInt(), 0);
}

TEST_F(PIPModelRulesTest, TheChannelChoiceStoresTheChannelOrNone)
{
    Rules::AddModel(cfg, 5);
    struct Case {
        int choice;
        int stored;
        QString text;
    };
    // Choice 0 and the -1 of an empty combo box selection both mean no channel and are stored as
    // -1. They follow choices 1 and 4 on the same picture or start the list, so the last case also
    // proves that an earlier channel is cleared.
    const std::vector<Case> cases = {{0, -1, "NULL"}, {1, 1, "1"}, {4, 4, "4"}, {-1, -1, "NULL"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rules::ChannelOfChoice(c.choice), c.stored) << c.choice;
        EXPECT_EQ(Rules::ChannelText(c.choice), c.text) << c.choice;
        ASSERT_TRUE(Rules::SetChannel(cfg, 0, 2, c.choice));
        EXPECT_EQ(ModelOf(cfg, 0)[2].channel, c.stored) << "role B is the third picture of style 5";
    }
    EXPECT_FALSE(Rules::SetChannel(cfg, 0, 4, 1)) << "style 5 has no D";
    // One layout was added, so index 1 is already past the list.
    EXPECT_FALSE(Rules::SetChannel(cfg, 1, 1, 1));
}

TEST_F(PIPModelRulesTest, RemovalsKeepThePublishedLayoutAndItsCopy)
{
    // Rebuilds the same five layouts for each case, since a removal shifts the indexes that the
    // next case relies on.
    auto fresh = [&] {
        Rules::RemoveAllModels(cfg);
        for (int style : {1, 2, 3, 4, 5})
            Rules::AddModel(cfg, style);
        // Channel 3 on B marks layout 2, as the other layouts have no channel. It is set before
        // publishing, so the copy taken then includes it.
        Rules::SetChannel(cfg, 2, 2, 3);
        Rules::SetPublished(cfg, 2);
    };
    fresh();
    QList<ZvPIPPicture> copy = cfg.PublishedPictures();
    ASSERT_EQ(copy.size(), 2);
    // The published copy carries style 0 in its pictures while the layout in the list keeps 3, so
    // code reading the copy cannot tell the template from it.
    EXPECT_EQ(copy[0].style, 0);
    EXPECT_EQ(copy[1].style, 0);
    EXPECT_EQ(copy[1].channel, 3);
    EXPECT_EQ(copy[1].y, 1.0f) << "style 3 puts B at the bottom";
    EXPECT_EQ(ModelOf(cfg, 2)[1].style, 3) << "the layout keeps its style";

    struct Case {
        const char* what;
        int remove;
        int published;
        int copied;
    };
    // Layout 2 of five is published. Removing layout 0 moves it down to index 1, removing layout 4
    // leaves it at 2, and removing layout 2 itself gives -1 and an empty copy. Indexes 5 and -1
    // name no layout and change nothing.
    const std::vector<Case> cases = {
        {"a layout before it", 0, 1, 2},
        {"a layout after it", 4, 2, 2},
        {"the published layout", 2, -1, 0},
        {"an index past the list", 5, 2, 2},
        {"a negative index", -1, 2, 2},
    };
    for (const Case& c : cases) {
        fresh();
        Rules::RemoveModel(cfg, c.remove);
        EXPECT_EQ(cfg.m_publishedModelIndex.load(), c.published) << c.what;
        EXPECT_EQ(cfg.PublishedPictures().size(), c.copied) << c.what;
        // With -1 there is no layout to look up, so the identity check is skipped.
        if (c.published >= 0) {
            ZvPIPModel m = ModelOf(cfg, c.published);
            ASSERT_EQ(m.size(), 2) << c.what;
            EXPECT_EQ(m[1].channel, 3) << c.what << ": the index still names the same layout";
        }
    }

    fresh();
    Rules::RemoveAllModels(cfg);
    EXPECT_EQ(Rules::ModelCount(cfg), 0);
    EXPECT_EQ(cfg.m_publishedModelIndex.load(), -1);
    EXPECT_TRUE(cfg.PublishedPictures().isEmpty());

    // Publishing an index outside the list leaves an empty copy.
    Rules::AddModel(cfg, 1);
    Rules::SetPublished(cfg, 3);
    EXPECT_TRUE(cfg.PublishedPictures().isEmpty());
}

// The editors add, edit, publish and remove layouts on this thread while channel threads feed a
// compositor and its own clock and send threads compose: every access goes through the layout
// lock, so this runs clean under ThreadSanitizer and the compositor keeps sending.
TEST_F(PIPModelRulesTest, EditingWhileACompositorDrawsIsSafe)
{
    constexpr int W = 64, H = 36;
    cfg.m_iPGMIndex = 1;
    for (int style : {1, 2, 3, 4, 5})
        Rules::AddModel(cfg, style);
    // Every style used here has a role 2, so B of each layout draws from channel 2, one of the two
    // channels fed below.
    for (int m = 0; m < 5; ++m)
        Rules::SetChannel(cfg, m, 2, 2);
    Rules::SetPublished(cfg, 0);
    cfg.m_pipOnProgramme = true;

    // The end of the chain. It is called from the compositor's threads while the test thread reads
    // the count, hence the atomic.
    struct Counter : ZvFilter {
        int InputData(ZvFrameHolder& frame) override
        {
            if (frame && frame->m_iMediaType == ZV_MEDIA_VIDEO)
                ++count;
            return 0;
        }
        std::atomic<int> count{0};
    } sent;
    // Declared after the sink, so it is destroyed first and never holds a pointer to a dead one.
    ZVPIPFilter pip("PIP", ZVPIPFilter::kProgrammeBus, W, H, 25, 4);
    pip.SetName("PIP", ZVPIPFilter::kProgrammeBus);
    // Linked before Start, so the sink is in place when the compositor's threads begin.
    pip.AddNext(&sent);
    pip.Start();

    std::atomic<bool> stop{false};
    std::vector<std::thread> channels;
    for (int64_t channel = 1; channel <= 2; ++channel) {
        // The channel number is captured by value because the loop variable changes and ends while
        // the threads run. Everything captured by reference outlives them, as they are joined
        // below.
        channels.emplace_back([&, channel] {
            ZvFrameHolder f = CreateFrameHolder();
            f->m_iMediaType = ZV_MEDIA_VIDEO;
            f->m_iWidth = W;
            f->m_iHeight = H;
            f->m_iPixelFormat = ZV_PIXFMT_BGRA;
            f->AllocData(W * H * 4);
            // One frame is filled once and sent again and again: 64 * 36 * 4 = 9216 bytes of value
            // 60 for channel 1 and 120 for channel 2.
            std::fill(f->m_pData, f->m_pData + W * H * 4, uint8_t(channel * 60));
            f->m_llChannel = channel;
            while (!stop) {
                pip.InputData(f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    // A time limit, so that a compositor which stops sending fails the final check instead of
    // hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Runs at least 2000 rounds, and longer until ten frames have come out.
    for (int k = 0; k < 2000 || sent.count < 10; ++k) {
        // Adding first keeps ModelCount above zero for the remainders taken below in the same
        // round.
        Rules::AddModel(cfg, 1 + k % 5);
        Rules::ValueChange(cfg, k % Rules::ModelCount(cfg), "B", (k % 10) / 10.0, 0.5, 0.3, 0.3, 0, 0, 1, 1);
        Rules::SetChannel(cfg, k % Rules::ModelCount(cfg), 2, 1 + k % 4);
        if (k % 7 == 0)
            Rules::SetPublished(cfg, k % Rules::ModelCount(cfg));
        // Removes near the front of the list, so the published layout is sometimes shifted and
        // sometimes the one removed.
        if (Rules::ModelCount(cfg) > 8)
            Rules::RemoveModel(cfg, k % 3);
        if (k % 50 == 49)
            Rules::RemoveAllModels(cfg);
        if (Rules::ModelCount(cfg) == 0)
            Rules::AddModel(cfg, 2);
        // Calls the compositor's slot directly from the editing thread, alternating notice types 0
        // and 1 while its other threads compose.
        pip.slotPIPValueChange(k % 2);
        if (std::chrono::steady_clock::now() > giveUp)
            break;
    }
    // The feeders are stopped and joined before Stop, so no InputData call is under way while the
    // compositor shuts down. Destroying a thread that is still joinable would end the program.
    stop = true;
    for (auto& t : channels)
        t.join();
    pip.Stop();
    EXPECT_GE(sent.count.load(), 10);
}

} // namespace
