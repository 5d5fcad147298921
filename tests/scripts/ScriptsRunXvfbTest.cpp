// scripts/run as a new operator meets it, twice in a row, on a private X server: the peers the
// script starts (the service stand-in, nginx with the RTMP module, the test guest publishing a
// test picture and a 440 Hz tone) and the console it starts, driven with the mouse.
//
// First run: the activity list shows the live activity live while the console pushes to it and
// not live after; the test guest is listed under "连线调度" and linked; its picture and sound go
// on channel 1 (the activity's parallel live, chosen in the device dialog) and reach the
// programme pushed to nginx; the console is closed with its project saved, and the peers end with
// it. Second run: the peers are on the same ports, so the network address channel 1 saved in the
// project plays again.
//
// The script starts what is built (ZV_RUN_NO_BUILD=1) from a program folder of the test's own
// (ZV_RUN_FOLDER), in a process group of its own that the test ends whatever happens. The points
// clicked are those of the console's fixed layout on a 1920 x 1080 screen (the main window at the
// top left, dialogs centred over it).
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbConsole.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

using namespace zvtest;

namespace {

const QString kLogin = QStringLiteral("ZVLogInDlg");
const QString kMainWindow = QStringLiteral("ZVCorvanta");
const QString kEncoderDialog = QStringLiteral("selectcoderdialog");
const QString kDeviceDialog = QStringLiteral("选择音视频设备");
const QString kUrlDialog = QStringLiteral("ZVNetFlowInputDlg");
const QString kMessageBox = QStringLiteral("ZVMessageBoxDlg");

// Points of the login dialog.
const QPoint kAccountField(170, 138), kPasswordField(170, 204), kLoginButton(170, 307);
// Points of the main window.
const QPoint kActivityCombo(411, 918);        // "选择活动"
const QPoint kLiveActivityItem(419, 951);     // its first activity, "本地直播活动"
const QPoint kLiveButton(153, 918);           // "视频直播" start / stop
const QPoint kRefresh(1305, 406);             // "刷新" of the activity list
const QPoint kGuestTab(1163, 448);            // "连线调度"
const QPoint kGuestConnect(1348, 781);        // the connect button of the first guest row
const QPoint kStripMenu1(269, 448);           // channel 1's source menu arrow
const QPoint kDeviceEntry(51, 24);            // "设备输入", from the arrow
const QPoint kUrlEntry(57, 131);              // "网络流输入", from the arrow
const QPoint kClose(1905, 16);                // the main window's close button
// Areas of the main window: the state of the first activity, the first guest row's connect
// button text, the programme monitor.
const QRect kFirstActivityState(1712, 120, 100, 26);
const QRect kGuestConnectText(1322, 768, 56, 26);
const QRect kProgrammeMonitor(7, 86, 551, 321);
// Points of the dialogs.
const QPoint kEncoderOk(361, 81);
const QPoint kDeviceVideoArrow(471, 68), kDeviceFirstEntry(203, 100), kDeviceOk(358, 232);
const QPoint kUrlField(200, 103), kUrlOk(268, 529);
const QPoint kMessageBoxOk(241, 138);

// The colours the console gives a state.
const QColor kLiveRed(204, 50, 50), kNotLiveGreen(80, 153, 37);     // "正在直播", "未直播"
const QColor kOnlineGreen(0, 255, 0), kLinkedOrange(255, 85, 0);    // "连接", "断开"

int PixelsNear(const QImage& shot, const QRect& area, const QColor& colour, int tolerance = 40)
{
    int n = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// How many of the twelve samples (the six colour bars of the guest's test picture at two heights)
// show their bar's colour: red, green, yellow, blue, magenta, cyan from left to right.
int BarsShown(const QImage& picture, QRect area = QRect())
{
    if (picture.isNull())
        return 0;
    if (!area.isValid())
        area = picture.rect();
    static const int bars[6][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    int shown = 0;
    for (double height : {0.3, 0.5}) {
        for (int k = 0; k < 6; ++k) {
            const QColor c = picture.pixelColor(area.left() + int((k + 0.5) * area.width() / 6),
                                                area.top() + int(height * area.height()));
            const int rgb[3] = {c.red(), c.green(), c.blue()};
            bool match = true;
            for (int i = 0; i < 3; ++i)
                match = match && (bars[k][i] ? rgb[i] > 160 : rgb[i] < 90);
            shown += match ? 1 : 0;
        }
    }
    return shown;
}

// The programme as pushed to `url`: whether its picture is the guest's and its sound the guest's
// tone.
bool PictureIsTheGuests(const QString& url)
{
    try {
        return BarsShown(MediaDecoder::VideoFrames(url, 1, QSize(640, 360), {}, 30000).value(0)) >= 10;
    } catch (const std::runtime_error&) {
        return false;   // not on nginx yet
    }
}

bool SoundIsTheGuests(const QString& url)
{
    try {
        const QByteArray pcm = MediaDecoder::AudioPcm(url, 48000, 2, 3.0, {}, 30000);
        const double tone = ToneDetector::Amplitude(pcm, 2, 0, 48000, 440);
        return tone > 0.01 && tone > 5 * ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
    } catch (const std::runtime_error&) {
        return false;
    }
}

// The process id of the child of `parent` whose command name is `name`; 0 when there is none.
qint64 ChildNamed(qint64 parent, const QString& name)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold anything, the fields after it do not.
        const QByteArray text = stat.readAll();
        const int open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent &&
            QString::fromUtf8(text.mid(open + 1, close - open - 1)) == name)
            return pid;
    }
    return 0;
}

