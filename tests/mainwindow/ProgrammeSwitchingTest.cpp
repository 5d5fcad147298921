// Programme switching of the main window, action by action: the links of the channel players to
// the programme (PGM-0) and preview (PVM-5) buses in the real filter registry, the bus channels of
// the switching state, the messages on the event bus, what the strips are asked to do and the
// refusal boxes.
#include "tests/mainwindow/SwitchingFixture.h"

#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "platform/ZvClock.h"
#include "shell/ZVPushButton.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <functional>

namespace zvswitch {
namespace {

const QString kStop = QStringLiteral("tbar=0/0 d=1 type=0/2 pip=0.1,0.2,0.3 on=0");
const QString kErase2s = QStringLiteral("tbar=0/0 d=2000 type=3/1 pip=0,0,0 on=0");
const QString kNoPGM = QStringLiteral("PGM通道为空，不能切换");
const QString kNoPVW = QStringLiteral("PVW通道为空，不能切换");

class ProgrammeSwitchingTest : public SwitchingWindow
{
public:
    void ChoosePictureInPicture()
    {
        ZvMainConfiguration* cfg = main_configuration();
        cfg->m_effectType = 0;
        cfg->m_effectIndex = 2;
        cfg->m_pipX = 0.1f;
        cfg->m_pipY = 0.2f;
        cfg->m_pipSize = 0.3f;
    }
    int ActivePgmButton() const
    {
        for (int i = 0; i < m_window->m_listPGMButtons.size(); ++i)
            if (m_window->m_listPGMButtons[i]->styleSheet().contains("#cc3232"))
                return i + 1;
        return 0;
    }
};

struct Case {
    const char* name;
    int programme;
    int preview;
    std::function<void(ProgrammeSwitchingTest&)> arrange;
    std::function<void(ZVCorvanta&)> act;
    int newProgramme;
    int newPreview;
    QString programmeFeeders; // players linked to PGM-0
    QString previewFeeders;   // players linked to PVM-5
    QStringList stripCalls;
    QStringList cuts;
    QStringList mixes;
    QStringList boxes; // "text|buttons"
    int statusUpdates;
};

// Calls CutPGM / CutPVM through the window's own bus buttons where a button exists.
void ClickPgm(ZVCorvanta& w, int channel)
{
    w.m_listPGMButtons[channel - 1]->click();
}
void ClickPvw(ZVCorvanta& w, int channel)
{
    w.m_listPVMButtons[channel - 1]->click();
}

TEST_F(ProgrammeSwitchingTest, CutsAndTakesRelinkThePlayersAndAnnounceTheChange)
{
    const auto nothing = [](ProgrammeSwitchingTest&) {};
    const QString initialPgm = "1,2,5"; // programme 1, preview 2 (kept for transitions), preview bus
    const std::vector<Case> cases = {
        {"cut to PGM a free channel", 1, 2, nothing, [](ZVCorvanta& w) { ClickPgm(w, 3); }, 3, 2, "2,3,5", "2",
         {"1:guest-", "1:pause", "3:guest+", "3:play"}, {}, {"mix0 +3 -1,2,3,4"}, {}, 1},
        {"cut to PGM with audio not following video leaves the mix", 1, 2,
         [](ProgrammeSwitchingTest&) { main_configuration()->m_audioFollowVideo = false; },
         [](ZVCorvanta& w) { w.CutPGM(2); }, 3, 2, "2,3,5", "2", {"1:guest-", "1:pause", "3:guest+", "3:play"}, {},
         {}, {}, 1},
        {"cut to PGM the preview channel takes", 1, 2, nothing, [](ZVCorvanta& w) { ClickPgm(w, 2); }, 2, 1,
         "1,2,5", "1", {"1:pause", "2:play", "1:guest+", "2:guest+", "1:guest+", "2:guest+"}, {},
         {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"cut to PGM the programme channel only tells its guest", 1, 2, nothing, [](ZVCorvanta& w) { w.CutPGM(0); },
         1, 2, initialPgm, "2", {"1:guest-"}, {}, {}, {}, 1},
        {"cut to PGM an empty capture channel is refused", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.Strip(3).empty = true;
             t.Strip(3).type = 5;
         },
         [](ZVCorvanta& w) { w.CutPGM(2); }, 1, 2, initialPgm, "2", {}, {}, {}, {kNoPGM + "|Ok"}, 0},
        {"cut to PGM an empty file channel reloads it and cuts", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.Strip(3).empty = true; }, [](ZVCorvanta& w) { w.CutPGM(2); }, 3, 2,
         "2,3,5", "2", {"3:reload", "1:guest-", "1:pause", "3:guest+", "3:play"}, {}, {"mix0 +3 -1,2,3,4"}, {}, 1},
        {"cut to PGM out of range only updates the status", 1, 2, nothing, [](ZVCorvanta& w) { w.CutPGM(4); }, 1, 2,
         initialPgm, "2", {}, {}, {}, {}, 1},
        {"cut to PGM sends the picture-in-picture stop before it refuses", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.ChoosePictureInPicture();
             t.Strip(3).empty = true;
             t.Strip(3).type = 0;
         },
         [](ZVCorvanta& w) { w.CutPGM(2); }, 1, 2, initialPgm, "2", {}, {kStop}, {}, {kNoPGM + "|Ok"}, 0},
        {"cut to PVW a free channel", 1, 2, nothing, [](ZVCorvanta& w) { ClickPvw(w, 3); }, 1, 3, "1,3,5", "3",
         {"2:guest-", "3:guest+"}, {}, {}, {}, 1},
        {"cut to PVW the programme channel does nothing", 1, 2, [](ProgrammeSwitchingTest& t) { t.ChoosePictureInPicture(); },
         [](ZVCorvanta& w) { w.CutPVM(0); }, 1, 2, initialPgm, "2", {}, {}, {}, {}, 0},
        {"cut to PVW the preview channel sends the stop and the guest notice", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.ChoosePictureInPicture(); }, [](ZVCorvanta& w) { w.CutPVM(1); }, 1, 2,
         initialPgm, "2", {"2:guest-"}, {kStop}, {}, {}, 1},
        {"cut to PVW an empty capture channel is refused without a stop", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.ChoosePictureInPicture();
             t.Strip(4).empty = true;
             t.Strip(4).type = 5;
         },
         [](ZVCorvanta& w) { w.CutPVM(3); }, 1, 2, initialPgm, "2", {}, {}, {}, {kNoPVW + "|Yes"}, 0},
        {"cut to PVW an empty file channel is not reloaded", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.Strip(3).empty = true; }, [](ZVCorvanta& w) { w.CutPVM(2); }, 1, 3,
         "1,3,5", "3", {"2:guest-", "3:guest+"}, {}, {}, {}, 1},
        {"take exchanges the buses", 1, 2, nothing, [](ZVCorvanta& w) { w.SlotPGMPVMReplace(); }, 2, 1, "1,2,5", "1",
         {"1:pause", "2:play", "1:guest+", "2:guest+", "1:guest+", "2:guest+"}, {}, {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"take of an empty file preview reloads it between the guest notices", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.Strip(2).empty = true; }, [](ZVCorvanta& w) { w.SlotPGMPVMReplace(); }, 2,
         1, "1,2,5", "1", {"1:pause", "2:play", "1:guest+", "2:guest+", "2:reload", "1:guest+", "2:guest+"}, {},
         {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"take refuses a preview channel without any source", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.Strip(2).empty = true;
             t.Strip(2).type = -1;
         },
         [](ZVCorvanta& w) { w.SlotPGMPVMReplace(); }, 1, 2, initialPgm, "2", {}, {}, {}, {kNoPVW + "|Yes"}, 0},
        {"take goes on with an empty capture preview", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.Strip(2).empty = true;
             t.Strip(2).type = 5;
         },
         [](ZVCorvanta& w) { w.SlotPGMPVMReplace(); }, 2, 1, "1,2,5", "1",
         {"1:pause", "1:guest+", "2:guest+", "1:guest+", "2:guest+"}, {}, {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"hard take exchanges the buses", 1, 2, nothing, [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); }, 2, 1,
         "1,2,5", "1", {"1:pause", "2:play", "1:guest+", "2:guest+"}, {}, {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"hard take with the picture-in-picture chosen takes it down", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.ChoosePictureInPicture(); }, [](ZVCorvanta& w) { w.SlotNotifyHardReaplace(); },
         2, 1, "1,2,5", "1", {"1:pause", "2:play", "1:guest+", "2:guest+"}, {kStop}, {"mix0 +2 -1,2,3,4"}, {}, 1},
        {"hard take refuses an empty programme channel", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.Strip(1).empty = true;
             t.Strip(1).type = 5;
         },
         [](ZVCorvanta& w) { w.SlotNotifyHardReaplace(); }, 1, 2, initialPgm, "2", {}, {}, {}, {kNoPGM + "|Ok"}, 0},
        {"hard take refuses an empty preview channel", 1, 2,
         [](ProgrammeSwitchingTest& t) {
             t.Strip(2).empty = true;
             t.Strip(2).type = 0;
         },
         [](ZVCorvanta& w) { w.SlotNotifyHardReaplace(); }, 1, 2, initialPgm, "2", {}, {}, {}, {kNoPVW + "|Ok"}, 0},
        {"hard take without a preview channel is refused as an empty preview", 1, 0, nothing,
         [](ZVCorvanta& w) { w.SlotNotifyHardReaplace(); }, 1, -1, "1,5", "", {}, {}, {}, {kNoPVW + "|Ok"}, 0},
        {"auto cut without any bus channel is refused as an empty programme", 0, 0, nothing,
         [](ZVCorvanta& w) { w.ui.PVMpushButton->click(); }, -1, -1, "5", "", {}, {}, {}, {kNoPGM + "|Ok"}, 0},
        {"soft take follows the buses the mixer exchanged", 1, 2,
         [](ProgrammeSwitchingTest&) {
             main_configuration()->m_iPGMIndex = 2;
             main_configuration()->m_iPVMIndex = 1;
         },
         [](ZVCorvanta& w) { w.SlotSoftPGMPVMReplace(); }, 2, 1, initialPgm, "2",
         {"2:play", "2:guest+", "1:pause", "1:guest+"}, {}, {}, {}, 1},
        {"a strip's own programme cut: the old programme channel pauses", 1, 2, nothing,
         [](ZVCorvanta& w) {
             CutControlEvents::HardCut cut;
             cut.nBusIndex = 0;
             cut.strBusName = "PGM";
             cut.nChannel = 3;
             cut.nPrePgmChannel = 1;
             cut.nPrePvmChannel = 2;
             emit EventManager::instance()->inputSetHardCut(cut);
         },
         1, 2, initialPgm, "2", {"1:guest-", "1:pause"}, {}, {}, {}, 1},
        {"a strip's own preview cut: the old preview channel's guest leaves", 1, 2,
         [](ProgrammeSwitchingTest& t) { t.ChoosePictureInPicture(); },
         [](ZVCorvanta& w) {
             CutControlEvents::HardCut cut;
             cut.nBusIndex = 5;
             cut.nChannel = 4;
             cut.nPrePgmChannel = 1;
             cut.nPrePvmChannel = 2;
             w.SlotPGMPVMChange(cut);
         },
         1, 2, initialPgm, "2", {"2:guest-"}, {kStop}, {}, {}, 1},
        {"the declared hard-cut slot pauses the new file channel", 1, 2, nothing,
         [](ZVCorvanta& w) {
             CutControlEvents::HardCut cut;
             cut.nChannel = 3;
             w.slotsSetHardCut(cut);
         },
         1, 2, initialPgm, "2", {"3:pause"}, {}, {}, {}, 0},
        // The layout panel marks the layout on the programme, then tells.
        {"picture-in-picture on air links the layout bus's player beside the programme player", 1, 2, nothing,
         [](ZVCorvanta& w) {
             main_configuration()->m_pipOnProgramme = true;
             emit EventManager::instance()->NotifyPIPPublish(true);
         },
         1, 2, "1,2,5,10", "2", {}, {}, {}, {}, 0},
        {"picture-in-picture off air takes the layout bus's player off", 1, 2, nothing,
         [](ZVCorvanta& w) {
             main_configuration()->m_pipOnProgramme = true;
             w.SlotPIPPublish(true);
             main_configuration()->m_pipOnProgramme = false;
             w.SlotPIPPublish(false);
         },
         1, 2, initialPgm, "2", {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCorvanta& w = Start(c.programme, c.preview);
        c.arrange(*this);
        BusRecorder bus;
        m_log.clear();
        zvtest::MessageBoxAnswerer answers;
        c.act(w);
        QStringList boxes;
        for (int i = 0; i < answers.Texts().size(); ++i)
            boxes << answers.Texts()[i] + "|" + answers.Buttons()[i];
        EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), c.newProgramme);
        EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), c.newPreview);
        EXPECT_EQ(FeedersOf("PGM-0"), c.programmeFeeders);
        EXPECT_EQ(FeedersOf("PVM-5"), c.previewFeeders);
        EXPECT_EQ(m_log, c.stripCalls);
        EXPECT_EQ(bus.cuts, c.cuts);
        EXPECT_EQ(bus.mixes, c.mixes);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(bus.statusUpdates, c.statusUpdates);
        // Button marks follow the switch unless only a strip's own cut changed them.
        if (c.name != std::string("a strip's own programme cut: the old programme channel pauses"))
            EXPECT_EQ(ActivePgmButton(), std::max(0, c.newProgramme));
        else
            EXPECT_EQ(ActivePgmButton(), 3);
    }
}

