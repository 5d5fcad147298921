// The buses' links when the window's switches and the end of a transition come in any order. The
// programme mixer ends a transition on its send thread: it exchanges the bus channels in the
// switching state at once and has the players re-linked on the window's thread, queued. Here the
// window's events are held (the test does not run them) from the moment the switching state shows
// the end until the test has made its own switches; then the queued re-link runs. Whatever the
// order, PGM-0 must be fed by exactly the programme and preview channels' players (with the layout
// bus's player while a layout is on the programme), and PVM-5 by the preview channel's alone; and
// the programme sound must be the programme picture's channel's, with the delay off and on.
#include "tests/mainwindow/SwitchingFixture.h"

#include "core/ZvDelaySaveType.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVDelayFilter.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "shell/ZVPushButton.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVPictureWidget.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace zvswitch {
namespace {

// Waits while the window's events stay held; false when the condition did not hold in time.
bool WaitHoldingEvents(const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What PGM-0 must be fed by: the programme and preview channels, the preview bus player (5) and,
// with a layout on the programme, the layout bus player (10); as FeedersOf writes it.
QString ProgrammeFeedersFor(int programme, int preview, bool layout)
{
    std::vector<int> players = {programme, preview, 5};
    if (layout)
        players.push_back(10);
    std::sort(players.begin(), players.end());
    QStringList text;
    for (int player : players)
        text << QString::number(player);
    return text.join(QLatin1Char(','));
}

// The buses are fed as the switching state names them now.
void ExpectBusesFollowTheState(const char* when)
{
    ZvMainConfiguration* cfg = main_configuration();
    const int programme = cfg->m_iPGMIndex.load();
    const int preview = cfg->m_iPVMIndex.load();
    EXPECT_EQ(FeedersOf("PGM-0"), ProgrammeFeedersFor(programme, preview, cfg->m_pipOnProgramme.load())) << when;
    EXPECT_EQ(FeedersOf("PVM-5"), QString::number(preview)) << when;
}

// The link lists of the channel players as they stand: the registry replaces a filter's list at
// every link or unlink it makes there, so an unchanged list is one nothing was done to.
std::vector<std::shared_ptr<const ZvFilterList>> ChannelPlayerLists()
{
    std::vector<std::shared_ptr<const ZvFilterList>> lists;
    for (int i = 1; i <= 4; ++i) {
        ZvFilter* player = ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player"), i);
        lists.push_back(player ? player->GetNextSnapshot() : nullptr);
    }
    return lists;
}

class BusLinksAroundTransitionEndTest : public SwitchingWindow
{
protected:
    // Publishes layout 1 through the layout panel, as the operator does.
    void PublishLayout(ZVCorvanta& w)
    {
        ZVPictureInPictureWidget* list = w.m_pPIPPanel->ModelList();
        ASSERT_TRUE(list->Thumbnail(1));
        QTest::mouseClick(list->Thumbnail(1), Qt::LeftButton);
        w.m_pPIPPanel->PublishButton()->click();
        ASSERT_TRUE(main_configuration()->m_pipOnProgramme.load());
    }
};

using Action = std::function<void(ZVCorvanta&)>;

void AutoTransition(ZVCorvanta& w)
{
    w.ui.m_lineAutoCutTime->setText(QStringLiteral("0.3"));
    w.ui.PVMpushButton->click(); // 自动
}

void TBarStroke(ZVCorvanta& w)
{
    for (int position : {30, 60, 100})
        w.ui.switchVerticalSlider->setValue(position);
}

Action Pgm(int channel)
{
    return [channel](ZVCorvanta& w) { w.m_listPGMButtons[channel - 1]->click(); };
}

Action Pvw(int channel)
{
    return [channel](ZVCorvanta& w) { w.m_listPVMButtons[channel - 1]->click(); };
}

Action Both(Action first, Action second)
{
    return [first, second](ZVCorvanta& w) {
        first(w);
        second(w);
    };
}

const Action kNothing = nullptr;
const Action kTake = [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); }; // 硬切

// Channel 1 on PGM, 2 on PVW; a transition to channel 2 ends on the send thread while the
// window's events are held.
TEST_F(BusLinksAroundTransitionEndTest, BothBusesAreFedByTheConfiguredChannelsWhateverOrderTheSwitchesComeIn)
{
    struct Row {
        const char* name;
        bool layout;         // a layout is published on the programme before the transition
        Action transition;   // 自动 or a T-bar stroke to its end
        Action during;       // the window's switches while the transition runs (or none)
        Action beforeRelink; // the window's switches after the end, before its re-link is run (or none)
        Action afterRelink;  // the window's switches once the re-link has run (or none)
        int programme, preview;
    };
    const Action none = kNothing;
    const std::vector<Row> rows = {
        {"the end, its re-link", false, AutoTransition, none, none, none, 2, 1},
        {"the end, PGM 3, the re-link", false, AutoTransition, none, Pgm(3), none, 3, 1},
        {"the end of a T-bar stroke, PGM 3, the re-link", false, TBarStroke, none, Pgm(3), none, 3, 1},
        {"the end, the re-link, PGM 3", false, AutoTransition, none, none, Pgm(3), 3, 1},
        {"the end, PGM 3 and back to PGM 2, the re-link", false, AutoTransition, none, Both(Pgm(3), Pgm(2)), none,
         2, 1},
        {"PVW 3 while it runs, the end, the re-link", false, AutoTransition, Pvw(3), none, none, 3, 1},
        {"the end, PVW 3, the re-link", false, AutoTransition, none, Pvw(3), none, 2, 3},
        {"the end, PVW 3 and back to PVW 1, the re-link", false, AutoTransition, none, Both(Pvw(3), Pvw(1)), none,
         2, 1},
        {"the end, PGM 3, PVW 4, the re-link", false, AutoTransition, none, Both(Pgm(3), Pvw(4)), none, 3, 4},
        {"the end, 硬切, the re-link", false, AutoTransition, none, kTake, none, 1, 2},
        {"the end, PGM 3, the re-link, PVW 4", false, AutoTransition, none, Pgm(3), Pvw(4), 3, 4},
        {"a layout on air: the end, PGM 3, the re-link", true, AutoTransition, none, Pgm(3), none, 3, 1},
        {"a layout on air: the end, the re-link, PGM 3", true, AutoTransition, none, none, Pgm(3), 3, 1},
        {"a layout on air: the end, PGM 3 and back to PGM 2, the re-link", true, AutoTransition, none,
         Both(Pgm(3), Pgm(2)), none, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZVCorvanta& w = Start(1, 2);
        ZvMainConfiguration* cfg = main_configuration();
        if (r.layout)
            PublishLayout(w);
        int ends = 0;
        QObject context;
        QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &context, [&] { ++ends; });

        r.transition(w);
        if (r.during)
            r.during(w);
        ASSERT_TRUE(WaitHoldingEvents([&] { return cfg->m_iPGMIndex.load() != 1; }, 20000))
            << "the transition did not end";
        ASSERT_EQ(ends, 0) << "the window's events were not held";
        if (r.beforeRelink) {
            r.beforeRelink(w);
            ExpectBusesFollowTheState("after the window's own switches, before the re-link");
        }
        const auto listsBeforeRelink = ChannelPlayerLists();
        // The re-link is queued ahead of the end's notice: once the notice is in, it has run.
        ASSERT_TRUE(zvtest::WaitFor([&] { return ends == 1; }, 20000)) << "the end's notice did not come";
        if (r.beforeRelink)
            EXPECT_TRUE(ChannelPlayerLists() == listsBeforeRelink)
                << "the re-link changed links after the window had switched the buses itself";
        // A layout that was on the programme comes back on it after the end, over the new programme.
        if (r.layout)
            EXPECT_TRUE(zvtest::WaitFor([&] { return cfg->m_pipOnProgramme.load(); }, 3000))
                << "the layout did not come back on the programme";
        if (r.afterRelink)
            r.afterRelink(w);

        EXPECT_EQ(cfg->m_iPGMIndex.load(), r.programme);
        EXPECT_EQ(cfg->m_iPVMIndex.load(), r.preview);
        EXPECT_EQ(cfg->m_pipOnProgramme.load(), r.layout);
        ExpectBusesFollowTheState("at the end");
    }
}

// PGM 1, PVW 2 and an 自动 transition to channel 2; the operator's 硬切 comes before the end, or
// after the end has exchanged the buses on the send thread with its queued calls to the window
// still waiting, or after them. The mix must end on the channel whose picture the programme shows,
// and stay there once every queued call has run.
TEST_F(BusLinksAroundTransitionEndTest, TheProgrammeSoundIsThePictureChannelsWhateverOrderTheCutAndTheEndComeIn)
{
    enum class CutAt { kWhileItRuns, kBeforeTheEndsQueuedCalls, kAfterTheEndsQueuedCalls };
    struct Row {
        const char* name;
        CutAt when;
        Action cut;
        int programme;
    };
    const std::vector<Row> rows = {
        {"硬切 while the transition runs", CutAt::kWhileItRuns, kTake, 2},
        {"the end, 硬切, the end's queued calls", CutAt::kBeforeTheEndsQueuedCalls, kTake, 1},
        {"the end, PGM 3, the end's queued calls", CutAt::kBeforeTheEndsQueuedCalls, Pgm(3), 3},
        {"the end, the end's queued calls, 硬切", CutAt::kAfterTheEndsQueuedCalls, kTake, 1},
    };
    for (const bool delay : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (delay ? ", delay on" : ", delay off"));
            ZVCorvanta& w = Start(1, 2);
            ZvMainConfiguration* cfg = main_configuration();
            if (delay) {
                w.delayTypeAndTimeSlot(kDelaySaveMemory, 2000, QString());
                w.ui.m_pDelayButton->click();
                ASSERT_NE(w.m_pDelayChannel->DelayFilter(), nullptr) << "the delay did not start";
            }
            ZvAudioMixFilter* sound = w.m_pPGMChannel->AudioMix();
            ASSERT_TRUE(zvtest::WaitFor([&] { return sound->MixedChannels() == std::vector<int64_t>{1}; }, 3000))
                << "the programme sound did not start on channel 1";
            // The channel of the programme picture, as the programme mixer announces it.
            std::atomic<qint64> shown{-1};
            QObject context;
            QObject::connect(
                w.m_pPGMChannel->Mixer(), &ZVPGMFilter::ProgrammePictureChanged, &context,
                [&](qint64 channel, quint32) { shown.store(channel); }, Qt::DirectConnection);
            int ends = 0;
            QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &context, [&] { ++ends; });