// One run of scripts/run, in a process group of its own.
class ScriptRun
{
public:
    explicit ScriptRun(const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("setsid"),
                        {QStringLiteral("bash"), QStringLiteral(ZV_SOURCE_DIR "/scripts/run")});
        m_process.waitForStarted(10000);
        m_group = m_process.processId();
    }
    ~ScriptRun() { End(); }

    // Waits until the script has printed `text`.
    bool WaitForOutput(const QString& text, int timeoutMs)
    {
        return WaitFor(
            [&] {
                m_process.waitForReadyRead(50);
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                return m_output.contains(text) || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs, 0) && m_output.contains(text);
    }
    QString Output() const { return m_output; }
    // The text after `label` on its line of the output.
    QString Printed(const QString& label) const
    {
        const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s*(\\S+)"));
        return line.match(m_output).captured(1);
    }
    // The console the script started; 0 until it runs.
    qint64 ConsolePid() const { return ChildNamed(m_group, QStringLiteral("ZVCorvanta")); }
    bool WaitForExit(int timeoutMs) { return m_process.WaitForExit(timeoutMs); }
    // Nothing the script started is left.
    bool GroupGone() const { return ::kill(-pid_t(m_group), 0) != 0 && errno == ESRCH; }

    // Ends the script (which ends what it started), then anything of its group still there.
    void End()
    {
        if (m_group <= 0)
            return;
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(-pid_t(m_group), SIGTERM);
            m_process.WaitForExit(20000);
        }
        if (!GroupGone())
            ::kill(-pid_t(m_group), SIGKILL);
        m_process.TerminateAndWait(5000);
    }

private:
    ChildProcess m_process;
    qint64 m_group = 0;
    QString m_output;
};

class ScriptsRunXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString standIn = QCoreApplication::applicationDirPath() + QStringLiteral("/zv_service_standin");
        // Both are built with this test program: one missing is a broken build, not a reason to
        // pass without running.
        ASSERT_TRUE(QFileInfo::exists(ConsoleFolder::BuiltProgram()))
            << "the console is not built: " << ConsoleFolder::BuiltProgram().toStdString();
        ASSERT_TRUE(QFileInfo::exists(standIn)) << "the service stand-in is not built: " << standIn.toStdString();
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(QFile::copy(standIn, folder.FilePath(QStringLiteral("zv_service_standin"))));
        x.Start();
        env = x.ClientEnvironment();
        env.insert(QStringLiteral("ZV_RUN_NO_BUILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZV_RUN_FOLDER"), folder.Path());
    }

    // The console of `run`, logged in with the account the script printed; its main window.
    QString LogIn(ScriptRun& run, std::unique_ptr<XvfbConsole>& console)
    {
        if (!WaitFor([&] { return run.ConsolePid() != 0; }, 30000, 100))
            return QString();
        console = std::make_unique<XvfbConsole>(x, run.ConsolePid());
        const QString login = console->WaitForWindow(kLogin);
        if (login.isEmpty())
            return QString();
        // The account field may hold the account of the last run: both fields are typed over.
        console->Click(login, kAccountField);
        console->Keys(login, {{QStringLiteral("key"), QStringLiteral("ctrl+a")},
                              {QStringLiteral("type"), run.Printed(QStringLiteral("Log in with account:"))}});
        console->Click(login, kPasswordField);
        console->Keys(login, {{QStringLiteral("key"), QStringLiteral("ctrl+a")},
                              {QStringLiteral("type"), run.Printed(QStringLiteral("password:"))}});
        console->Click(login, kLoginButton);
        return console->WaitForWindow(kMainWindow);
    }

    // Clicks "刷新" until the first activity's state shows in `colour`.
    bool ActivityStateBecomes(XvfbConsole& console, const QString& window, const QColor& colour)
    {
        return WaitFor(
            [&] {
                console.Click(window, kRefresh);
                return WaitFor([&] { return PixelsNear(x.Screenshot(), kFirstActivityState, colour) >= 10; },
                               3000, 200);
            },
            60000, 0);
    }

    bool ShownIn(const QRect& area, const QColor& colour, int timeoutMs)
    {
        return WaitFor([&] { return PixelsNear(x.Screenshot(), area, colour) >= 8; }, timeoutMs, 200);
    }

    // Closes the console with the mouse, answering both questions (close, save the project) yes.
    void CloseConsole(XvfbConsole& console, const QString& window)
    {
        console.Click(window, kClose);
        QStringList answered;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const QString& box : console.Windows(kMessageBox)) {
                    if (!answered.contains(box)) {
                        console.Click(box, kMessageBoxOk);
                        answered << box;
                    }
                }
                return !console.Running();
            },
            60000, 200))
            << "the console is still running";
        EXPECT_EQ(answered.size(), 2);
    }

    XvfbServer x{QSize(1920, 1080)};
    ConsoleFolder folder;
    QProcessEnvironment env;
};