TEST_F(ProgrammeSwitchingTest, AutoCutSendsTheChosenTransitionAndTheEffectKeysTheirFixedOnes)
{
    ZVCorvanta& w = Start(1, 2);
    BusRecorder bus;
    zvtest::MessageBoxAnswerer answers;
    ZvMainConfiguration* cfg = main_configuration();

    // The auto button with each effect group; 7 (nothing chosen) is a 2 s erase from variant 1.
    struct Group {
        int group, index;
        QString text;
        QStringList cuts;
    };
    const std::vector<Group> groups = {
        {7, 0, "2", {kErase2s}},
        {1, 5, "2", {"tbar=0/0 d=2000 type=1/5 pip=0,0,0 on=0"}},
        {2, 3, "0.5", {"tbar=0/0 d=500 type=2/3 pip=0,0,0 on=0"}},
        {3, 7, "2.0005", {"tbar=0/0 d=2000 type=3/7 pip=0,0,0 on=0"}}, // parts of a millisecond are cut off
        {4, 1, "10", {"tbar=0/0 d=10000 type=4/1 pip=0,0,0 on=0"}},
        {5, 0, "2", {}},
        {-1, 0, "2", {}},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.group);
        bus.Clear();
        cfg->m_effectType = g.group;
        cfg->m_effectIndex = g.index;
        w.ui.m_lineAutoCutTime->setText(g.text);
        w.ui.PVMpushButton->click();
        EXPECT_EQ(bus.cuts, g.cuts);
        EXPECT_EQ(cfg->m_iPGMIndex.load(), 1); // the mixer exchanges the buses at the end, not the window
        EXPECT_EQ(cfg->m_iPVMIndex.load(), 2);
    }

    // A time of no milliseconds (0 s, or text that is no number) cuts at once: the buses
    // exchange and no transition is armed, as one without an end would hold off the T-bar.
    // Four cuts leave the buses as they were.
    for (const char* text : {"0", "0.", "abc", ""}) {
        SCOPED_TRACE(text);
        bus.Clear();
        cfg->m_effectType = 4;
        cfg->m_effectIndex = 0;
        const int programme = cfg->m_iPGMIndex.load();
        const int preview = cfg->m_iPVMIndex.load();
        w.ui.m_lineAutoCutTime->setText(QString::fromUtf8(text));
        w.ui.PVMpushButton->click();
        EXPECT_TRUE(bus.cuts.isEmpty());
        EXPECT_EQ(cfg->m_iPGMIndex.load(), preview);
        EXPECT_EQ(cfg->m_iPVMIndex.load(), programme);
    }
    ASSERT_EQ(cfg->m_iPGMIndex.load(), 1);

    // Picture-in-picture: each press shows or hides the small picture.
    bus.Clear();
    w.ui.m_lineAutoCutTime->setText("2");
    cfg->m_effectType = 0;
    cfg->m_effectIndex = 3;
    cfg->m_pipX = 0.5f;
    w.onClickAutoCutButton();
    w.onClickAutoCutButton();
    EXPECT_EQ(bus.cuts, (QStringList{"tbar=0/0 d=1 type=0/3 pip=0.5,0,0 on=1", "tbar=0/0 d=1 type=0/3 pip=0.5,0,0 on=0"}));

    // The twelve effect keys, in order; the picture-in-picture entries toggle on and off. The
    // effect chosen in the panel stays.
    bus.Clear();
    cfg->m_effectType = 7;
    cfg->m_pipX = 0.0f;
    for (int i = 0; i <= 13; ++i)
        w.slotSelectEffect(i);
    const QStringList keys = {
        "tbar=0/0 d=1 type=0/2 pip=0,0,0 on=1",   "tbar=0/0 d=2000 type=3/1 pip=0,0,0 on=0",
        "tbar=0/0 d=2000 type=4/0 pip=0,0,0 on=0", "tbar=0/0 d=1 type=0/0 pip=0,0,0 on=1",
        "tbar=0/0 d=2000 type=3/0 pip=0,0,0 on=0", "tbar=0/0 d=2000 type=4/1 pip=0,0,0 on=0",
        "tbar=0/0 d=1 type=0/3 pip=0,0,0 on=1",   "tbar=0/0 d=2000 type=2/0 pip=0,0,0 on=0",
        "tbar=0/0 d=2000 type=1/0 pip=0,0,0 on=0", "tbar=0/0 d=1 type=0/1 pip=0,0,0 on=1",
        "tbar=0/0 d=2000 type=2/1 pip=0,0,0 on=0", "tbar=0/0 d=2000 type=1/1 pip=0,0,0 on=0",
    };
    EXPECT_EQ(bus.cuts, keys);
    EXPECT_EQ(cfg->m_effectType.load(), 7);
    EXPECT_TRUE(answers.Texts().isEmpty());

    // Refusals and preparation of the preview channel.
    bus.Clear();
    m_log.clear();
    Strip(2).empty = true; // an empty file channel is reloaded and played
    Strip(2).paused = true;
    w.AutoCut(7, 0);
    EXPECT_EQ(m_log, (QStringList{"2:reload", "2:play"}));
    EXPECT_EQ(bus.cuts, QStringList{kErase2s});
    bus.Clear();
    Strip(1).empty = true;
    Strip(1).type = 3;
    w.AutoCut(7, 0);
    Strip(1).empty = false;
    Strip(2).type = 5;
    w.AutoCut(7, 0);
    EXPECT_TRUE(bus.cuts.isEmpty());
    EXPECT_EQ(answers.Texts(), (QStringList{kNoPGM, kNoPVW}));
    EXPECT_EQ(answers.Buttons(), (QStringList{"Ok", "Ok"}));
    main_configuration()->m_iPVMIndex = 0;
    w.AutoCut(7, 0);
    EXPECT_TRUE(bus.cuts.isEmpty());
}

