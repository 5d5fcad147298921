// Whether the pushed programme keeps its pictures while the operator works: the real main window
// on a private X server, four channels playing a file made with the ffmpeg tool (channel 1 on
// programme, channel 2 on preview), the programme pushed live to a private nginx through the
// window's own push start, and, while it pushes, the operator acting through the window's own
// controls, one action every --spacing seconds. Each round, as in a show where the recordings
// and the delay run while the operator works:
//
//   recording_start                       视频录制 of the programme (output line 1, into a folder of
//                                         the run, with the push's encoder setting)
//   sound_recording_start                 音频录制 of 通道2 (--sound-format)
//   delay_on                              延时 with a delay in memory of --delay seconds (its
//                                         输出延时 monitor window opens)
//   pip_publish / pip_off                 发布 of layout 1 (B at the top right, channel 2 in B), and
//                                         the same button again
//   guest_link / guest_unlink             the guest's row accepted on the guest-link panel (the
//                                         guest published to nginx by ffmpeg, offered by the
//                                         stand-in interactive server), then the hang-up button
//   auto_take                             自动: the timed transition (2 s) from the programme to
//                                         the preview channel, which swaps them at its end
//   settings_open / settings_close        the settings button (系统设置), then the window's close
//                                         button (the first round builds the window)
//   delay_off, sound_recording_stop, recording_stop
//
// Beside it, --busy starts busy loops (spinning threads of a program of their own, in a session of
// its own, as the operator's other programs run) to load the machine as a heavy show does. At the
// end nginx's recording of the push is read back with ffprobe and one JSON line is printed:
//
//   longest_step_ms, steps_over_frame   over the measured run (from the quiet stretch before the
//                                       first action to the end): the longest step between two
//                                       consecutive pictures of the push (their time stamps), and
//                                       how many steps are longer than one frame (40 ms at 25 fps)
//   steps_back                          steps whose stamp goes back (none is expected)
//   actions.<name>                      the same two figures for the steps that fall within the
//                                       action's window, over every round, and:
//       programme_gap_ms                the longest wall-clock time between two pictures leaving
//                                       the programme mixer (PGM-0): a stall that loses no
//                                       picture shows here, not in the stamps
//       encoder_gap_ms                  the same between two video packets leaving the push's
//                                       encoder
//       gui_ms                          the longest time the action's own call took on the GUI
//                                       thread (the click until it returned)
//   quiet                               the same figures for the quiet stretch before the first
//                                       action (--spacing seconds, after the push has run as long)
//   window                              which window counts for an action (see below)
//   load_average, load_average_max      the machine's one-minute load, mean and largest of its
//                                       readings at each action
//   busy_loops, cores
//
// The window of an action: from 0.5 s before its click to 0.5 s before the next action's click
// (the last one's to the end of the run, --spacing seconds after it). A step of the push belongs
// to the window its first picture's stamp falls in; the stamps are put on the console's clock by
// the push encoder's own packets (their stamps and when they left it). The push carries the
// programme's stamps, so a stall of the programme's clock up to a second is made up with late
// pictures (no step in the stamps, but a gap in programme_gap_ms); a longer one, or a picture the
// mixer's send side dropped ("PGM ERROR"), is a step. While the delay is on (pip_publish to
// settings_close) the push carries each picture --delay seconds after the programme made it,
// stamped so: a programme stall shows in the push that much later, within the action's window
// when it came in its first (--spacing - --delay - 0.5) seconds; the wall-clock gaps are not moved.
//
// Per action and round the standard error also lists the steps of the stamps at each stage (the
// programme mixer's pictures, the programme bus player's, the encoder's packets, the push) and the
// wall-clock gaps, so that a lost picture can be placed where it was lost.
//
// Usage:
//   bench_OperatorActions [--rounds N] [--spacing S] [--busy N|cores] [--delay S] [--size WxH]
//                         [--fps F] [--sound-format aac|mp3] [--screen WxH] [--keep DIR]
// --rounds: the actions are done N times over (default 1: about three minutes with the start).
// --spacing: seconds between two actions (default 10). --busy cores: one busy loop per core.
// --keep DIR: nginx's recording of the push, the console's log and the run's timings (the
// actions' clicks on the console's clock, written as they happen, and every picture the taps saw)
// are copied into DIR. The exit code is 3 when an action did not take effect (named on the
// standard error; the figures are printed all the same), 1 when the run could not be measured.
//
// The program runs itself again as a child on the X server (and once more for the busy loops): the
// parent owns the X server, the sound server, nginx, the guest's publisher and the input file; the
// child is the console (a Qt application on the xcb platform), does the actions and writes its
// timings to a file the parent reads.
#include "bench/support/BenchArguments.h"
#include "bench/support/BenchRun.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvDelaySaveType.h"
#include "core/ZvEncoderSetting.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectData.h"
#include "core/ZvProjectModel.h"
#include "core/events/Activity.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "guest/ZVDBLXChannel.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZVCorvantaOutputState.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvFrameMemory.h"
#include "platform/ZvInstanceMutex.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVSystemConfigDlg.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/SessionChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"
#include "tools/standin/StandInInteractServer.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVPictureWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/widgets/ZVButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using zvbench::BenchArguments;
using zvbench::RunFor;