TEST_F(ScriptsRunXvfbTest, TwoRunsWithTheGuestLinkedOnAirAndTheSavedNetworkSourceBack)
{
    QString rtmpPort, servicePort, guestUrl;
    {
        SCOPED_TRACE("first run");
        ScriptRun run(env);
        ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Test guest"), 60000)) << run.Output().toStdString();
        const QRegularExpressionMatch ports =
            QRegularExpression(QStringLiteral("stand-in on 127\\.0\\.0\\.1:(\\d+), RTMP server rtmp://127\\.0\\.0\\.1:(\\d+)/live"))
                .match(run.Output());
        ASSERT_TRUE(ports.hasMatch()) << run.Output().toStdString();
        servicePort = ports.captured(1);
        rtmpPort = ports.captured(2);
        guestUrl = run.Printed(QStringLiteral("publishes to:"));
        const QString push = run.Printed(QStringLiteral("Push to the live activity goes to:"));
        EXPECT_EQ(guestUrl, QStringLiteral("rtmp://127.0.0.1:%1/live/guest1").arg(rtmpPort));
        EXPECT_EQ(push, QStringLiteral("rtmp://127.0.0.1:%1/live/act1000").arg(rtmpPort));

        std::unique_ptr<XvfbConsole> console;
        const QString window = LogIn(run, console);
        ASSERT_FALSE(window.isEmpty()) << "no main window after the login";
        ASSERT_EQ(console->Geometry(window).topLeft(), QPoint(0, 0));
        EXPECT_TRUE(ActivityStateBecomes(*console, window, kNotLiveGreen)) << "the activity shows live before a push";

        // The push to the live activity: the list shows it live.
        ASSERT_TRUE(console->ClickToOpen(window, kActivityCombo)) << "no activity list";
        ASSERT_TRUE(console->ClickToClose(window, kLiveActivityItem));
        console->Click(window, kLiveButton);
        const QString encoders = console->WaitForWindow(kEncoderDialog, 20000);
        ASSERT_FALSE(encoders.isEmpty()) << "no encoder choice";
        console->Click(encoders, kEncoderOk);
        EXPECT_TRUE(ActivityStateBecomes(*console, window, kLiveRed)) << "the activity does not show live";

        // The guest: listed and online, then linked.
        console->Click(window, kGuestTab);
        ASSERT_TRUE(ShownIn(kGuestConnectText, kOnlineGreen, 60000)) << "no online guest under 连线调度";
        console->Click(window, kGuestConnect);
        EXPECT_TRUE(ShownIn(kGuestConnectText, kLinkedOrange, 30000)) << "the guest was not linked";

        // Its picture and sound on channel 1 (the programme channel), from the device dialog.
        ASSERT_TRUE(console->ClickToOpen(window, kStripMenu1)) << "no source menu";
        console->Click(window, kStripMenu1 + kDeviceEntry);
        const QString devices = console->WaitForWindow(kDeviceDialog, 20000);
        ASSERT_FALSE(devices.isEmpty()) << "no device dialog";
        ASSERT_TRUE(console->ClickToOpen(devices, kDeviceVideoArrow)) << "no device list";
        ASSERT_TRUE(console->ClickToClose(devices, kDeviceFirstEntry));
        console->Click(devices, kDeviceOk);
        ASSERT_TRUE(WaitFor([&] { return console->Windows(kDeviceDialog).isEmpty(); }, 20000, 100));
        EXPECT_TRUE(WaitFor([&] { return PictureIsTheGuests(push); }, 90000, 0))
            << "the guest's picture is not in the programme";
        EXPECT_TRUE(WaitFor([&] { return SoundIsTheGuests(push); }, 60000, 0))
            << "the guest's tone is not in the programme";

        // The push ends: the list shows it.
        console->Click(window, kLiveButton);
        EXPECT_TRUE(ActivityStateBecomes(*console, window, kNotLiveGreen)) << "the activity still shows live";

        CloseConsole(*console, window);
        ASSERT_TRUE(run.WaitForExit(30000)) << "the script did not end with the console";
        EXPECT_TRUE(WaitFor([&] { return run.GroupGone(); }, 10000, 50)) << "the peers outlived the script";
        EXPECT_FALSE(LoopbackPort::Accepts(quint16(rtmpPort.toUInt())));
        EXPECT_FALSE(LoopbackPort::Accepts(quint16(servicePort.toUInt())));
    }

    // The project keeps channel 1's network address.
    QFile project(folder.FilePath(QStringLiteral("default.xml")));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly)) << "no project saved";
    const QString saved = QRegularExpression(QStringLiteral("<VideoName>(rtmp://[^<]+)</VideoName>"))
                              .match(QString::fromUtf8(project.readAll()))
                              .captured(1);
    EXPECT_EQ(saved, guestUrl);

    {
        SCOPED_TRACE("second run");
        ScriptRun run(env);
        ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Test guest"), 60000)) << run.Output().toStdString();
        EXPECT_TRUE(run.Output().contains(
            QStringLiteral("stand-in on 127.0.0.1:%1, RTMP server rtmp://127.0.0.1:%2/live (the same ports as the last run)")
                .arg(servicePort, rtmpPort)))
            << run.Output().toStdString();

        std::unique_ptr<XvfbConsole> console;
        const QString window = LogIn(run, console);
        ASSERT_FALSE(window.isEmpty()) << "no main window after the login";
        // A network channel starts without its source: the operator gives it the saved address again.
        ASSERT_TRUE(console->ClickToOpen(window, kStripMenu1)) << "no source menu";
        console->Click(window, kStripMenu1 + kUrlEntry);
        const QString dialog = console->WaitForWindow(kUrlDialog, 20000);
        ASSERT_FALSE(dialog.isEmpty()) << "no network source dialog";
        console->Click(dialog, kUrlField);
        console->Keys(dialog, {{QStringLiteral("type"), saved}});
        console->Click(dialog, kUrlOk);
        EXPECT_TRUE(WaitFor([&] { return BarsShown(x.Screenshot(), kProgrammeMonitor) >= 10; }, 60000, 200))
            << "the saved address does not play";

        CloseConsole(*console, window);
        ASSERT_TRUE(run.WaitForExit(30000)) << "the script did not end with the console";
        EXPECT_TRUE(WaitFor([&] { return run.GroupGone(); }, 10000, 50)) << "the peers outlived the script";
    }
}

} // namespace