TEST_F(ProgrammeSwitchingTest, TheTBarAlternatesStrokesAndWakesTheChannelsAtEachNewStroke)
{
    ZVCorvanta& w = Start(1, 2);
    BusRecorder bus;
    zvtest::MessageBoxAnswerer answers;
    QSlider* bar = w.ui.switchVerticalSlider;
    ASSERT_EQ(bar->minimum(), 1);
    ASSERT_EQ(bar->maximum(), 100);
    ASSERT_EQ(bar->value(), 1);

    auto move = [&](int value) {
        Strip(1).paused = true; // a new stroke plays the paused file channel again
        m_log.clear();
        bus.Clear();
        bar->setValue(value);
        return m_log;
    };
    // Forward stroke: only its first movement wakes the channels.
    EXPECT_EQ(move(30), QStringList{"1:play"});
    EXPECT_EQ(move(100), QStringList{});
    EXPECT_EQ(bus.cuts, QStringList{"tbar=100/1 d=2000 type=3/1 pip=0,0,0 on=0"});
    // Reaching 100 armed the backward stroke.
    EXPECT_EQ(move(60), QStringList{"1:play"});
    EXPECT_EQ(bus.cuts, QStringList{"tbar=60/1 d=2000 type=3/1 pip=0,0,0 on=0"});
    EXPECT_EQ(move(100), QStringList{}); // 100 on a backward stroke arms nothing
    EXPECT_EQ(move(1), QStringList{});
    // 1 ended the backward stroke.
    EXPECT_EQ(move(40), QStringList{"1:play"});

    // The control keyboard's T-bar moves the slider, clamped.
    bus.Clear();
    main_configuration()->m_effectType = 4;
    main_configuration()->m_effectIndex = 1;
    w.slotTBarChange(150);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(bus.cuts, QStringList{"tbar=100/1 d=2000 type=4/1 pip=0,0,0 on=0"});

    // Picture-in-picture chosen: the T-bar sends nothing.
    bus.Clear();
    main_configuration()->m_effectType = 0;
    bar->setValue(50);
    EXPECT_TRUE(bus.cuts.isEmpty());

    // An empty capture channel on the programme refuses every movement.
    main_configuration()->m_effectType = 7;
    Strip(1).empty = true;
    Strip(1).type = 5;
    bar->setValue(20);
    EXPECT_TRUE(bus.cuts.isEmpty());
    EXPECT_EQ(answers.Texts(), QStringList{kNoPGM});
}