            if (r.when == CutAt::kWhileItRuns) {
                w.ui.m_lineAutoCutTime->setText(QStringLiteral("10"));
                w.ui.PVMpushButton->click(); // 自动
                r.cut(w);
            } else {
                AutoTransition(w);
                ASSERT_TRUE(WaitHoldingEvents([&] { return cfg->m_iPGMIndex.load() != 1; }, 20000))
                    << "the transition did not end";
                ASSERT_EQ(ends, 0) << "the window's events were not held";
                if (r.when == CutAt::kBeforeTheEndsQueuedCalls)
                    r.cut(w);
                ASSERT_TRUE(zvtest::WaitFor([&] { return ends == 1; }, 20000)) << "the end's notice did not come";
                if (r.when == CutAt::kAfterTheEndsQueuedCalls)
                    r.cut(w);
            }
            ASSERT_EQ(cfg->m_iPGMIndex.load(), r.programme);
            const std::vector<int64_t> programmeOnly = {r.programme};
            EXPECT_TRUE(zvtest::WaitFor(
                [&] {
                    return shown.load() == r.programme && !sound->IsSwitchWaiting() &&
                           sound->MixedChannels() == programmeOnly;
                },
                3000))
                << "picture " << shown.load() << ", sound " << ::testing::PrintToString(sound->MixedChannels());
            // Whatever the end still had queued runs now: the sound stays with the picture.
            QCoreApplication::processEvents();
            EXPECT_EQ(sound->MixedChannels(), programmeOnly);
            EXPECT_EQ(shown.load(), r.programme);
            if (delay)
                w.ui.m_pDelayButton->click();
        }
    }
}

} // namespace
} // namespace zvswitch