const char kChildFlag[] = "--console-child";
const char kBusyFlag[] = "--busy-loops";
constexpr quint64 kGuestId = 7;
const QString kApp = QStringLiteral("live");
const QString kProgrammeStream = QStringLiteral("programme");
const QString kGuestStream = QStringLiteral("guest7");
const QString kToken = QStringLiteral("bench-token");
constexpr int kWaitMs = 30000;       // for a condition an action waits for
constexpr int64_t kLeadMs = 500;     // a window opens this long before its action's click

struct Options {
    int rounds = 1;
    double spacing = 10;
    QString busy;  // empty: none; "cores"; or a count
    double delay = 5;
    int width = 1280;
    int height = 720;
    int fps = 25;
    QString soundFormat = QStringLiteral("aac");
    int screenWidth = 1920;
    int screenHeight = 1080;
    QString keep;
    // The child's: what the parent made for it.
    QString input, pushUrl, guestUrl, work;
};

const char kUsage[] = "bench_OperatorActions [--rounds N] [--spacing S] [--busy N|cores] [--delay S] [--size WxH] "
                      "[--fps F] [--sound-format aac|mp3] [--screen WxH] [--keep DIR]";

Options ParseOptions(const QStringList& args)
{
    Options o;
    BenchArguments table(kUsage);
    table.Int("--rounds", &o.rounds, 1, 100);
    table.Double("--spacing", &o.spacing, BenchArguments::AtLeast(3));
    table.Text("--busy", &o.busy);
    table.Double("--delay", &o.delay, [](double s) { return s >= 1 && s <= 60; });
    table.Size("--size", &o.width, &o.height, 16);
    table.Int("--fps", &o.fps, 1, 60);
    table.Text("--sound-format", &o.soundFormat);
    table.Size("--screen", &o.screenWidth, &o.screenHeight, 16);
    table.Text("--keep", &o.keep);
    table.Text("--input", &o.input);
    table.Text("--push", &o.pushUrl);
    table.Text("--guest", &o.guestUrl);
    table.Text("--work", &o.work);
    table.Parse(args);
    if (o.soundFormat != QLatin1String("aac") && o.soundFormat != QLatin1String("mp3"))
        table.Fail(QStringLiteral("--sound-format is aac or mp3"));
    bool number = false;
    const int count = o.busy.toInt(&number);
    if (!o.busy.isEmpty() && o.busy != QLatin1String("cores") && !(number && count >= 0 && count <= 1024))
        table.Fail(QStringLiteral("--busy takes a count of busy loops or \"cores\""));
    return o;
}

QStringList ChildArguments(const Options& o)
{
    return {QLatin1String(kChildFlag),
            QStringLiteral("--rounds"), QString::number(o.rounds),
            QStringLiteral("--spacing"), QString::number(o.spacing),
            QStringLiteral("--delay"), QString::number(o.delay),
            QStringLiteral("--size"), QStringLiteral("%1x%2").arg(o.width).arg(o.height),
            QStringLiteral("--fps"), QString::number(o.fps),
            QStringLiteral("--sound-format"), o.soundFormat,
            QStringLiteral("--input"), o.input,
            QStringLiteral("--push"), o.pushUrl,
            QStringLiteral("--guest"), o.guestUrl,
            QStringLiteral("--work"), o.work};
}

const QStringList& ActionNames()
{
    static const QStringList names{
        QStringLiteral("recording_start"), QStringLiteral("sound_recording_start"), QStringLiteral("delay_on"),
        QStringLiteral("pip_publish"),     QStringLiteral("pip_off"),
        QStringLiteral("guest_link"),      QStringLiteral("guest_unlink"),    QStringLiteral("auto_take"),
        QStringLiteral("settings_open"),   QStringLiteral("settings_close"),
        QStringLiteral("delay_off"),       QStringLiteral("sound_recording_stop"), QStringLiteral("recording_stop")};
    return names;
}

// ------------------------------------------------------------------------------------------
// The console (child)
// ------------------------------------------------------------------------------------------

// Notes the stamp of every picture or video packet that passes, and when (the console's clock).
// Called on the thread that delivers; Taken on the GUI thread.
class TimeTap : public ZvFilter {
public:
    struct Seen {
        int64_t stamp;  // on the 64-bit clock: the 32-bit stamp taken as the reading nearest the clock
        int64_t clock;
    };
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
            return 0;
        const int64_t clock = int64_t(platform::GetTickCount64());
        const Seen seen{clock - int32_t(uint32_t(clock) - frame->m_uiTimestamp), clock};
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(seen);
        return 0;
    }
    std::vector<Seen> Taken()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// The console, the operator's set-up and the actions. GUI thread.
class Console {
public:
    Console(const Options& o, zvtest::TempFolder& program) : m_o(o), m_program(program) {}

    bool Open();
    bool SetUp();
    // Whether an action has taken effect.
    using Effect = std::function<bool()>;
    // Does action `name` (its click); what shows that it took effect, null when it could not be done.
    Effect Act(const QString& name);
    void Close();