// What the programme mixer stamps the pictures it sends: the programme's own time line.
class StampTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame)
            m_last.store(frame->m_uiTimestamp);
        m_any.store(true);
        return 0;
    }
    // The mixer has sent a picture stamped `ms` after `from` or later.
    bool Passed(uint32_t from, int32_t ms) const { return m_any.load() && int32_t(m_last.load() - from) >= ms; }

private:
    std::atomic<uint32_t> m_last{0};
    std::atomic<bool> m_any{false};
};

// A cut or take while the programme mixer runs a transition ends it there: the mixer keeps none
// running (it would switch the buses back at its end), and the T-bar's next movement starts a new
// stroke, waking the channels now on the buses. The buses are read once the programme's time has
// passed the end the automatic transition would have had.
TEST_F(ProgrammeSwitchingTest, ACutDuringATransitionLeavesNoneRunningAndTheTBarStartsAFreshStroke)
{
    constexpr int kAutoMs = 400;
    const auto autoCut = [](ZVCorvanta& w) {
        w.ui.m_lineAutoCutTime->setText(QString::number(kAutoMs / 1000.0));
        w.ui.PVMpushButton->click();
    };
    const auto tBarHalfWay = [](ZVCorvanta& w) { w.ui.switchVerticalSlider->setValue(50); };
    struct Row {
        const char* name;
        std::function<void(ZVCorvanta&)> start, cut;
        int programme, preview;
    };
    const std::vector<Row> rows = {
        {"自动, then 硬切", autoCut, [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); }, 2, 1},
        {"自动, then the preview channel's PGM button", autoCut, [](ZVCorvanta& w) { ClickPgm(w, 2); }, 2, 1},
        {"自动, then a third channel's PGM button", autoCut, [](ZVCorvanta& w) { ClickPgm(w, 3); }, 3, 2},
        {"自动, then a strip's own programme cut", autoCut,
         [](ZVCorvanta&) {
             // As the strip does: it tells, then re-links and sets the programme bus itself.
             CutControlEvents::HardCut cut;
             cut.nBusIndex = 0;
             cut.strBusName = "PGM";
             cut.nChannel = 3;
             cut.nPrePgmChannel = 1;
             emit EventManager::instance()->inputSetHardCut(cut);
             ZvTotalFilterMap::GetInstance()->RemoveFilterNext("player", 1, "PGM", 0);
             ZvTotalFilterMap::GetInstance()->AddFilterNext("player", 3, "PGM", 0);
             main_configuration()->m_iPGMIndex = 3;
         },
         3, 2},
        {"the T-bar half way, then 硬切", tBarHalfWay, [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); }, 2, 1},
        {"the T-bar half way, then the preview channel's PGM button", tBarHalfWay,
         [](ZVCorvanta& w) { ClickPgm(w, 2); }, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZVCorvanta& w = Start(1, 2);
        ZVPGMFilter* mixer = w.m_pPGMChannel->Mixer();
        StampTap stamps;
        mixer->AddNext(&stamps);
        int ends = 0;
        QObject context;
        QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &context, [&] { ++ends; });
        const uint32_t started = platform::timeGetTime();
        r.start(w);
        r.cut(w);
        const bool passed = zvtest::WaitFor([&] { return stamps.Passed(started, kAutoMs + 200); }, 20000);
        mixer->RemoveNext(&stamps);
        ASSERT_TRUE(passed) << "the programme's time did not pass the transition's end";
        EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), r.programme);
        EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), r.preview);
        EXPECT_EQ(ends, 0) << "the mixer ended a transition";
        EXPECT_FALSE(mixer->DropTransition()) << "a transition still runs";

        Strip(r.programme).paused = true;
        Strip(r.preview).paused = true;
        m_log.clear();
        w.ui.switchVerticalSlider->setValue(60);
        EXPECT_EQ(m_log, (QStringList{QString("%1:play").arg(r.programme), QString("%1:play").arg(r.preview)}));
    }

    // The end of a timed transition that took over a T-bar stroke ends the stroke as well.
    ZVCorvanta& w = Start(1, 2);
    w.ui.switchVerticalSlider->setValue(50);
    main_configuration()->m_iPGMIndex = 2; // what the mixer does at a transition's end
    main_configuration()->m_iPVMIndex = 1;
    emit EventManager::instance()->InputAutoCutEnd();
    Strip(1).paused = true;
    m_log.clear();
    w.ui.switchVerticalSlider->setValue(60);
    EXPECT_EQ(m_log, QStringList{"1:play"});
}

