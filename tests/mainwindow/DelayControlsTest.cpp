// Delayed live and the emergency cut from the main window: the parameter labels, the refusals,
// the output filters moving between the programme player and the delay's output, the safe
// channel linked to and unlinked from the real delay filter, the button states and the blinking
// safe-channel button.
#include "tests/mainwindow/SwitchingFixture.h"

#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZVInputFilter.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVDelayFilter.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"
#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zvswitch {
namespace {

// (kind, stamp) of a frame: what the delay's copies and stand-ins keep of the programme's frames.
using FrameMark = std::pair<int, uint32_t>;

// What a filter was handed, in order, and one delivery it can hold inside it once armed.
class HandedLog {
public:
    void Add(const ZvFrameHolder& frame)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_marks.emplace_back(frame->m_iMediaType, frame->m_uiTimestamp);
        m_changed.notify_all();
        if (!m_armed)
            return;
        m_armed = false;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_letGo; });
        m_held = false;
    }
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_letGo = false;
    }
    bool WaitUntilHeld() { return WaitUntil([&] { return m_held; }); }
    // Until `count` more frames than now have come.
    bool WaitForMore(size_t count)
    {
        size_t target = Marks().size() + count;
        return WaitUntil([&] { return m_marks.size() >= target; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }
    std::vector<FrameMark> Marks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_marks;
    }

private:
    template <class Done>
    bool WaitUntil(Done done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), done);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FrameMark> m_marks;
    bool m_armed = false;
    bool m_held = false;
    bool m_letGo = false;
};

// A filter on the programme bus player's list that notes every frame and can hold one.
class ProgrammeTap : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame)
            log.Add(frame);
        return 0;
    }
    HandedLog log;
};

// The sound-card output as the window keeps it, noting what it is handed; a frame of channel
// kMarker (handed in by the test, not the programme) is held inside it until let go.
class NotingSoundCard : public ZvAuidoRendererCategoryFilter {
public:
    static constexpr int64_t kMarker = 77;
    NotingSoundCard() : ZvAuidoRendererCategoryFilter(QString()) {}
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame)
            return 0;
        if (frame->m_llChannel == kMarker) {
            marker.Add(frame);
            return 0;
        }
        log.Add(frame);
        return 0;
    }
    HandedLog log;
    HandedLog marker;
};

class DelayControlsTest : public SwitchingWindow
{
protected:
    // Two encoders and the sound-card output, linked behind the programme player as the output
    // controls link them and kept where the window keeps them: the recording of line 1, the push
    // of line 2 and the sound card (which the window owns).
    void StartOutputs(ZVCorvanta& w)
    {
        for (int i = 0; i < 2; ++i) {
            ZvEncoderCreateParam param;
            m_encoders[i] = std::make_unique<CZvEncoderInterface>(param);
            m_encoders[i]->SetName(i == 0 ? "encode-rec" : "encode-live", 1);
            ZvTotalFilterMap::GetInstance()->AddFilterNext("player", 0, m_encoders[i]->GetFilter());
        }
        w.m_outputs.lines[0].mp4Encoder = m_encoders[0].get();
        w.m_outputs.lines[1].pushEncoder = m_encoders[1].get();
        w.m_outputs.soundCard = new ZvAuidoRendererCategoryFilter(QString());
        w.m_outputs.soundCard->SetName("SoundPlay", 1);
        ZvTotalFilterMap::GetInstance()->AddFilterNext("player", 0, w.m_outputs.soundCard);
    }
    void TearDown() override
    {
        if (m_window) {
            for (auto& e : m_encoders)
                if (e)
                    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(e->GetFilter());
            // The encoders are the test's, not the registry's.
            m_window->m_outputs.lines[0].mp4Encoder = nullptr;
            m_window->m_outputs.lines[1].pushEncoder = nullptr;
        }
        SwitchingWindow::TearDown();
        for (auto& e : m_encoders)
            e.reset();
    }
    static void Parameters(ZVCorvanta& w, DelaySaveType type, double ms, const QString& folder)
    {
        w.delayTypeAndTimeSlot(type, ms, folder);
    }

    std::unique_ptr<CZvEncoderInterface> m_encoders[2];
};