    TimeTap& Programme() { return m_programme; }
    TimeTap& Released() { return m_released; }
    TimeTap& Encoded() { return m_encoded; }

private:
    bool StartGuestSession();
    bool SetUpLayout();
    ZVConnectSubWidgetForChannel* GuestRow() const
    {
        return m_window->m_pDBConnectionDlg ? m_window->m_pDBConnectionDlg->FindGuestRow(kGuestId) : nullptr;
    }
    static bool Fail(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        return false;
    }

    const Options& m_o;
    zvtest::TempFolder& m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvOperatorActionsBench")};
    std::unique_ptr<ZVCorvanta> m_window;
    zvstandin::StandInInteractServer m_interact;
    TimeTap m_programme;  // what PGM-0 sends
    TimeTap m_released;   // what the programme bus player (player-0) releases
    TimeTap m_encoded;    // what the push's encoder sends
    CZvEncoderInterface* m_pushEncoder = nullptr;
};

bool Console::Open()
{
    const QStringList files{m_o.input, m_o.input, m_o.input, m_o.input};
    ZvProjectData project = zve2e::SolidChannelsProject(files, m_o.width, m_o.height, m_o.fps);
    project.GetChannels()[1].SetRole(QStringLiteral("PVM"));
    ZvDelayConfig delay;
    delay.SetDelayType(kDelaySaveMemory);
    delay.SetDelayTime(int(m_o.delay * 1000));
    project.SetDelay(delay);
    const QString path = m_program.FilePath(QStringLiteral("show.xml"));
    if (!project.SaveProject(path))
        return Fail("could not save the project");
    m_window = std::make_unique<ZVCorvanta>(&m_mutex, m_o.width, m_o.height, m_o.fps, path);
    m_window->hide();
    m_window->InitChannels();
    m_window->show();
    m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 0, &m_released);
    if (!zvtest::WaitFor([&] { return !m_programme.Taken().empty(); }, 60000))
        return Fail("no programme picture within 60 s");
    return true;
}

bool Console::SetUp()
{
    ZVCorvanta& w = *m_window;
    ZvProjectModel* model = ZvProjectModel::Instance();

    // The programme's recording (output line 1) with the encoder setting the push takes (the
    // first), into a folder of the run; the sound recording of channel 2 into another.
    QList<ZvEncoderSetting> settings;
    {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        settings = model->GetEncoderSettings();
    }
    if (settings.isEmpty())
        return Fail("the project has no encoder setting");
    std::vector<ZvEncoderConfig> records = CopyOutputRecords(model);
    records.resize(std::max<size_t>(records.size(), 1));
    records[0].recordSetting = ZvEncoderSetting(settings.first());
    records[0].recordSetting.bEnableA = records[0].recordSetting.bEnableB = true;
    records[0].recordSetting.target = m_o.work + QStringLiteral("/recording");
    ReplaceOutputRecords(model, records);
    {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetMedia().SetAudioRecordPath(m_o.work + QStringLiteral("/sound"));
        model->GetMedia().SetAudioRecordFormat(m_o.soundFormat);
    }
    // The source button's menu (made as the button is pressed): 通道2.
    zvtest::ModalAnswerer<QMenu> menu({[](QMenu* sources) {
        for (QAction* action : sources->actions())
            if (action->text() == QStringLiteral("通道2"))
                action->trigger();
        sources->close();
    }});
    QTest::mouseClick(w.ui.m_selectAudioRecordPushButton, Qt::LeftButton);
    if (w.ui.m_selectAudioRecordPushButton->toolTip() != QStringLiteral("通道2"))
        return Fail("通道2 could not be chosen for the sound recording");

    // On air.
    if (!zve2e::StartUserDefinedPush(w, QStringLiteral("测量"), m_o.pushUrl))
        return Fail("the push did not start");
    m_pushEncoder = w.m_outputs.lines[0].pushEncoder;
    if (!m_pushEncoder)
        return Fail("the push has no encoder");
    m_pushEncoder->AddOutput(&m_encoded);

    return StartGuestSession() && SetUpLayout();
}

// The guest-link back end logs in to the stand-in interactive server, and the activity's members
// arrive: the guest's row waits for the operator.
bool Console::StartGuestSession()
{
    if (!m_interact.Start())
        return Fail("the interactive server did not start");
    m_interact.SetTokenCheck([](const QString& token) { return token == kToken; });
    m_interact.GuestOnline({kGuestId, QStringLiteral("嘉宾"), m_o.guestUrl, true});
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetToken(kToken);
    session->SetInteractIp(QStringLiteral("127.0.0.1"));
    session->SetInteractPort(m_interact.Port());
    session->SetLoginName(QStringLiteral("导播"));
    session->SetLoggedIn(true);
    emit EventManager::instance()->inputRemoteLogin();
    if (!zvtest::WaitFor([&] { return m_window->m_pDBLXChannel->Interact()->IsLoggedIn(); }, kWaitMs))
        return Fail("the guest-link back end did not log in");
    session->SetLiveRunning(true);
    Activity member;
    member.id = qlonglong(kGuestId);
    member.name = QStringLiteral("嘉宾");
    QList<Activity> members{member};
    session->SetAllAppList(members);
    emit EventManager::instance()->signalSetAllApp();
    if (!zvtest::WaitFor([&] { return GuestRow() && GuestRow()->GetLinkState() == 0; }, kWaitMs))
        return Fail("the guest's row did not come");
    m_window->ui.connectPushButton->click();  // the guest-link page, as the operator shows it
    return true;
}