// After 硬切, or once 自动 has ended, the T-bar's handle stands at an end, the one the programme
// mixer takes the lever to rest at: a stroke part way counts as made, one at rest stays. A full
// stroke from there takes, and so does the one back. A movement that can drive nothing (the
// picture-in-picture chosen) leaves the handle at rest.
TEST_F(ProgrammeSwitchingTest, AfterACutOrAnAutomaticTransitionTheTBarRestsAtAnEndAndEveryFullStrokeTakes)
{
    ZvMainConfiguration* cfg = nullptr; // the window's, once started
    const auto bar = [](ZVCorvanta& w) { return w.ui.switchVerticalSlider; };
    const auto halfWay = [&](ZVCorvanta& w) {
        bar(w)->setValue(30);
        bar(w)->setValue(50);
    };
    const auto backPartWay = [&](ZVCorvanta& w) {
        bar(w)->setValue(50);
        bar(w)->setValue(100);
        ASSERT_TRUE(zvtest::WaitFor([&] { return cfg->m_iPGMIndex.load() == 2; }, 10000)) << "the stroke took";
        bar(w)->setValue(60);
    };
    const auto atRest = [](ZVCorvanta&) {};
    const auto hardTake = [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); };
    const auto autoCut = [](ZVCorvanta& w) {
        w.ui.m_lineAutoCutTime->setText("0.4");
        w.ui.PVMpushButton->click();
    };
    const auto pictureInPictureChosen = [&](ZVCorvanta& w) {
        cfg->m_effectType = 0;
        bar(w)->setValue(60);
        bar(w)->setValue(100);
        cfg->m_effectType = 7;
    };
    struct Row {
        const char* name;
        std::function<void(ZVCorvanta&)> before, act;
        int programme; // once the mixer has ended an automatic transition
        int handle;
    };
    const std::vector<Row> rows = {
        {"the handle half way, then 硬切", halfWay, hardTake, 2, 100},
        {"the handle half way, then 自动", halfWay, autoCut, 2, 100},
        {"the handle part way back down, then 硬切", backPartWay, hardTake, 1, 1},
        {"the handle part way back down, then 自动", backPartWay, autoCut, 1, 1},
        {"the handle at rest, then 硬切", atRest, hardTake, 2, 1},
        {"the handle at rest, then 自动", atRest, autoCut, 2, 1},
        {"the handle moved with the picture-in-picture chosen", atRest, pictureInPictureChosen, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZVCorvanta& w = Start(1, 2);
        cfg = main_configuration();
        ZVPGMFilter* mixer = w.m_pPGMChannel->Mixer();
        r.before(w);
        r.act(w);
        ASSERT_TRUE(zvtest::WaitFor(
            [&] { return cfg->m_iPGMIndex.load() == r.programme && bar(w)->value() == r.handle; }, 10000))
            << "programme " << cfg->m_iPGMIndex.load() << ", handle at " << bar(w)->value();
        EXPECT_EQ(mixer->RestLever(), r.handle) << "the mixer's lever stands where the handle is";

        // Full strokes from there, and back: each takes.
        for (int stroke = 0; stroke < 2; ++stroke) {
            const int from = bar(w)->value();
            const int preview = cfg->m_iPVMIndex.load();
            const std::vector<int> positions =
                from == 1 ? std::vector<int>{25, 50, 75, 100} : std::vector<int>{75, 50, 25, 1};
            for (int position : positions)
                bar(w)->setValue(position);
            EXPECT_TRUE(zvtest::WaitFor([&] { return cfg->m_iPGMIndex.load() == preview; }, 10000))
                << "stroke " << stroke << " from " << from << " took nothing";
        }
    }
}