TEST_F(DelayControlsTest, ParametersShowAsTypeAndSeconds)
{
    ZVCorvanta& w = Start(1, 2);
    Parameters(w, kDelaySaveMemory, 5000, "");
    EXPECT_EQ(w.ui.delayTypeLabel->text(), "内存延时");
    EXPECT_EQ(w.ui.delayTimeLabel->text(), "5s");
    Parameters(w, kDelaySaveDisk, 2500, "/tmp");
    EXPECT_EQ(w.ui.delayTypeLabel->text(), "硬盘延时");
    EXPECT_EQ(w.ui.delayTimeLabel->text(), "2.5s");
    Parameters(w, kDelaySaveMemory, 1234.9, "");
    EXPECT_EQ(w.ui.delayTimeLabel->text(), "1.2349s");
    Parameters(w, DelaySaveType(5), 9000, "");
    EXPECT_EQ(w.ui.delayTypeLabel->text(), "内存延时"); // other types leave the labels
    EXPECT_EQ(w.ui.delayTimeLabel->text(), "1.2349s");
}

TEST_F(DelayControlsTest, DelayConfirmedOnTheSettingsPageIsTheDelayThatRuns)
{
    ZVCorvanta& w = Start(1, 2);
    for (const char* seconds : {"3", "7"}) {
        SCOPED_TRACE(seconds);
        w.ui.outputDelaySetPushButton->click();
        ZVSystemConfigDlg* hub = w.m_pSystemConfigDlg;
        ASSERT_NE(hub, nullptr);
        EXPECT_TRUE(hub->isVisible());
        EXPECT_TRUE(hub->delayLivePushButton->isChecked());
        ZVDelayLiveDlg* page = hub->DelayLivePage();
        ASSERT_EQ(hub->stackedWidget->currentWidget(), page);
        page->memoryCheckBox->click();
        page->memoryDelayTimeLineEdit->setText(seconds);
        page->delayLiveTabConfirmPushButton->click();
        EXPECT_FALSE(hub->isVisible());
        EXPECT_EQ(w.ui.delayTimeLabel->text(), QString(seconds) + "s");

        w.ui.m_pDelayButton->click();
        ASSERT_NE(w.m_pDelayChannel->DelayFilter(), nullptr);
        EXPECT_EQ(w.m_pDelayChannel->DelayFilter()->DelayMs(), QString(seconds).toInt() * 1000);
        w.ui.m_pDelayButton->click();
        EXPECT_EQ(w.m_pDelayChannel->DelayFilter(), nullptr);
    }
}