// Layout 1 (B at the top right) gets channel 2 in B, in its settings window, and stays checked.
bool Console::SetUpLayout()
{
    ZVPictureInPictureWidget* list = m_window->m_pPIPPanel->ModelList();
    ZVPictureWidget* thumbnail = list->Thumbnail(1);
    if (!thumbnail)
        return Fail("the layout list has no layout 1");
    QTest::mouseClick(thumbnail, Qt::LeftButton);
    zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> editor({[](ZVPictureInPictureSetWidget* window) {
        window->Page(0)->ChannelCombo()->setCurrentIndex(2);
        window->close();
    }});
    thumbnail->SetupButton()->click();
    if (editor.Count() != 1 || list->CheckedIndex() != 1)
        return Fail("layout 1 could not be set up");
    return true;
}

Console::Effect Console::Act(const QString& name)
{
    ZVCorvanta& w = *m_window;
    ZvMainConfiguration* cfg = main_configuration();
    // A button that switches something on and, clicked again, off: what shows it is `on`.
    auto toggle = [&](QAbstractButton* button, std::function<bool()> isOn, bool on) -> Effect {
        button->click();
        return [isOn, on] { return isOn() == on; };
    };
    const bool on = name.endsWith(QLatin1String("_start")) || name.endsWith(QLatin1String("_on")) ||
                    name == QLatin1String("pip_publish");
    if (name.startsWith(QLatin1String("pip_")))
        return toggle(w.m_pPIPPanel->PublishButton(), [cfg] { return cfg->m_pipOnProgramme.load(); }, on);
    if (name.startsWith(QLatin1String("recording_")))
        return toggle(w.ui.m_pStartRecordingPushButton, [&w] { return w.m_bRecording; }, on);
    if (name.startsWith(QLatin1String("sound_recording_")))
        return toggle(w.ui.m_pStartAudioRecordingPushButton, [&w] { return w.m_bAudioRecording; }, on);
    if (name.startsWith(QLatin1String("delay_")))
        return toggle(w.ui.m_pDelayButton, [&w] { return w.m_pDelayChannel->IsDelaying(); }, on);
    if (name == QLatin1String("guest_link")) {
        ZVConnectSubWidgetForChannel* row = GuestRow();
        if (!row)
            return nullptr;
        row->findChild<QPushButton*>(QStringLiteral("m_connectPushButton"))->click();
        return [row, &w] { return row->GetLinkState() == 2 && w.m_pDBLXChannel->DeliveredFrames(kGuestId) > 0; };
    }
    if (name == QLatin1String("guest_unlink"))
        return toggle(w.ui.connectHandupPushButton, [&w] { return w.m_pDBLXChannel->HasLink(kGuestId); }, false);
    if (name == QLatin1String("auto_take")) {
        const int32_t preview = cfg->m_iPVMIndex.load();
        w.ui.PVMpushButton->click();
        return [cfg, preview] { return cfg->m_iPGMIndex.load() == preview; };
    }
    auto settingsShown = [&w] { return w.m_pSystemConfigDlg && w.m_pSystemConfigDlg->isVisible(); };
    if (name == QLatin1String("settings_open"))
        return toggle(w.ui.setPushButton1, settingsShown, true);
    if (name == QLatin1String("settings_close") && settingsShown())
        return toggle(w.m_pSystemConfigDlg->systemConfigDlgClosePushButton, settingsShown, false);
    return nullptr;
}

void Console::Close()
{
    if (!m_window)
        return;
    ZVCorvanta& w = *m_window;
    if (m_pushEncoder)
        m_pushEncoder->RemoveOutput(&m_encoded);
    if (w.m_bLiveRunning)
        w.ui.m_pStartLiveButton->click();
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_released);
    m_window.reset();
    m_interact.Stop();
}

// One line a reading, for the parent: "action <round> <name> <click> <returned> <load>",
// "programme <stamp> <clock>", "encoded <stamp> <clock>", "quiet <clock>", "end <clock>".
class Timings {
public:
    explicit Timings(const QString& path) : m_file(path) {}
    bool Open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    // Written at once, so that a tool beside the run (a profiler) can follow the actions.
    void Line(const QString& line)
    {
        m_file.write(line.toUtf8() + '\n');
        m_file.flush();
    }
    void Taps(const char* kind, const std::vector<TimeTap::Seen>& seen)
    {
        for (const TimeTap::Seen& s : seen)
            m_file.write(QStringLiteral("%1 %2 %3\n").arg(QLatin1String(kind)).arg(s.stamp).arg(s.clock).toUtf8());
        m_file.flush();
    }

private:
    QFile m_file;
};

// Waits on the GUI thread, events turning, until the console's clock reaches `clock`.
void RunUntil(uint64_t clock)
{
    const uint64_t now = platform::GetTickCount64();
    if (clock > now)
        RunFor(int(clock - now));
}