// A new project rebuilds the programme mixer, whose lever stands at its start: the handle goes
// there too, or the next stroke down from the top would run forward in the mixer and take nothing.
TEST_F(ProgrammeSwitchingTest, ANewProjectPutsTheTBarHandleWhereTheNewMixersLeverStands)
{
    ZVCorvanta& w = Start(1, 2);
    for (int position : {50, 100})
        w.ui.switchVerticalSlider->setValue(position);
    ASSERT_TRUE(zvtest::WaitFor([] { return main_configuration()->m_iPGMIndex.load() == 2; }, 10000));
    ASSERT_EQ(w.ui.switchVerticalSlider->value(), 100);
    zvtest::MessageBoxAnswerer answers({}, "No"); // no save of the old project
    w.CreateProjectFromMenu(m_program.FilePath("next.xml"), 320, 180, 25);
    EXPECT_EQ(w.ui.switchVerticalSlider->value(), 1);
    EXPECT_EQ(w.m_pPGMChannel->Mixer()->RestLever(), 1);
}

// A new or opened project rebuilds the buses: the channel players must then feed them as the
// switching state names the new project's channels, whatever was switched before.
TEST_F(ProgrammeSwitchingTest, AfterANewOrOpenedProjectTheBusesAreFedAsTheSwitchingStateNames)
{
    struct Row {
        const char* name;
        int programme, preview; // the roles of the project opened; 0: a new project
        QString programmeFeeders, previewFeeders;
    };
    const std::vector<Row> rows = {
        {"新建", 0, 0, "5", ""},
        {"a project with PGM 3 and PVW 4 opened", 3, 4, "3,4,5", "4"},
        {"a project with PGM 2 and no PVW opened", 2, 0, "2,5", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ZVCorvanta& w = Start(1, 2);
        ClickPgm(w, 3);
        ClickPvw(w, 4);
        ASSERT_EQ(FeedersOf("PGM-0"), "3,4,5");
        zvtest::MessageBoxAnswerer answers({}, "No"); // no save of the old project
        if (r.programme == 0) {
            w.CreateProjectFromMenu(m_program.FilePath("next.xml"), 320, 180, 25);
        } else {
            ZvProjectData data;
            data.InitNewProject(4, 2, 320, 180, 25);
            for (int i = 0; i < 4; ++i)
                data.GetChannels()[i].SetRole(i + 1 == r.programme ? "PGM" : i + 1 == r.preview ? "PVM" : "");
            ASSERT_TRUE(data.SaveProject(m_program.FilePath("roles.xml")));
            w.OpenProjectFromMenu(m_program.FilePath("roles.xml"));
        }
        EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), r.programme == 0 ? -1 : r.programme);
        EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), r.preview == 0 ? -1 : r.preview);
        EXPECT_EQ(FeedersOf("PGM-0"), r.programmeFeeders);
        EXPECT_EQ(FeedersOf("PVM-5"), r.previewFeeders);
    }
}