// The delay a project keeps is the one shown and started, at start, after every project opened
// and after "新建" (a new project's own delay), without a visit to its page; one its page could
// not have confirmed is not taken.
TEST_F(DelayControlsTest, TheProjectsDelayIsTakenAtStartAndAfterEveryOpenOrNew)
{
    struct Case {
        const char* what;
        int type;
        int ms;
        bool withFolder;
        QString typeText, timeText;  // the labels
        int runsMs;                  // the delay that runs; 0: refused
    } cases[] = {
        {"memory, 5 s", kDelaySaveMemory, 5000, false, "内存延时", "5s", 5000},
        {"disk, 8.5 s", kDelaySaveDisk, 8500, true, "硬盘延时", "8.5s", 8500},
        {"memory beyond its 60 s", kDelaySaveMemory, 120000, false, "无", "0s", 0},
        {"no time", kDelaySaveMemory, 0, false, "无", "0s", 0},
        {"no such type", 7, 5000, false, "无", "0s", 0},
    };
    auto project = [&](const Case& c) {
        ZvProjectData data;
        data.InitNewProject(4, 2, 320, 180, 25);
        data.GetChannels()[0].SetRole("PGM");
        data.GetChannels()[1].SetRole("PVM");
        ZvDelayConfig delay;
        delay.SetDelayType(c.type);
        delay.SetDelayTime(c.ms);
        delay.SetPath(c.withFolder ? m_program.FilePath("delay") : QString());
        data.SetDelay(delay);
        return data;
    };
    auto check = [&](ZVCorvanta& w, const Case& c) {
        EXPECT_EQ(w.ui.delayTypeLabel->text(), c.typeText);
        EXPECT_EQ(w.ui.delayTimeLabel->text(), c.timeText);
        zvtest::MessageBoxAnswerer answers;
        w.ui.m_pDelayButton->click();
        if (c.runsMs == 0) {
            EXPECT_EQ(answers.Texts(), QStringList{"请先设置延迟参数"});
            EXPECT_FALSE(w.ui.m_pDelayButton->isChecked());
            return;
        }
        EXPECT_TRUE(answers.Texts().isEmpty());
        ASSERT_NE(w.m_pDelayChannel->DelayFilter(), nullptr);
        EXPECT_EQ(w.m_pDelayChannel->DelayFilter()->DelayMs(), c.runsMs);
        w.ui.m_pDelayButton->click();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("at start");
            OpenWindow(project(c), QStringLiteral("delay.xml"), 320, 180, 25);
            check(*m_window, c);
        }
        {
            SCOPED_TRACE("after an open");
            // The window starts on another delay, then opens the project.
            Case other = cases[c.runsMs == 5000 ? 1 : 0];
            OpenWindow(project(other), QStringLiteral("other.xml"), 320, 180, 25);
            ASSERT_TRUE(project(c).SaveProject(m_program.FilePath("delay.xml")));
            {
                zvtest::MessageBoxAnswerer answers({"No"});  // not saving the other project
                m_window->OpenProjectFromMenu(m_program.FilePath("delay.xml"));
            }
            check(*m_window, c);
        }
        {
            SCOPED_TRACE("after a new project");
            // The window starts on the project, then makes a new one, whose delay is 10 s in memory.
            OpenWindow(project(c), QStringLiteral("delay.xml"), 320, 180, 25);
            {
                zvtest::MessageBoxAnswerer answers({"No"});  // not saving the project
                m_window->CreateProjectFromMenu(m_program.FilePath("new.xml"), 320, 180, 25);
            }
            check(*m_window, {"new", kDelaySaveMemory, 10000, false, "内存延时", "10s", 10000});
        }
    }
}

