// The keying and fusion hosts and the keying panel's routing, over the real filter registry: the
// names each host registers, the links the channel menus make and take away, and what is left in
// the registry when the panel and its hosts go.
#include "workspace/ZVFusionChannel.h"
#include "workspace/ZVMatting.h"
#include "workspace/ZVMattingChannel.h"

#include "config/ZvMainConfiguration.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include "tests/mixing/FrameSink.h"
#include "tests/support/FilterLinks.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using mixtest::NamedSink;
using zvtest::NextOf;

// Reads the routing back from the process-wide filter registry and compares it, as sorted names
// and link lists, with the expected text. The first tests build the keying and fusion hosts by
// hand, to check what they register and what their destruction unlinks. The fixture then sets up
// four channels and a panel and changes the routing only through the panel's menus. As the
// registry is shared, a name or link left behind would show up in whatever runs next, so the tests
// also check that it is back to its starting state.
const char* const kHostPrefixes[] = {"matting", "mattingorg", "player", "fusion", "fusionshow"};

// Every name of the hosts' prefixes registered now, numbers 0 to 15.
QStringList HostNamesRegistered()
{
    QStringList names;
    for (const char* prefix : kHostPrefixes)
        for (int i = 0; i < 16; ++i)
            if (ZvTotalFilterMap::GetInstance()->GetFilter(QString::fromLatin1(prefix), i))
                names << ZvFilter::MakeName(QString::fromLatin1(prefix), i);
    // Sorting makes the result independent of the prefix order above. The hyphen sorts before
    // letters, so matting-8 comes before mattingorg-8 and fusion-9 before fusionshow-9.
    names.sort();
    return names;
}

TEST(KeyingHostsTest, EachHostRegistersExactlyItsThreeFiltersAndLinksThem)
{
    // The exact lists below hold only if no earlier test left a host or player name registered.
    ASSERT_TRUE(HostNamesRegistered().isEmpty());
    QWidget keyingArea;
    QWidget fusionArea;
    {
        // Index 3 goes only to the players: the names keep 8 and 9.
        auto keying = std::make_unique<ZVMattingChannel>(3, &keyingArea);
        EXPECT_EQ(HostNamesRegistered(), (QStringList{"matting-8", "mattingorg-8", "player-8"}));
        // The keying host's source filter feeds both the keying filter and the host's own player.
        EXPECT_EQ(NextOf("mattingorg-8"), (QStringList{"matting-8", "player-8"}));
        auto fusion = std::make_unique<ZVFusionChannel>(4, &fusionArea);
        EXPECT_EQ(HostNamesRegistered(),
                  (QStringList{"fusion-9", "fusionshow-9", "matting-8", "mattingorg-8", "player-8", "player-9"}));
        // With both hosts alive the chain runs from mattingorg-8 through matting-8, fusion-9 and
        // fusionshow-9 to player-9.
        EXPECT_EQ(NextOf("matting-8"), QStringList{"fusion-9"});
        EXPECT_EQ(NextOf("fusion-9"), QStringList{"fusionshow-9"});
        EXPECT_EQ(NextOf("fusionshow-9"), QStringList{"player-9"});
        // Source side first, then the fusion host it feeds; the next test takes them down the
        // other way round.
        keying.reset();
        fusion.reset();
    }
    EXPECT_TRUE(HostNamesRegistered().isEmpty());

    // A fusion host without a keying host: its own chain only, no link from matting-8.
    ZVFusionChannel alone(9, &fusionArea);
    EXPECT_EQ(HostNamesRegistered(), (QStringList{"fusion-9", "fusionshow-9", "player-9"}));
}