// The quiet stretch, the rounds of actions and the stretch after the last, each --spacing long:
// true when every action took effect.
bool DoActions(const Options& o, Console& console, Timings& timings)
{
    // The push settles (its encoder's first seconds), then the quiet stretch begins.
    const uint64_t spacing = uint64_t(o.spacing * 1000);
    RunFor(int(spacing));
    uint64_t next = platform::GetTickCount64();
    timings.Line(QStringLiteral("quiet %1").arg(next));
    next += spacing;
    bool allTookEffect = true;
    for (int round = 1; round <= o.rounds; ++round) {
        for (const QString& name : ActionNames()) {
            RunUntil(next);
            zvtest::MessageBoxAnswerer boxes;
            const uint64_t click = platform::GetTickCount64();
            const Console::Effect effect = console.Act(name);
            const uint64_t returned = platform::GetTickCount64();
            if (!effect || !zvtest::WaitFor(effect, kWaitMs)) {
                std::fprintf(stderr, "%s did not take effect: %s\n", qPrintable(name),
                             qPrintable(boxes.Texts().join('|')));
                allTookEffect = false;
            }
            timings.Line(QStringLiteral("action %1 %2 %3 %4 %5")
                             .arg(round)
                             .arg(name)
                             .arg(click)
                             .arg(returned)
                             .arg(zvbench::LoadAverage(), 0, 'f', 2));
            std::fprintf(stderr, "round %d %-22s %6lld ms on the GUI thread\n", round, qPrintable(name),
                         static_cast<long long>(returned - click));
            next = std::max(next + spacing, platform::GetTickCount64());
        }
    }
    RunUntil(next);
    timings.Line(QStringLiteral("end %1").arg(platform::GetTickCount64()));
    return allTookEffect;
}

int RunConsole(int argc, char** argv)
{
    // What the console prints goes with its other messages: the parent's standard output is the
    // JSON line alone.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    platform::KeepFrameMemory();
    QApplication app(argc, argv);
    ZvUiEnvironment::Install();
    ZvEncoderInterfaceBuilder::Register();
    QStringList args = app.arguments();
    args.removeAll(QLatin1String(kChildFlag));
    const Options o = ParseOptions(args);
    // The console's log goes to the log folder of a program folder of the run's own, and what it
    // writes beside the current folder (the dispatch window's message log) into that folder too.
    zvtest::TempFolder program(QStringLiteral("zv-operator-bench"));
    SetExeDirectoryForTesting(program.Path().toStdString());
    QDir::setCurrent(program.Path());
    InitLogging(argc, argv);
    ZVCorvanta::SetProcessExitForTesting([](int) {});

    Timings timings(o.work + QStringLiteral("/timings.txt"));
    if (!timings.Open())
        return 1;
    Console console(o, program);
    if (!console.Open() || !console.SetUp()) {
        console.Close();
        return 1;
    }

    const bool allTookEffect = DoActions(o, console, timings);
    console.Close();
    timings.Taps("programme", console.Programme().Taken());
    timings.Taps("released", console.Released().Taken());
    timings.Taps("encoded", console.Encoded().Taken());
    // The console's log, for --keep.
    ZvFlushLogs();
    const QDir logs(program.FilePath(QStringLiteral("log")));
    for (const QString& log : logs.entryList(QDir::Files))
        QFile::copy(logs.filePath(log), o.work + QStringLiteral("/") + log);
    return allTookEffect ? 0 : 3;
}

// ------------------------------------------------------------------------------------------
// The run and its figures (parent)
// ------------------------------------------------------------------------------------------

// The busy loops: spinning threads in a process of their own, in a session of its own, as another
// program beside the console. (Threads of this process would share the console's session, and
// with it the console's share of the machine where the scheduler shares it between sessions,
// which the operator's other programs do not.) Ended by the parent, or with it.
class BusyLoops {
public:
    explicit BusyLoops(unsigned count)
    {
        if (count == 0)
            return;
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(kBusyFlag), QString::number(count)});
        m_process.waitForStarted();
    }

    // The busy process: `count` spinning threads until it is ended.
    [[noreturn]] static void Spin(unsigned count)
    {
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < count; ++i)
            threads.emplace_back([] {
                volatile uint64_t spin = 0;
                for (;;)
                    spin = spin + 1;
            });
        for (std::thread& t : threads)
            t.join();
        std::abort();
    }

private:
    zvtest::SessionChildProcess m_process;
};

struct ActionTime {
    int round = 0;
    QString name;
    int64_t click = 0;
    int64_t returned = 0;
    double load = NAN;
};

struct Seen {
    int64_t stamp;
    int64_t clock;
};

struct RunTimings {
    int64_t quiet = 0;
    int64_t end = 0;
    std::vector<ActionTime> actions;
    std::vector<Seen> programme;
    std::vector<Seen> released;
    std::vector<Seen> encoded;
};

bool ReadTimings(const QString& path, RunTimings& t)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(' ');
        if (f.value(0) == "quiet" && f.size() == 2) {
            t.quiet = f[1].toLongLong();
        } else if (f.value(0) == "end" && f.size() == 2) {
            t.end = f[1].toLongLong();
        } else if (f.value(0) == "action" && f.size() == 6) {
            t.actions.push_back({f[1].toInt(), QString::fromUtf8(f[2]), f[3].toLongLong(), f[4].toLongLong(),
                                 f[5].toDouble()});
        } else if (f.size() == 3 && (f[0] == "programme" || f[0] == "released" || f[0] == "encoded")) {
            std::vector<Seen>& stage = f[0] == "programme" ? t.programme : f[0] == "released" ? t.released : t.encoded;
            stage.push_back({f[1].toLongLong(), f[2].toLongLong()});
        }
    }
    return t.end > 0 && !t.actions.empty();
}