TEST_F(ProgrammeSwitchingTest, BlackScreenTimeTextAndChannelNames)
{
    ZVCorvanta& w = Start(1, 2);
    w.ui.FTBpushButton->click();
    EXPECT_TRUE(w.ui.FTBpushButton->isChecked());
    EXPECT_TRUE(w.m_pPGMChannel->IsBlackScreen());
    EXPECT_TRUE(w.m_pPGMChannel->Mixer()->IsBlackScreen());
    w.ui.FTBpushButton->click();
    EXPECT_FALSE(w.m_pPGMChannel->IsBlackScreen());
    EXPECT_FALSE(w.m_pPGMChannel->Mixer()->IsBlackScreen());

    const std::vector<std::pair<QString, QString>> times = {
        {"2.50", "2.5"}, {"abc", "0"}, {"10", "10"}, {"0.1", "0.1"}, {"", "0"}, {"1.23456789", "1.23457"}};
    for (const auto& [typed, shown] : times) {
        w.ui.m_lineAutoCutTime->setText(typed);
        w.SlotCutTimeInptFinished();
        EXPECT_EQ(w.ui.m_lineAutoCutTime->text(), shown) << typed.toStdString();
    }

    const std::vector<std::pair<QString, int>> names = {{"通道1", 1},  {"通道4", 4},   {"通道12", 12}, {"通道13", -1},
                                                        {"通道0", -1}, {"通道01", -1}, {"", -1},       {"通道", -1},
                                                        {"x通道2", -1}};
    for (const auto& [name, index] : names)
        EXPECT_EQ(ZVCorvanta::ChannelIndexFromName(name), index) << name.toStdString();
}

TEST_F(ProgrammeSwitchingTest, ClosingTheChannelsClosesEveryStripAndResetsTheSwitcher)
{
    ZVCorvanta& w = Start(1, 2);
    w.SlotPIPPublish(true);
    m_log.clear();
    zvtest::MessageBoxAnswerer answers({}, "No"); // no save of the old project
    // A new project closes the channels before the production is rebuilt.
    w.CreateProjectFromMenu(m_program.FilePath("next.xml"), 320, 180, 25);
    EXPECT_EQ(m_log.mid(0, 4), (QStringList{"1:close", "2:close", "3:close", "4:close"}));
    EXPECT_EQ(main_configuration()->m_effectType.load(), 7);
    EXPECT_FALSE(FeedersOf("PGM-0").contains("10"));
}

} // namespace
} // namespace zvswitch