TEST_F(DelayControlsTest, DelayOnWithoutUsableParametersIsRefusedQuietly)
{
    struct Case {
        const char* name;
        int type;
        double ms;
        QString folder;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a project delay that cannot run", -1, 0, "", true},
        {"no time", kDelaySaveMemory, 0, "", true},
        {"negative time", kDelaySaveMemory, -5, "", true},
        {"disk without a folder", kDelaySaveDisk, 2000, "", true},
        {"memory needs no folder", kDelaySaveMemory, 2000, "", false},
        {"disk with a folder", kDelaySaveDisk, 2000, "<temp>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCorvanta& w = Start(1, 2);
        if (c.type != -1) {
            Parameters(w, DelaySaveType(c.type), c.ms, c.folder == "<temp>" ? m_program.FilePath("delay") : c.folder);
        } else {
            ZvProjectModel::Instance()->GetDelay().SetDelayTime(0);
            w.TakeProjectDelay();
            EXPECT_EQ(w.ui.delayTypeLabel->text(), "无");
        }
        QSignalSpy onOff(&w, &ZVCorvanta::signalDelayOnOff);
        zvtest::MessageBoxAnswerer answers;
        w.ui.m_pDelayButton->click();
        if (c.refused) {
            EXPECT_EQ(answers.Texts(), QStringList{"请先设置延迟参数"});
            EXPECT_EQ(answers.Buttons(), QStringList{"Ok"});
            EXPECT_FALSE(w.ui.m_pDelayButton->isChecked());
            EXPECT_EQ(onOff.count(), 0);
            EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
            EXPECT_FALSE(w.ui.m_pSafeChannelButton->isEnabled());
        } else {
            EXPECT_TRUE(answers.Texts().isEmpty());
            ASSERT_EQ(onOff.count(), 1);
            EXPECT_TRUE(onOff.at(0).at(0).toBool());
            EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
            EXPECT_TRUE(w.ui.m_pSafeChannelButton->isEnabled());
            w.ui.m_pDelayButton->click();
        }
    }
}

TEST_F(DelayControlsTest, DelayMovesTheOutputsAndTheEmergencyCutSendsTheSafeChannel)
{
    ZVCorvanta& w = Start(1, 2);
    StartOutputs(w);
    Parameters(w, kDelaySaveMemory, 3000, "");
    QSignalSpy onOff(&w, &ZVCorvanta::signalDelayOnOff);
    const QStringList outputs = {"SoundPlay-1", "encode-live-1", "encode-rec-1"};
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    auto without = [](QStringList list, const QStringList& gone) {
        for (const QString& g : gone)
            list.removeAll(g);
        return list;
    };
    const QStringList programmeNext = NextOf("player-0");
    ASSERT_TRUE(programmeNext.contains("encode-rec-1"));

    // Delay on: every output moves behind the delay's output, the programme feeds the delay.
    w.ui.m_pDelayButton->click();
    EXPECT_EQ(NextOf("player-0"), sorted(without(programmeNext, outputs) << "Delay-6"));
    EXPECT_EQ(NextOf("input-6"), sorted(QStringList{"player-6"} + outputs));
    EXPECT_EQ(NextOf("Delay-6"), QStringList{"input-6"});
    ASSERT_NE(w.m_pDelayChannel->DelayFilter(), nullptr);
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->isEnabled());
    EXPECT_FALSE(w.ui.m_bStopDelayButton->isEnabled());
    EXPECT_EQ(onOff.count(), 1);

    // Emergency cut to the programme channel is refused; the delay goes on.
    zvtest::MessageBoxAnswerer answers;
    w.ui.saftyChannelComboBox->setCurrentIndex(0);
    w.ui.m_pSafeChannelButton->click();
    EXPECT_EQ(answers.Texts(), QStringList{"安全通道不能和PGM通道相同，请重新选择"});
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->isChecked());
    EXPECT_FALSE(NextOf("player-1").contains("Delay-6"));
    EXPECT_TRUE(NextOf("player-0").contains("Delay-6"));

    // Emergency cut to channel 3 (paused): it plays, feeds the delay, and the button blinks.
    Strip(3).paused = true;
    m_log.clear();
    w.ui.saftyChannelComboBox->setCurrentIndex(2);
    w.ui.m_pSafeChannelButton->click();
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->isChecked());
    EXPECT_EQ(m_log, QStringList{"3:ensure"});
    EXPECT_TRUE(NextOf("player-3").contains("Delay-6"));
    EXPECT_TRUE(w.ui.m_bStopDelayButton->isEnabled());
    QMovie* movie = w.findChild<QMovie*>();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_GT(movie->frameCount(), 1);
    QSet<qint64> icons;
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            icons.insert(w.ui.m_pSafeChannelButton->icon().pixmap(30, 30).toImage().cacheKey());
            return movie->currentFrameNumber() == 0 && icons.size() > 2;
        },
        5000));
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->icon().isNull());

    // Restore: the safe channel leaves the delay, the delayed programme comes back.
    w.ui.m_bStopDelayButton->click();
    EXPECT_FALSE(NextOf("player-3").contains("Delay-6"));
    EXPECT_TRUE(NextOf("player-0").contains("Delay-6"));
    EXPECT_EQ(NextOf("Delay-6"), QStringList{"input-6"});
    EXPECT_FALSE(w.ui.m_bStopDelayButton->isEnabled());
    EXPECT_FALSE(w.ui.m_bStopDelayButton->isChecked());
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->isChecked());
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->isEnabled());
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->icon().isNull());
    EXPECT_NE(movie->state(), QMovie::Running);

    // A second emergency cut; the operator changes the safe channel meanwhile and switches the
    // delay off: no safe channel stays linked, both emergency buttons go grey, outputs return.
    w.ui.saftyChannelComboBox->setCurrentIndex(3);
    w.ui.m_pSafeChannelButton->click();
    EXPECT_TRUE(NextOf("player-4").contains("Delay-6"));
    w.ui.saftyChannelComboBox->setCurrentIndex(1);
    w.ui.m_pDelayButton->click();
    for (int i = 0; i <= 4; ++i)
        EXPECT_FALSE(NextOf(QStringLiteral("player-%1").arg(i)).contains("Delay-6")) << i;
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
    EXPECT_EQ(NextOf("player-0"), programmeNext);
    EXPECT_EQ(NextOf("input-6"), QStringList{"player-6"});
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->isEnabled());
    EXPECT_FALSE(w.ui.m_bStopDelayButton->isEnabled());
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->isChecked()); // the checked state stays as it was
    ASSERT_EQ(onOff.count(), 2);
    EXPECT_FALSE(onOff.at(1).at(0).toBool());
}