// The push's picture stamps (ms, as nginx recorded them), in the order of the file (decode order,
// whose stamps must rise).
std::vector<int64_t> PushStamps(const QString& file)
{
    zvtest::FfprobeReader::Options o;
    o.packets = true;
    o.timeoutMs = 300000;
    const zvtest::FfprobeReader probe(file, o);
    std::vector<int64_t> stamps;
    for (const auto& packet : probe.Packets(QStringLiteral("video")))
        stamps.push_back(std::llround(packet.dts * 1000.0));
    return stamps;
}

// What adds to a push stamp to give the encoder's stamp of the same picture. The tap joined the
// push's encoder as the push started, so the first pictures of both are most likely the same; but
// pictures 40 ms apart match as well one or more pictures on, so the offset taken is the one
// under which most of the push's pictures are found among the encoder's (a step in the stamps
// matches only in its place), the earliest of equals. How many are not found goes to `unmatched`,
// among the pictures the tap could see (pictures the push's own queue dropped make no
// difference: they are missing, not added; the last few the encoder flushed after the tap left
// are not counted).
bool PushOffset(const std::vector<int64_t>& push, const std::vector<Seen>& encoded, int64_t& offset,
                size_t& unmatched)
{
    if (push.empty() || encoded.empty())
        return false;
    std::set<int64_t> stamps;
    for (const Seen& e : encoded)
        stamps.insert(e.stamp);
    unmatched = push.size() + 1;
    for (size_t j = 0; j < encoded.size() && j < 250; ++j) {
        const int64_t candidate = encoded[j].stamp - push.front();
        size_t missing = 0;
        for (int64_t p : push)
            missing += p + candidate <= encoded.back().stamp && stamps.count(p + candidate) == 0 ? 1 : 0;
        if (missing < unmatched) {
            unmatched = missing;
            offset = candidate;
        }
    }
    return true;
}

// A step between two consecutive readings: where it starts (on the console's clock) and how long.
struct Step {
    int64_t at;
    int64_t ms;
};

std::vector<Step> Steps(const std::vector<int64_t>& at, const std::vector<int64_t>& values)
{
    std::vector<Step> steps;
    for (size_t i = 1; i < values.size(); ++i)
        steps.push_back({at[i - 1], values[i] - values[i - 1]});
    return steps;
}

// The windows: the quiet stretch, then one per action, each from kLeadMs before its click to
// kLeadMs before the next one's (the last to the end).
struct Window {
    QString name;  // "quiet" or the action's name
    int round = 0;
    int64_t from = 0;
    int64_t to = 0;
    int64_t guiMs = 0;
};

std::vector<Window> Windows(const RunTimings& t)
{
    std::vector<Window> windows;
    windows.push_back({QStringLiteral("quiet"), 0, t.quiet, t.actions.front().click - kLeadMs, 0});
    for (size_t i = 0; i < t.actions.size(); ++i) {
        const ActionTime& a = t.actions[i];
        const int64_t to = i + 1 < t.actions.size() ? t.actions[i + 1].click - kLeadMs : t.end;
        windows.push_back({a.name, a.round, a.click - kLeadMs, to, a.returned - a.click});
    }
    return windows;
}

struct Figures {
    int64_t longest = 0;     // the longest step of the push
    int over = 0;            // steps of the push over one frame
    int back = 0;            // steps back
    int64_t programmeGap = 0;
    int64_t encoderGap = 0;
    int64_t guiMs = 0;
    // Stamp steps over a frame at each stage, for the standard error.
    int programmeOver = 0;
    int releasedOver = 0;
    int encodedOver = 0;
    int64_t programmeLongest = 0;
    int64_t releasedLongest = 0;
    int64_t encodedLongest = 0;

    void Add(const Figures& f)
    {
        longest = std::max(longest, f.longest);
        over += f.over;
        back += f.back;
        programmeGap = std::max(programmeGap, f.programmeGap);
        encoderGap = std::max(encoderGap, f.encoderGap);
        guiMs = std::max(guiMs, f.guiMs);
        programmeOver += f.programmeOver;
        releasedOver += f.releasedOver;
        encodedOver += f.encodedOver;
        programmeLongest = std::max(programmeLongest, f.programmeLongest);
        releasedLongest = std::max(releasedLongest, f.releasedLongest);
        encodedLongest = std::max(encodedLongest, f.encodedLongest);
    }
};

// The longest step and the count over `frameMs` among the steps starting in [from, to).
void StepFigures(const std::vector<Step>& steps, int64_t from, int64_t to, int64_t frameMs, int64_t& longest,
                 int* over, int* back)
{
    for (const Step& s : steps) {
        if (s.at < from || s.at >= to)
            continue;
        longest = std::max(longest, s.ms);
        if (over && s.ms > frameMs)
            ++*over;
        if (back && s.ms < 0)
            ++*back;
    }
}

struct StageSteps {
    std::vector<Step> push;            // stamps of the push, at their place on the clock
    std::vector<Step> programmeStamps; // stamps of PGM-0's pictures, where they left
    std::vector<Step> programmeGaps;   // wall clock between PGM-0's pictures
    std::vector<Step> releasedStamps;  // stamps of player-0's pictures
    std::vector<Step> releasedGaps;
    std::vector<Step> encodedStamps;
    std::vector<Step> encodedGaps;
};