// Destroying a host while a channel still links to it must not leave the channel holding a
// deleted filter: the channel's next delivery would run into freed memory.
TEST(KeyingHostsTest, DestroyingHostsThatAreStillLinkedLeavesNoDanglingLink)
{
    ZvMainConfiguration cfg;
    ZVInputFilter input1(1, 1);
    ZVInputFilter input2(2, 1);
    input1.SetName(QStringLiteral("input"), 1);
    input2.SetName(QStringLiteral("input"), 2);
    input1.Start();
    input2.Start();
    NamedSink player1("player", 1);
    QWidget area;
    auto keying = std::make_unique<ZVMattingChannel>(8, &area);
    auto fusion = std::make_unique<ZVFusionChannel>(9, &area);
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    // Together with the hosts' own links this gives input-1 > mattingorg-8 > matting-8 > fusion-9
    // > player-1, with input-2 entering at fusion-9. AddFilterNext() returns 0 on success, and
    // without these links the test would prove nothing.
    ASSERT_EQ(registry->AddFilterNext("input", 1, "mattingorg", 8), 0);
    ASSERT_EQ(registry->AddFilterNext("input", 2, "fusion", 9), 0);
    ASSERT_EQ(registry->AddFilterNext("fusion", 9, "player", 1), 0);

    // Fusion host first (the wrong order) and no routing cleared.
    fusion.reset();
    // Two filters fed fusion-9, one outside the hosts and one inside the keying host; both must
    // have lost the link.
    EXPECT_EQ(NextOf("input-2"), QStringList());
    EXPECT_EQ(NextOf("matting-8"), QStringList());
    keying.reset();
    EXPECT_EQ(NextOf("input-1"), QStringList());
    ZvFrameHolder picture = CreateFrameHolder();
    picture->m_iMediaType = ZV_MEDIA_VIDEO;
    picture->m_llChannel = 1;
    // Both inputs are still running but have nothing linked after them; a delivery must still
    // return 0.
    EXPECT_EQ(input1.InputData(picture), 0);
    EXPECT_EQ(input2.InputData(picture), 0);
    // player-1 belongs to the test's own sink and is still registered, so only the names with the
    // keying host's number are checked.
    EXPECT_TRUE(HostNamesRegistered().filter("-8").isEmpty());
    input1.Stop();
    input2.Stop();
}

// Four channels with input and player filters, and the panel with its hosts.
class PanelRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 4; ++i) {
            inputs.push_back(std::make_unique<ZVInputFilter>(i, 1));
            inputs.back()->SetName(QStringLiteral("input"), i);
            inputs.back()->Start();
            players.push_back(std::make_unique<NamedSink>("player", i));
            // This direct link from each input to its own player is the idle state that clearing
            // the keyed channel has to restore.
            ZvTotalFilterMap::GetInstance()->AddFilterNext("input", i, "player", i);
        }
        panel = std::make_unique<ZVMatting>(&window);
        panel->CreateChannels();
    }
    void TearDown() override
    {
        // The panel goes first, while the inputs and players its hosts may be linked to still
        // exist. Resetting is harmless if the test has already destroyed it.
        panel.reset();
        for (auto& in : inputs)
            in->Stop();
    }
    static void Choose(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
        // FAIL() needs a function returning void and leaves only this helper: the calling test is
        // marked failed but goes on.
        FAIL() << "no entry " << text.toStdString();
    }
    // The routing in one line: where each input goes, what fusion-9 feeds, K and B.
    QString Routing()
    {
        // Links appear in name order, not in the order they were made: input-4 has player-4 from
        // SetUp() and gets fusion-9 later, yet reads in4>fusion-9+player-4. A filter that isn't
        // registered reads as <missing>, and an index of -1 means no channel is chosen.
        QStringList parts;
        for (int i = 1; i <= 4; ++i)
            parts << QStringLiteral("in%1>%2").arg(i).arg(NextOf(QStringLiteral("input-%1").arg(i)).join('+'));
        parts << QStringLiteral("fusion>%1").arg(NextOf("fusion-9").join('+'));
        parts << QStringLiteral("K%1 B%2").arg(cfg.m_iKeyingIndex.load()).arg(cfg.m_iBackgroundIndex.load());
        return parts.join(' ');
    }

    // Declared first, so it is built before the panel and destroyed after it. The panel's menu
    // choices show up in its two indexes.
    ZvMainConfiguration cfg;
    QWidget window;
    std::vector<std::unique_ptr<ZVInputFilter>> inputs;
    std::vector<std::unique_ptr<NamedSink>> players;
    std::unique_ptr<ZVMatting> panel;
};