// The outputs move between the programme bus player and the delay's output as one step: whatever
// the frame on its way was doing as delayed live went on or off, the sound card is handed each of
// the programme's frames once and in order (the delay, still filling, stands in for each with
// its stamp). Linked to the new source before unlinked from the old one, it was handed twice the
// frame the old source had already handed it; unlinked first, it lost what passed while the
// unlink waited for a delivery still inside it.
enum class HeldAt { AfterTheSoundCard, BeforeTheSoundCard, NowhereButAMarkerInside };
struct DelaySwitchCase {
    const char* name;
    bool switchOn;
    HeldAt held;  // where the programme's frame is held as the switch comes
};

class DelaySwitchTest : public DelayControlsTest, public ::testing::WithParamInterface<DelaySwitchCase>
{
};

TEST_P(DelaySwitchTest, HandsTheSoundCardEachProgrammeFrameOnce)
{
    const DelaySwitchCase& c = GetParam();
    ZVCorvanta& w = Start(1, 2);
    auto* soundCard = new NotingSoundCard;
    soundCard->SetName("SoundPlay", 1);
    ProgrammeTap tap;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    // The tap stands where the frame is held: before the sound card (and the delay) or after
    // them; the delay is linked to the programme player as delayed live goes on.
    if (c.held == HeldAt::BeforeTheSoundCard)
        registry->AddFilterNext("player", 0, &tap);
    w.m_outputs.soundCard = soundCard;
    registry->AddFilterNext("player", 0, soundCard);
    if (c.held != HeldAt::BeforeTheSoundCard && c.switchOn)
        registry->AddFilterNext("player", 0, &tap);
    // A delay of a minute: it stands in for every programme frame throughout.
    Parameters(w, kDelaySaveMemory, 60000, "");
    if (!c.switchOn) {
        w.ui.m_pDelayButton->click();
        ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
        if (c.held != HeldAt::BeforeTheSoundCard)
            registry->AddFilterNext("player", 0, &tap);
    }
    ASSERT_TRUE(soundCard->log.WaitForMore(10)) << "the programme reached no sound card";

    std::thread markerSource;
    std::thread letMarkerGo;
    if (c.held == HeldAt::NowhereButAMarkerInside) {
        soundCard->marker.Arm();
        markerSource = std::thread([&] {
            ZvFrameHolder marker = CreateFrameHolder();
            marker->m_iMediaType = ZV_MEDIA_AUDIO;
            marker->m_llChannel = NotingSoundCard::kMarker;
            w.m_pDelayChannel->Input()->InputData(marker);
        });
        ASSERT_TRUE(soundCard->marker.WaitUntilHeld());
        // Once the sound card has left the delay's output (or joined the programme player), a
        // few programme frames pass while the marker is still inside it; then it goes.
        letMarkerGo = std::thread([&] {
            auto lists = [&](const char* name) {
                const auto next = registry->GetFilter(name)->GetNextSnapshot();
                return std::find(next->begin(), next->end(), soundCard) != next->end();
            };
            while (lists("input-6") && !lists("player-0"))
                QThread::msleep(1);
            tap.log.WaitForMore(5);
            soundCard->marker.LetGo();
        });
    } else {
        tap.log.Arm();
        ASSERT_TRUE(tap.log.WaitUntilHeld());
    }
    w.ui.m_pDelayButton->click();
    EXPECT_EQ(w.m_pDelayChannel->IsDelaying(), c.switchOn);
    if (c.held == HeldAt::NowhereButAMarkerInside) {
        letMarkerGo.join();
        markerSource.join();
    } else {
        tap.log.LetGo();
    }
    ASSERT_TRUE(soundCard->log.WaitForMore(10));

    // From the first frame the tap saw on, the sound card got what the programme player handed
    // on (the last frame may have reached the one and not yet the other).
    const std::vector<FrameMark> handed = soundCard->log.Marks();
    const std::vector<FrameMark> programme = tap.log.Marks();
    ASSERT_FALSE(programme.empty());
    const auto from = std::find(handed.begin(), handed.end(), programme.front());
    ASSERT_NE(from, handed.end()) << "the sound card missed the first frame the tap saw";
    const size_t common = std::min(programme.size(), size_t(handed.end() - from));
    EXPECT_GE(common, 20u);
    EXPECT_EQ(std::vector<FrameMark>(from, from + common),
              std::vector<FrameMark>(programme.begin(), programme.begin() + common));

    if (w.m_pDelayChannel->IsDelaying())
        w.ui.m_pDelayButton->click();
    registry->UnlinkFromAll(&tap);
}