StageSteps StepsOf(const std::vector<int64_t>& push, int64_t offset, const RunTimings& t)
{
    StageSteps s;
    std::vector<int64_t> pushClock;
    for (int64_t p : push)
        pushClock.push_back(p + offset);
    s.push = Steps(pushClock, pushClock);
    auto stage = [](const std::vector<Seen>& seen, std::vector<Step>& stamps, std::vector<Step>& gaps) {
        std::vector<int64_t> clock, stamp;
        for (const Seen& e : seen) {
            clock.push_back(e.clock);
            stamp.push_back(e.stamp);
        }
        stamps = Steps(clock, stamp);
        gaps = Steps(clock, clock);
    };
    stage(t.programme, s.programmeStamps, s.programmeGaps);
    stage(t.released, s.releasedStamps, s.releasedGaps);
    stage(t.encoded, s.encodedStamps, s.encodedGaps);
    return s;
}

Figures FiguresOf(const StageSteps& s, const Window& w, int64_t frameMs)
{
    Figures f;
    StepFigures(s.push, w.from, w.to, frameMs, f.longest, &f.over, &f.back);
    StepFigures(s.programmeGaps, w.from, w.to, frameMs, f.programmeGap, nullptr, nullptr);
    StepFigures(s.encodedGaps, w.from, w.to, frameMs, f.encoderGap, nullptr, nullptr);
    StepFigures(s.programmeStamps, w.from, w.to, frameMs, f.programmeLongest, &f.programmeOver, nullptr);
    StepFigures(s.releasedStamps, w.from, w.to, frameMs, f.releasedLongest, &f.releasedOver, nullptr);
    StepFigures(s.encodedStamps, w.from, w.to, frameMs, f.encodedLongest, &f.encodedOver, nullptr);
    f.guiMs = w.guiMs;
    return f;
}

QString FiguresJson(const Figures& f)
{
    return QStringLiteral("{\"longest_step_ms\":%1,\"steps_over_frame\":%2,\"programme_gap_ms\":%3,"
                          "\"encoder_gap_ms\":%4,\"gui_ms\":%5}")
        .arg(f.longest)
        .arg(f.over)
        .arg(f.programmeGap)
        .arg(f.encoderGap)
        .arg(f.guiMs);
}

unsigned BusyCount(const Options& o)
{
    if (o.busy.isEmpty())
        return 0;
    if (o.busy == QLatin1String("cores"))
        return std::max(1u, std::thread::hardware_concurrency());
    return o.busy.toUInt();
}

int Report(const Options& o, const QString& pushFile, const RunTimings& t, unsigned busy)
{
    const std::vector<int64_t> push = PushStamps(pushFile);
    int64_t offset = 0;
    size_t unmatched = 0;
    if (!PushOffset(push, t.encoded, offset, unmatched)) {
        std::fprintf(stderr, "the push (%zu pictures) or the encoder (%zu) has no picture\n", push.size(),
                     t.encoded.size());
        return 1;
    }
    std::fprintf(stderr, "%zu of the push's %zu pictures are not among the encoder's\n", unmatched, push.size());
    const int64_t frameMs = 1000 / o.fps;
    const StageSteps steps = StepsOf(push, offset, t);
    const std::vector<Window> windows = Windows(t);

    Figures total;
    std::map<QString, Figures> byName;
    std::fprintf(stderr, "%-22s %5s | push: longest over | PGM-0 stamps: longest over, gap | player-0 stamps: "
                         "longest over | encoder stamps: longest over, gap | gui ms\n", "window", "round");
    for (const Window& w : windows) {
        const Figures f = FiguresOf(steps, w, frameMs);
        total.Add(f);
        byName[w.name].Add(f);
        using LL = long long;
        std::fprintf(stderr, "%-22s %5d | %6lld %4d | %6lld %4d %6lld | %6lld %4d | %6lld %4d %6lld | %6lld\n",
                     qPrintable(w.name), w.round, LL(f.longest), f.over, LL(f.programmeLongest), f.programmeOver,
                     LL(f.programmeGap), LL(f.releasedLongest), f.releasedOver, LL(f.encodedLongest), f.encodedOver,
                     LL(f.encoderGap), LL(f.guiMs));
    }
    // Steps of the push outside the measured run (the start of the push), for the record.
    Figures before;
    StepFigures(steps.push, INT64_MIN, t.quiet, frameMs, before.longest, &before.over, &before.back);
    std::fprintf(stderr, "before the quiet stretch (the push's start): longest %lld ms, %d over a frame\n",
                 static_cast<long long>(before.longest), before.over);

    double loadSum = 0, loadMax = 0;
    for (const ActionTime& a : t.actions) {
        loadSum += a.load;
        loadMax = std::max(loadMax, a.load);
    }
    QString actions;
    for (const QString& name : ActionNames())
        actions += QStringLiteral("%1\"%2\":%3").arg(actions.isEmpty() ? "" : ",", name, FiguresJson(byName[name]));
    const QString line =
        QStringLiteral("{\"rounds\":%1,\"spacing_s\":%2,\"delay_s\":%3,\"size\":\"%4x%5\",\"fps\":%6,"
                       "\"busy_loops\":%7,\"cores\":%8,\"pictures\":%9,\"longest_step_ms\":%10,"
                       "\"steps_over_frame\":%11,\"frame_ms\":%12,\"steps_back\":%13,"
                       "\"window\":\"from 0.5 s before the action to 0.5 s before the next (the last: to the end)\","
                       "\"quiet\":%14,\"actions\":{%15},\"load_average\":%16,\"load_average_max\":%17}")
            .arg(o.rounds)
            .arg(o.spacing)
            .arg(o.delay)
            .arg(o.width)
            .arg(o.height)
            .arg(o.fps)
            .arg(busy)
            .arg(std::thread::hardware_concurrency())
            .arg(push.size())
            .arg(total.longest)
            .arg(total.over)
            .arg(frameMs)
            .arg(total.back)
            .arg(FiguresJson(byName[QStringLiteral("quiet")]), actions)
            .arg(loadSum / double(t.actions.size()), 0, 'f', 1)
            .arg(loadMax, 0, 'f', 1);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    return 0;
}