TEST_F(PanelRoutingTest, ChannelMenusRouteTheKeyedAndBackgroundChannels)
{
    const QString idle = "in1>player-1 in2>player-2 in3>player-3 in4>player-4 fusion>fusionshow-9 K-1 B-1";
    struct Step {
        char menu; // 'k' keyed-channel menu, 'b' background menu
        const char* entry;
    };
    // Take "keyed 1, background 4": the first step moves input-1 from player-1 to mattingorg-8,
    // links fusion-9 to player-1 and sets K1; the second adds fusion-9 beside player-4 on input-4
    // and sets B4.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* routing;
    } cases[] = {
        {"channel 2 keyed", {{'k', "通道2"}},
         "in1>player-1 in2>mattingorg-8 in3>player-3 in4>player-4 fusion>fusionshow-9+player-2 K2 B-1"},
        {"channel 2 twice: no duplicate links", {{'k', "通道2"}, {'k', "通道2"}},
         "in1>player-1 in2>mattingorg-8 in3>player-3 in4>player-4 fusion>fusionshow-9+player-2 K2 B-1"},
        {"1 then 3: channel 1 shows its own source again", {{'k', "通道1"}, {'k', "通道3"}},
         "in1>player-1 in2>player-2 in3>mattingorg-8 in4>player-4 fusion>fusionshow-9+player-3 K3 B-1"},
        {"keyed 1, background 4", {{'k', "通道1"}, {'b', "通道4"}},
         "in1>mattingorg-8 in2>player-2 in3>player-3 in4>fusion-9+player-4 fusion>fusionshow-9+player-1 K1 B4"},
        {"background moves from 4 to 2", {{'k', "通道1"}, {'b', "通道4"}, {'b', "通道2"}},
         "in1>mattingorg-8 in2>fusion-9+player-2 in3>player-3 in4>player-4 fusion>fusionshow-9+player-1 K1 B2"},
        {"a background before any keyed channel is not remembered", {{'b', "通道3"}, {'k', "通道1"}},
         "in1>mattingorg-8 in2>player-2 in3>player-3 in4>player-4 fusion>fusionshow-9+player-1 K1 B-1"},
        {"the background menu's clear entry does nothing", {{'k', "通道1"}, {'b', "通道2"}, {'b', "清空"}},
         "in1>mattingorg-8 in2>fusion-9+player-2 in3>player-3 in4>player-4 fusion>fusionshow-9+player-1 K1 B2"},
        {"clear undoes everything", {{'k', "通道1"}, {'b', "通道2"}, {'k', "清空"}}, ""},
        {"clear with nothing keyed changes nothing", {{'k', "清空"}}, ""},
        {"the keyed channel as its own background", {{'k', "通道3"}, {'b', "通道3"}},
         "in1>player-1 in2>player-2 in3>fusion-9+mattingorg-8 in4>player-4 fusion>fusionshow-9+player-3 K3 B3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Step& s : c.steps)
            Choose(s.menu == 'k' ? panel->MattingMenu() : panel->BackgroundMenu(), QString::fromUtf8(s.entry));
        // The test on the first character puts the idle routing in place of a case that gives no
        // text of its own.
        EXPECT_EQ(Routing(), *c.routing ? QString::fromUtf8(c.routing) : idle);
        Choose(panel->MattingMenu(), QStringLiteral("清空"));
        // Fatal, because every case assumes an idle start: one that can't be cleared would make
        // the following ones fail for the wrong reason.
        ASSERT_EQ(Routing(), idle);
    }
}

TEST_F(PanelRoutingTest, DestroyingThePanelRestoresTheChannelsAndLeavesNoHostName)
{
    Choose(panel->MattingMenu(), QStringLiteral("通道2"));
    Choose(panel->BackgroundMenu(), QStringLiteral("通道1"));
    panel.reset();
    // Keyed channel 2 must be back on player-2 and background channel 1 must have lost fusion-9,
    // with no menu entry chosen to clear them.
    EXPECT_EQ(Routing(), "in1>player-1 in2>player-2 in3>player-3 in4>player-4 fusion><missing> K-1 B-1");
    QStringList left = HostNamesRegistered();
    // The channels' sinks share the "player" prefix and are still alive, so they are taken out by
    // name; a leftover player-8 or player-9 would still be caught.
    left.removeAll("player-1");
    left.removeAll("player-2");
    left.removeAll("player-3");
    left.removeAll("player-4");
    EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
}

} // namespace