// The outputs move between the programme bus player and the delay's output as one step: whatever
// the frame on its way was doing as delayed live went on or off, the sound card is handed each of
// the programme's frames once and in order (the delay, still filling, stands in for each with
// its stamp). Linked to the new source before unlinked from the old one, it was handed twice the
// frame the old source had already handed it; unlinked first, it lost what passed while the
// unlink waited for a delivery still inside it.
INSTANTIATE_TEST_SUITE_P(
    Interleavings, DelaySwitchTest,
    ::testing::Values(
        DelaySwitchCase{"OnAfterTheProgrammePlayerHandedTheSoundCardTheFrame", true, HeldAt::AfterTheSoundCard},
        DelaySwitchCase{"OnBeforeTheFrameReachedTheSoundCard", true, HeldAt::BeforeTheSoundCard},
        DelaySwitchCase{"OffAfterTheDelayHandedTheSoundCardItsStandIn", false, HeldAt::AfterTheSoundCard},
        DelaySwitchCase{"OffBeforeTheFrameReachedTheDelay", false, HeldAt::BeforeTheSoundCard},
        DelaySwitchCase{"OffWithAnotherThreadsSoundInsideTheSoundCard", false, HeldAt::NowhereButAMarkerInside}),
    [](const ::testing::TestParamInfo<DelaySwitchCase>& info) { return std::string(info.param.name); });

// The output-delay window: made hidden with the window, it holds the delay host's picture, shows
// itself when the delay goes on and from its button, and closing it leaves the delay running.
TEST_F(DelayControlsTest, DelayWindowHoldsTheDelayedPictureAndShowsWithTheDelay)
{
    ZVCorvanta& w = Start(1, 2);
    ZVOutputDelayDlg* dialog = w.m_pOutputDelayDlg;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &w);
    EXPECT_FALSE(dialog->isVisible());
    // The delay host draws on the window's surface, with a picture of the surface's size.
    ASSERT_NE(w.m_pDelayChannel, nullptr);
    EXPECT_EQ(w.m_pDelayChannel->parentWidget(), dialog->GetVideoWidget());
    ASSERT_NE(w.m_pDelayChannel->Player(), nullptr);
    ASSERT_NE(w.m_pDelayChannel->Player()->PreviewQueue(), nullptr);
    QD3DWidget* picture = w.m_pDelayChannel->Player()->PreviewQueue()->Widget();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parentWidget(), dialog->GetVideoWidget());
    EXPECT_EQ(picture->size(), QSize(600, 450));

    Parameters(w, kDelaySaveMemory, 3000, "");
    w.ui.m_pDelayButton->click();
    ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
    EXPECT_TRUE(dialog->isVisible());
    dialog->outputDelayDlgClosePushButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(w.m_pDelayChannel->IsDelaying());
    w.ui.outputDelayDlgOpenPushButton->click();
    EXPECT_TRUE(dialog->isVisible());
    emit EventManager::instance()->NotifyDealyChannel(3725);
    EXPECT_EQ(dialog->timeLabel->text(), QStringLiteral("01:02:05"));
    w.ui.m_pDelayButton->click();
    EXPECT_FALSE(w.m_pDelayChannel->IsDelaying());
}