QString MakeInput(zvtest::MediaFixtures& media, const Options& o, double seconds)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = o.width;
    params.height = o.height;
    params.fps = o.fps;
    params.seconds = seconds;
    params.toneHz = 440;
    params.gop = o.fps * 2;
    return media.Video(QStringLiteral("channel.mp4"), params);
}

QString MakeGuest(zvtest::MediaFixtures& media)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = 640;
    params.height = 360;
    params.seconds = 10;
    params.toneHz = 1000;
    params.gop = 25;
    return media.Video(QStringLiteral("guest.mp4"), params.Solid(QColor(30, 160, 60)));
}

void Keep(const QString& folder, const QStringList& files)
{
    QDir().mkpath(folder);
    for (const QString& file : files) {
        const QString target = folder + QStringLiteral("/") + QFileInfo(file).fileName();
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

int RunParent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o = ParseOptions(app.arguments());

    // The run's length: the start (up to a minute), the settling, the quiet stretch, the actions and the end.
    const double actionsSeconds = o.spacing * (2 + ActionNames().size() * o.rounds) + 5;
    zvtest::XvfbServer x(QSize(o.screenWidth, o.screenHeight));
    x.Start();
    zvtest::PulseAudioServer sound;
    sound.Start();
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    o.input = MakeInput(media, o, actionsSeconds + 120);
    zvtest::FfmpegStreamer guest;
    guest.Start(MakeGuest(media), nginx.RtmpUrl(kApp, kGuestStream));
    if (!nginx.WaitForPublishing(kApp, kGuestStream, kWaitMs)) {
        std::fprintf(stderr, "the guest's publisher did not reach nginx: %s\n", qPrintable(guest.Log()));
        return 1;
    }
    o.pushUrl = nginx.RtmpUrl(kApp, kProgrammeStream);
    o.guestUrl = nginx.RtmpUrl(kApp, kGuestStream);
    zvtest::TempFolder work(QStringLiteral("zv-operator-work"));
    o.work = work.Path();

    const unsigned busy = BusyCount(o);
    int exitCode = 1;
    {
        BusyLoops loops(busy);
        zvtest::ChildProcess console;
        console.setProcessEnvironment(x.ClientEnvironment());
        console.setProcessChannelMode(QProcess::ForwardedChannels);
        console.start(QCoreApplication::applicationFilePath(), ChildArguments(o));
        const int limitMs = int(actionsSeconds * 1000) + 300000;
        if (!console.WaitForExit(limitMs)) {
            std::fprintf(stderr, "the console did not finish within %d s\n", limitMs / 1000);
            console.TerminateAndWait();
            return 1;
        }
        exitCode = console.exitStatus() == QProcess::NormalExit ? console.exitCode() : 1;
    }
    guest.Stop();
    if (!nginx.WaitForIdle(kApp, kProgrammeStream, kWaitMs))
        std::fprintf(stderr, "nginx still takes the push\n");
    RunTimings timings;
    const bool read = ReadTimings(work.FilePath(QStringLiteral("timings.txt")), timings);
    QStringList pushFiles;
    for (const QString& file : nginx.RecordedFiles(kApp))
        if (QFileInfo(file).fileName().startsWith(kProgrammeStream))
            pushFiles << file;
    if (!o.keep.isEmpty()) {
        QStringList kept = pushFiles;
        for (const QString& name : QDir(work.Path()).entryList(QDir::Files))
            kept << work.FilePath(name);
        Keep(o.keep, kept);
    }
    if (exitCode == 1 || !read || pushFiles.size() != 1) {
        std::fprintf(stderr, "the run did not finish (exit %d, timings %s, %d recordings of the push)\n", exitCode,
                     read ? "read" : "missing", int(pushFiles.size()));
        return 1;
    }
    const int reported = Report(o, pushFiles.front(), timings, busy);
    return reported != 0 ? reported : exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kBusyFlag) == 0)
        BusyLoops::Spin(unsigned(std::max(1, atoi(argv[2]))));
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], kChildFlag) == 0)
            return RunConsole(argc, argv);
    return RunParent(argc, argv);
}