// Switched off with its window open, the delay leaves the window black rather than frozen on the
// last delayed picture, as if the delayed output still stood there.
TEST_F(DelayControlsTest, DelayWindowGoesBlackWhenTheDelayIsSwitchedOff)
{
    ZVCorvanta& w = Start(1, 2);
    QD3DWidget* picture = w.m_pDelayChannel->Player()->PreviewQueue()->Widget();
    const auto centre = [&] {
        const QImage surface = picture->Surface();
        return qGray(surface.pixel(surface.width() / 2, surface.height() / 2));
    };
    Parameters(w, kDelaySaveMemory, 1000, "");
    w.ui.m_pDelayButton->click();
    ASSERT_TRUE(w.m_pOutputDelayDlg->isVisible());
    // A grey programme, out of the delay a second later.
    zvtest::FeedProgramme(2.0, 320, 180, 200);
    ASSERT_TRUE(zvtest::WaitFor([&] { return centre() > 150; }, 20000)) << centre();
    w.ui.m_pDelayButton->click();
    ASSERT_FALSE(w.m_pDelayChannel->IsDelaying());
    EXPECT_TRUE(zvtest::WaitFor([&] { return centre() < 20; }, 10000)) << centre();
}

// A project made or opened while delayed live runs switches it off, as the close does: it does not
// run on under the new project's delay shown beside its button.
TEST_F(DelayControlsTest, ANewOrOpenedProjectSwitchesARunningDelayOff)
{
    const struct Case {
        const char* what;
        const char* file;
        std::function<void(ZVCorvanta&, const QString&)> change;
    } cases[] = {
        {"新建", "new.xml", [](ZVCorvanta& w, const QString& path) { w.CreateProjectFromMenu(path, 320, 180, 25); }},
        {"打开", "other.xml", [](ZVCorvanta& w, const QString& path) { w.OpenProjectFromMenu(path); }},
    };
    ZvProjectData other;
    other.InitNewProject(4, 2, 320, 180, 25);
    ASSERT_TRUE(other.SaveProject(m_program.FilePath("other.xml")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCorvanta& w = Start(1, 2);
        Parameters(w, kDelaySaveMemory, 3000, "");
        w.ui.m_pDelayButton->click();
        ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
        {
            zvtest::MessageBoxAnswerer answers({"No"});  // not saving the project
            c.change(w, m_program.FilePath(c.file));
        }
        EXPECT_FALSE(w.ui.m_pDelayButton->isChecked());
        EXPECT_FALSE(w.m_pDelayChannel->IsDelaying());
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
        EXPECT_FALSE(w.ui.m_pSafeChannelButton->isEnabled());
    }
}

TEST_F(DelayControlsTest, WithoutAChosenSafeChannelTheEmergencyCutIsRefused)
{
    ZVCorvanta& w = Start(2, 3);
    Parameters(w, kDelaySaveMemory, 2000, "");
    w.ui.m_pDelayButton->click();
    w.ui.saftyChannelComboBox->setCurrentIndex(-1);
    zvtest::MessageBoxAnswerer answers;
    w.ui.m_pSafeChannelButton->click();
    EXPECT_EQ(answers.Texts(), QStringList{"请先选择安全通道"});
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->isChecked());
    EXPECT_FALSE(w.ui.m_bStopDelayButton->isEnabled());
    // The programme still feeds the delay.
    EXPECT_TRUE(NextOf("player-0").contains("Delay-6"));
    // A restore from the control keyboard without a safe channel leaves the programme linked.
    w.slotRecoveryDelay();
    EXPECT_TRUE(NextOf("player-0").contains("Delay-6"));
    w.slotDelayOnOff();
    EXPECT_FALSE(w.ui.m_pDelayButton->isChecked());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
}

TEST_F(DelayControlsTest, KeyboardForwardingTogglesTheButtons)
{
    ZVCorvanta& w = Start(1, 2);
    Parameters(w, kDelaySaveMemory, 2000, "");
    w.ui.saftyChannelComboBox->setCurrentIndex(1);
    QSignalSpy onOff(&w, &ZVCorvanta::signalDelayOnOff);
    w.slotDelayOnOff();
    EXPECT_TRUE(w.ui.m_pDelayButton->isChecked());
    w.slotEmergencyCut();
    EXPECT_TRUE(w.ui.m_pSafeChannelButton->isChecked());
    EXPECT_TRUE(NextOf("player-2").contains("Delay-6"));
    w.slotRecoveryDelay();
    EXPECT_FALSE(NextOf("player-2").contains("Delay-6"));
    EXPECT_FALSE(w.ui.m_pSafeChannelButton->isChecked());
    w.slotDelayOnOff();
    EXPECT_FALSE(w.ui.m_pDelayButton->isChecked());
    ASSERT_EQ(onOff.count(), 2);
}

} // namespace
} // namespace zvswitch
