// The console under an operator's mistakes, on a real X server with the mouse and keyboard
// (xdotool) and real peers (PulseAudio with null sinks, nginx with its RTMP module, ffmpeg's test
// media): what fails is told once and shows off, and what is saved is in force after a restart.
//
// The console runs in a child process of this test program on a private Xvfb, built as the
// program builds it (graph, strips, buses, the login to the service stand-in). The child
// tells the test where its widgets are on the screen and what they show, and reports the notice
// line and every message box as they appear; the test clicks and types through xdotool, as an
// operator would, and waits for what the console says, never for a fixed time.
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectData.h"
#include "core/EventManager.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbConsole.h"
#include "tests/support/XvfbServer.h"
#include "tools/standin/ServiceStandIn.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// The console side (child process)

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Shown widgets named `name` below `root` (root included), in creation order.
QList<QWidget*> ShownNamed(QWidget* root, const QString& name)
{
    QList<QWidget*> found;
    if (root->objectName() == name && root->isVisible())
        found << root;
    for (QWidget* w : root->findChildren<QWidget*>(name))
        if (w->isVisible())
            found << w;
    return found;
}

QList<QWidget*> ShownTopLevels()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

// What the test asks for and the console answers, one line each way (see Target below).
class ConsoleDriver : public QObject
{
public:
    explicit ConsoleDriver(ZVCorvanta& window, QEventLoop& loop) : m_window(window), m_loop(loop)
    {
        connect(EventManager::instance(), &EventManager::NotifyMsg, this, [](const QString& text, int type) {
            if (type == 0 && !text.isEmpty())
                Say(QStringLiteral("notice ") + text);
        });
        connect(&m_boxes, &QTimer::timeout, this, [this] { ReportBoxes(); });
        m_boxes.start(20);
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { ReadCommands(); });
    }

private:
    void ReportBoxes()
    {
        for (QWidget* w : ShownTopLevels()) {
            auto* box = qobject_cast<ZVMessageBoxDlg*>(w);
            if (!box || m_reported.contains(box))
                continue;
            m_reported << box;
            Say(QStringLiteral("box ") + box->m_pTextLabel->text());
        }
        m_reported.removeAll(nullptr);
    }

    void ReadCommands()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_input->setEnabled(false);
            m_loop.quit();
            return;
        }
        m_pending += QByteArray(buffer, int(n));
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            Say(QStringLiteral("= ") + Answer(line));
        }
    }

    // Target forms:
    //   "name"                 the first shown widget of that object name
    //   "Parent/name"          a shown `name` inside a shown widget named `Parent`
    //   "strip<n>/name"        inside channel strip n (1..4)
    //   "modal/name"           inside the active modal window
    //   "action:<text>"        the entry of a shown menu
    //   "item:<text>"          a row of a shown list
    //   "popup:<text>"         a row of a shown pop-up (a combo box's list)
    QWidget* FindWidget(const QString& target) const
    {
        const int slash = target.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            for (QWidget* top : ShownTopLevels())
                if (QList<QWidget*> found = ShownNamed(top, target); !found.isEmpty())
                    return found.first();
            return nullptr;
        }
        const QString parent = target.left(slash);
        const QString name = target.mid(slash + 1);
        QList<QWidget*> roots;
        if (parent.startsWith(QLatin1String("strip"))) {
            const int n = parent.mid(5).toInt();
            if (n >= 1 && n <= m_window.m_listChannels.size() && m_window.m_listChannels.at(n - 1))
                roots << reinterpret_cast<QWidget*>(m_window.m_listChannels.at(n - 1));
        } else if (parent == QLatin1String("modal")) {
            if (QWidget* modal = QApplication::activeModalWidget())
                roots << modal;
        } else {
            for (QWidget* top : ShownTopLevels())
                roots << ShownNamed(top, parent);
        }
        for (QWidget* root : roots)
            if (QList<QWidget*> found = ShownNamed(root, name); !found.isEmpty())
                return found.first();
        return nullptr;
    }

    static QString Place(QWidget* w, const QPoint& local)
    {
        const QPoint global = w->mapToGlobal(local);
        return QStringLiteral("%1 %2 %3").arg(global.x()).arg(global.y()).arg(w->window()->winId());
    }

    QString Where(const QString& target) const
    {
        if (target.startsWith(QLatin1String("action:"))) {
            const QString text = target.mid(7);
            for (QWidget* top : ShownTopLevels())
                if (auto* menu = qobject_cast<QMenu*>(top))
                    for (QAction* action : menu->actions())
                        if (action->text() == text && action->isVisible())
                            return Place(menu, menu->actionGeometry(action).center());
            return QStringLiteral("none");
        }
        if (target.startsWith(QLatin1String("item:")) || target.startsWith(QLatin1String("popup:"))) {
            const bool popupOnly = target.startsWith(QLatin1String("popup:"));
            const QString text = target.section(QLatin1Char(':'), 1);
            QList<QWidget*> tops;
            for (QWidget* top : ShownTopLevels())
                if (!popupOnly || top->windowType() == Qt::Popup)
                    tops << top;
            for (QWidget* top : tops)
                for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
                    if (!view->isVisible() || !view->model())
                        continue;
                    const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                                      text, 1, Qt::MatchExactly);
                    if (!hits.isEmpty())
                        return Place(view->viewport(), view->visualRect(hits.first()).center());
                }
            return QStringLiteral("none");
        }
        QWidget* w = FindWidget(target);
        return w ? Place(w, w->rect().center()) : QStringLiteral("none");
    }

    QString Answer(const QString& line)
    {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString target = line.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("where"))
            return Where(target);
        if (command == QLatin1String("checked")) {
            auto* button = qobject_cast<QAbstractButton*>(FindWidget(target));
            return button ? QString::number(button->isChecked() ? 1 : 0) : QStringLiteral("none");
        }
        if (command == QLatin1String("text")) {
            QWidget* w = FindWidget(target);
            if (!w)
                return QStringLiteral("none");
            const QVariant text = w->property("text");
            return text.isValid() ? text.toString() : w->property("currentText").toString();
        }
        if (command == QLatin1String("quit")) {
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
            return QStringLiteral("bye");
        }
        return QStringLiteral("unknown");
    }

    ZVCorvanta& m_window;
    QEventLoop& m_loop;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    QTimer m_boxes;
    QList<QPointer<QWidget>> m_reported;
};

} // namespace

// args: the program folder (its config.ini names the service) and the start project. The console
// starts as the program does: built hidden, then the login (the test logs in), then shown.
ZV_CHILD_ENTRY(OperatorConsole, args)
{
    ZvUiEnvironment::Install();
    SetExeDirectoryForTesting(args.value(0).toStdString());
    char program[] = "ZVCorvanta";
    char* argv[] = {program, nullptr};
    InitLogging(1, argv);
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvOperatorFailuresXvfbTest"));
    auto window = std::make_unique<ZVCorvanta>(&mutex, 1280, 720, 25, args.value(1));
    QEventLoop loop;
    ConsoleDriver driver(*window, loop);
    window->hide();
    window->InitChannels();
    window->ShowLogin();
    if (!window->IsReady())
        return 3;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 60000))
        return 2;
    Say(QStringLiteral("ready"));
    loop.exec();
    window.reset();
    ZvFlushLogs();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The operator's side (the test)

namespace {

using namespace zvtest;

struct Place {
    bool found = false;
    int x = 0;
    int y = 0;
    QString window;
};

// One run of the console, driven through the X server.
class Operator
{
public:
    Operator(const XvfbServer& x, const QProcessEnvironment& env, const QString& folder, const QString& project)
        : m_x(x)
    {
        m_child.setProcessEnvironment(env);
        ChildEntry::Start(m_child, QStringLiteral("OperatorConsole"), {folder, project});
    }
    ~Operator()
    {
        if (m_child.state() != QProcess::NotRunning && !Quit())
            m_child.TerminateAndWait();
    }

    // Logs in as the service's operator once the login shows; true once the main window shows.
    bool Ready()
    {
        if (!WaitFor([&] { return Read(), Where(QStringLiteral("ZVLogInDlg")).found || Ended(); }, 120000) ||
            Ended())
            return false;
        if (!Type(QStringLiteral("ZVLogInDlg/m_UserNameLineEdit"), QStringLiteral("operator")) ||
            !Type(QStringLiteral("ZVLogInDlg/m_PwdLineEdit"), QStringLiteral("zv-standin")) ||
            !Click(QStringLiteral("ZVLogInDlg/m_LoginButton")))
            return false;
        return WaitFor([&] { return Read(), m_ready || Ended(); }, 120000) && m_ready;
    }
    bool Ended() const { return m_child.state() == QProcess::NotRunning; }
    bool Quit()
    {
        Ask(QStringLiteral("quit"));
        return m_child.WaitForExit(60000);
    }

    QString Ask(const QString& command)
    {
        m_replies.clear();
        m_child.write((command + QLatin1Char('\n')).toUtf8());
        m_child.waitForBytesWritten(5000);
        WaitFor([&] { return Read(), !m_replies.isEmpty() || Ended(); }, 30000);
        return m_replies.isEmpty() ? QString() : m_replies.takeFirst();
    }

    Place Where(const QString& target)
    {
        const QStringList parts = Ask(QStringLiteral("where ") + target).split(QLatin1Char(' '));
        Place p;
        if (parts.size() == 3) {
            p.found = true;
            p.x = parts[0].toInt();
            p.y = parts[1].toInt();
            p.window = parts[2];
        }
        return p;
    }

    // A left click on `target` once it is shown; false when it does not show in timeoutMs.
    bool Click(const QString& target, int timeoutMs = 20000)
    {
        Place p;
        if (!WaitFor([&] { return (p = Where(target)).found; }, timeoutMs, 100))
            return false;
        m_x.XdoTool({QStringLiteral("mousemove"), QString::number(p.x), QString::number(p.y)});
        m_x.XdoTool({QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }
    // Clicks `target` (again every 2 s while nothing happens) until `done` holds.
    bool ClickUntil(const QString& target, const std::function<bool()>& done, int timeoutMs = 20000)
    {
        QElapsedTimer since;
        since.start();
        qint64 last = -2000;
        return WaitFor(
            [&] {
                if (done())
                    return true;
                if (since.elapsed() - last >= 2000) {
                    last = since.elapsed();
                    Click(target, 1000);
                }
                return done();
            },
            timeoutMs, 100);
    }
    // Types `text` into the line edit `target`, replacing what it holds.
    bool Type(const QString& target, const QString& text)
    {
        Place p;
        if (!WaitFor([&] { return (p = Where(target)).found; }, 20000, 100))
            return false;
        m_x.XdoTool({QStringLiteral("mousemove"), QString::number(p.x), QString::number(p.y)});
        m_x.XdoTool({QStringLiteral("click"), QStringLiteral("1")});
        m_x.XdoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), p.window});
        m_x.XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        m_x.XdoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        return WaitFor([&] { return Text(target) == text; }, 10000, 100);
    }
    void Key(const QString& window, const QString& key)
    {
        m_x.XdoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        m_x.XdoTool({QStringLiteral("key"), key});
    }
    QString Text(const QString& target) { return Ask(QStringLiteral("text ") + target); }
    QString Checked(const QString& target) { return Ask(QStringLiteral("checked ") + target); }

    // Waits for the message box saying `text` and answers it with its OK button.
    bool AnswerBox(const QString& text)
    {
        if (!WaitFor([&] { return Read(), m_boxes.contains(text); }, 30000))
            return false;
        return ClickUntil(QStringLiteral("modal/Ok"), [&] { return !Where(QStringLiteral("modal/Ok")).found; });
    }
    QStringList Notices()
    {
        Read();
        return m_notices;
    }
    QStringList Boxes()
    {
        Read();
        return m_boxes;
    }
    int NoticesStartingWith(const QString& start)
    {
        int n = 0;
        for (const QString& notice : Notices())
            n += notice.startsWith(start) ? 1 : 0;
        return n;
    }
    bool WaitForNotice(const QString& start, int timeoutMs = 30000)
    {
        return WaitFor([&] { return NoticesStartingWith(start) > 0; }, timeoutMs, 50);
    }

private:
    void Read()
    {
        m_buffer += m_child.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            if (line == QLatin1String("ready"))
                m_ready = true;
            else if (line.startsWith(QLatin1String("= ")))
                m_replies << line.mid(2);
            else if (line.startsWith(QLatin1String("notice ")))
                m_notices << line.mid(7);
            else if (line.startsWith(QLatin1String("box ")))
                m_boxes << line.mid(4);
        }
    }

    const XvfbServer& m_x;
    ChildProcess m_child;
    QByteArray m_buffer;
    bool m_ready = false;
    QStringList m_replies;
    QStringList m_notices;
    QStringList m_boxes;
};

class OperatorFailuresXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x.Start();
        pulse.Start();
        // The service the console logs in to.
        QString error;
        ASSERT_TRUE(standIn.Start({}, &error)) << error.toStdString();
        standIn.Service().AddAccount(QStringLiteral("operator"), QStringLiteral("zv-standin"));
        const QString ini = program.FilePath(QStringLiteral("config.ini"));
        WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("service_host"), standIn.HostPort());
        WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("service_ca_file"), standIn.CaFile());
        // A second sound card, for the guests (the programme may not share theirs), and a third
        // for what the console plays for its operator (the monitor sound).
        for (const char* sink : {"zv_guest_sink", "zv_monitor_sink"})
            ToolProcess::RunChecked(QStringLiteral("pactl"),
                                    {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                     QStringLiteral("sink_name=") + QLatin1String(sink)},
                                    20000, pulse.ClientEnvironment());
        ToolProcess::RunChecked(QStringLiteral("pactl"),
                                {QStringLiteral("set-default-sink"), QStringLiteral("zv_monitor_sink")}, 20000,
                                pulse.ClientEnvironment());
        // The console's program folder: the sound card's PCM source module beside it.
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/zelvo_pcm_source.ax"),
                                program.FilePath(QStringLiteral("zelvo_pcm_source.ax"))));
        project = program.FilePath(QStringLiteral("operator.xml"));
    }

    QProcessEnvironment ConsoleEnvironment() const
    {
        QProcessEnvironment env = x.ClientEnvironment();
        const QProcessEnvironment sound = pulse.ClientEnvironment();
        for (const QString& key : sound.keys())
            if (key.startsWith(QLatin1String("PULSE_")))
                env.insert(key, sound.value(key));
        return env;
    }

    QStringList Pactl(const QStringList& args) const
    {
        const ToolResult r = ToolProcess::Run(QStringLiteral("pactl"), args, 20000, pulse.ClientEnvironment());
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The streams playing on the sound card `sink` (the programme's card; the console's own
    // monitor sound plays on another one).
    int SoundStreams(const QString& sink = QStringLiteral("zv_test_sink")) const
    {
        QString index;
        for (const QString& line : Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}))
            if (line.section(QLatin1Char('\t'), 1, 1) == sink)
                index = line.section(QLatin1Char('\t'), 0, 0);
        int n = 0;
        for (const QString& line :
             Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}))
            n += !index.isEmpty() && line.section(QLatin1Char('\t'), 1, 1) == index ? 1 : 0;
        return n;
    }

    // The streams playing on any sound card.
    int AllSoundStreams() const
    {
        return Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}).size();
    }

    // Opens the menu of strip n and one of its entries.
    static bool StripEntry(Operator& op, int strip, const QString& entry)
    {
        const QString button = QStringLiteral("strip%1/openSourcePushButton").arg(strip);
        return op.ClickUntil(button, [&] { return op.Where(QStringLiteral("action:") + entry).found; }) &&
               op.Click(QStringLiteral("action:") + entry);
    }

    // Types a path into the shown file dialog titled `title` and takes it.
    static bool ChooseFile(Operator& op, const QString& path)
    {
        if (!op.Type(QStringLiteral("modal/fileNameEdit"), path))
            return false;
        const Place edit = op.Where(QStringLiteral("modal/fileNameEdit"));
        op.Key(edit.window, QStringLiteral("Return"));
        return WaitFor([&] { return !op.Where(QStringLiteral("modal/fileNameEdit")).found; }, 20000, 100);
    }

    // Gives channel 1 the clip `video` through its menu and waits until it plays.
    static bool PlayOnChannel1(Operator& op, const QString& video)
    {
        return StripEntry(op, 1, QStringLiteral("音视频文件输入")) && ChooseFile(op, video) &&
               WaitFor([&] { return op.Checked(QStringLiteral("strip1/m_pbStartButton")) == QStringLiteral("1"); },
                       20000, 100);
    }
    // A red 320 x 180 clip of `seconds` in `media`.
    static QString RedClip(MediaFixtures& media, int seconds)
    {
        MediaFixtures::VideoParams clip;
        clip.width = 320;
        clip.height = 180;
        clip.seconds = seconds;
        return media.Video(QStringLiteral("clip.mp4"), clip.Solid(Qt::red));
    }

    XvfbServer x{QSize(1920, 1080)};
    PulseAudioServer pulse{QStringLiteral("zv_test_sink")};
    zvstandin::ServiceStandIn standIn;
    TempFolder program{QStringLiteral("zv-operator")};
    QString project;
};

// Each failure is told once (a message box or one notice line) and leaves its button off.
TEST_F(OperatorFailuresXvfbTest, FailuresAreToldOnceAndTheirButtonsStayOff)
{
    NginxRtmpServer nginx;
    nginx.Start();
    MediaFixtures media;
    const QString notMedia = media.Folder() + QStringLiteral("/broken.mp4");
    {
        QFile f(notMedia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no video");
    }
    // An application nginx does not have: it refuses both the stream and the push.
    const QString refused = nginx.RtmpUrl(QStringLiteral("noapp"), QStringLiteral("stream"));

    Operator op(x, ConsoleEnvironment(), program.Path(), project);
    ASSERT_TRUE(op.Ready());
    const QString audioButton = QStringLiteral("m_PGMAudioButton");

    // Sound card: the programme's device and the guests' device as an operator sets them.
    auto chooseProgrammeCard = [&](const QString& card) {
        return op.Click(QStringLiteral("PGMSetPushButton")) && op.Click(QStringLiteral("ZVSetDlg/m_pbAudioDevice")) &&
               op.Click(QStringLiteral("item:") + card) && op.Click(QStringLiteral("ZVSetDlg/m_pstAcceptButton")) &&
               WaitFor([&] { return !op.Where(QStringLiteral("ZVSetDlg")).found; }, 10000, 100);
    };
    auto chooseGuestCard = [&](const QString& card) {
        return op.Click(QStringLiteral("connectPushButton")) && op.Click(QStringLiteral("connectSetPushButton")) &&
               op.Click(QStringLiteral("item:") + card) &&
               op.Click(QStringLiteral("AudioOutputSelectionDialog/m_pstAcceptButton")) &&
               WaitFor([&] { return !op.Where(QStringLiteral("AudioOutputSelectionDialog")).found; }, 10000, 100);
    };
    auto unloadProgrammeCard = [&] {
        const ToolResult modules = ToolProcess::RunChecked(
            QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
            20000, pulse.ClientEnvironment());
        for (const QString& line : QString::fromUtf8(modules.out).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("sink_name=zv_test_sink")))
                ToolProcess::RunChecked(QStringLiteral("pactl"),
                                        {QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)},
                                        20000, pulse.ClientEnvironment());
    };

    struct SoundCase {
        const char* what;
        std::function<bool()> prepare;
        QString box;   // the message the switch gives; empty: none, the sound goes out
        std::function<void()> whilePlaying;  // what befalls the card once the sound goes out
    } soundCases[] = {
        {"no device chosen", [] { return true; }, QStringLiteral("未选择声卡输出设备"), nullptr},
        {"the guests' device",
         [&] { return chooseGuestCard(QStringLiteral("zv_test_sink")) && chooseProgrammeCard(QStringLiteral("zv_test_sink")); },
         QStringLiteral("选择的声卡输出设备正被使用..."), nullptr},
        {"a device of its own", [&] { return chooseGuestCard(QStringLiteral("zv_guest_sink")); }, QString(), nullptr},
        // The sound server moves the sound of a removed card to another card rather than failing it.
        {"a device that goes away while playing", [] { return true; },
         QStringLiteral("声卡输出设备“zv_test_sink”已断开，声音未输出"), unloadProgrammeCard},
        {"a device that is gone", [&] { unloadProgrammeCard(); return true; },
         QStringLiteral("声卡输出设备“zv_test_sink”无法打开，声音未输出"), nullptr},
    };
    for (const SoundCase& c : soundCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.prepare());
        const int boxesBefore = op.Boxes().size();
        const int streamsBefore = SoundStreams();  // the guests' sound may play there
        const int allStreamsBefore = AllSoundStreams();
        ASSERT_TRUE(op.Click(audioButton));
        if (c.box.isEmpty() || c.whilePlaying) {
            EXPECT_TRUE(WaitFor([&] { return SoundStreams() == 1; }, 20000, 100)) << "no sound goes to the card";
            EXPECT_EQ(op.Checked(audioButton), QStringLiteral("1"));
        }
        if (c.box.isEmpty()) {
            ASSERT_TRUE(op.Click(audioButton));
            EXPECT_TRUE(WaitFor([&] { return SoundStreams() == 0; }, 20000, 100)) << "the sound goes on";
        } else {
            if (c.whilePlaying)
                c.whilePlaying();
            ASSERT_TRUE(op.AnswerBox(c.box)) << op.Boxes().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(op.Boxes().size(), boxesBefore + 1) << "one message";
            EXPECT_EQ(SoundStreams(), streamsBefore) << "no programme sound on the card";
            EXPECT_TRUE(WaitFor([&] { return AllSoundStreams() == allStreamsBefore; }, 20000, 100))
                << "the programme sound plays on another card";
        }
        EXPECT_EQ(op.Checked(audioButton), QStringLiteral("0")) << "lit only while sound goes out";
    }

    // A file, a stream and a push that fail: each told once on the notice line. The file's strip
    // does not show it playing; the stream and the push keep trying (their strip and live button
    // say so) and stay quiet while they do.
    struct SourceCase {
        const char* what;
        std::function<bool()> act;
        std::function<bool()> triedAgain;  // retried a few times by now (null: tried once)
        QString notice;
        QString button;
        QString lit;
    } sourceCases[] = {
        {"a file that is no media",
         [&] { return StripEntry(op, 1, QStringLiteral("音视频文件输入")) && ChooseFile(op, notMedia); }, nullptr,
         QStringLiteral("通道1：文件无法打开：broken.mp4"), QStringLiteral("strip1/m_pbStartButton"),
         QStringLiteral("0")},
        {"a stream the server refuses",
         [&] {
             return StripEntry(op, 2, QStringLiteral("网络流输入")) &&
                    op.Type(QStringLiteral("ZVNetFlowInputDlg/m_pInputLineEdit"), refused) &&
                    op.Click(QStringLiteral("ZVNetFlowInputDlg/m_pSureButton"));
         },
         // The retries are counted, not logged one by one: the strip's count comes after ten
         // seconds of failed attempts.
         [&] {
             static const QRegularExpression kCount(QStringLiteral("channel 2: network stream \\S+ still failing: "));
             return ConsoleFolder::LogText(program.Path()).contains(kCount);
         },
         QStringLiteral("通道2：网络流无法连接，正在重试"), QStringLiteral("strip2/m_pbStartButton"),
         QStringLiteral("1")},
        {"a push the server refuses",
         [&] {
             return op.Click(QStringLiteral("m_userDefineFlowConfigPushButton")) &&
                    op.Type(QStringLiteral("ZVUserDefineLiveDlg/m_LineRtmpPushName"), QStringLiteral("refused")) &&
                    op.Type(QStringLiteral("ZVUserDefineLiveDlg/m_LineRtmpPushAddr"), refused) &&
                    op.Click(QStringLiteral("ZVUserDefineLiveDlg/m_pbApply")) &&
                    op.ClickUntil(QStringLiteral("selectLiveComboBox"),
                                  [&] { return op.Where(QStringLiteral("popup:refused")).found; }) &&
                    op.Click(QStringLiteral("popup:refused")) &&
                    WaitFor([&] { return op.Text(QStringLiteral("selectLiveComboBox")) == QStringLiteral("refused"); },
                            10000, 100) &&
                    op.Click(QStringLiteral("m_pStartLiveButton")) &&
                    op.Click(QStringLiteral("selectcoderdialog/m_pOkPushButton"));
         },
         // The push's summary line comes after ten seconds of failed attempts.
         [&] {
             static const QRegularExpression kCount(QStringLiteral("connect failed, \\S+ \\(still failing: "));
             return ConsoleFolder::LogText(program.Path()).contains(kCount);
         },
         QStringLiteral("推流1连接失败，正在重试"), QStringLiteral("m_pStartLiveButton"), QString()},
    };
    for (const SourceCase& c : sourceCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.act());
        ASSERT_TRUE(op.WaitForNotice(c.notice)) << op.Notices().join(QLatin1Char('|')).toStdString();
        if (c.triedAgain)
            ASSERT_TRUE(WaitFor(c.triedAgain, 60000, 200))
                << "not tried again: " << op.Boxes().join(QLatin1Char('|')).toStdString() << "\n"
                << ConsoleFolder::LogText(program.Path()).right(4000).toStdString();
        EXPECT_EQ(op.NoticesStartingWith(c.notice), 1) << op.Notices().join(QLatin1Char('|')).toStdString();
        if (!c.lit.isEmpty())
            EXPECT_EQ(op.Checked(c.button), c.lit);
    }
    ASSERT_TRUE(op.Click(QStringLiteral("m_pStartLiveButton")));  // the push ends

    // Nothing was told twice, nothing else was shown.
    for (const SourceCase& c : sourceCases)
        EXPECT_EQ(op.NoticesStartingWith(c.notice), 1) << c.what;
    EXPECT_EQ(op.Boxes().size(), 4) << op.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(op.Quit());
}

// The title port held by another program: once logged in the operator sees it on the notice line
// (told once, in place of the login's own notice; a refused login before it changes nothing), and
// the console works on.
TEST_F(OperatorFailuresXvfbTest, ATitlePortHeldElsewhereIsSeenAfterTheLogin)
{
    QTcpServer holder;
    quint16 port = 0;
    do {
        port = LoopbackPort::Pick();
    } while (!holder.listen(QHostAddress::AnyIPv4, port));
    WriteIniValue(program.FilePath(QStringLiteral("config.ini")), QStringLiteral("config"), QStringLiteral("CG_PORT"),
                  QString::number(port));
    const QString notice = QStringLiteral("远程CG端口%1被其他程序占用，远程CG已关闭").arg(port);

    Operator op(x, ConsoleEnvironment(), program.Path(), project);
    ASSERT_TRUE(WaitFor([&] { return op.Where(QStringLiteral("ZVLogInDlg")).found || op.Ended(); }, 120000));
    ASSERT_TRUE(op.Type(QStringLiteral("ZVLogInDlg/m_UserNameLineEdit"), QStringLiteral("operator")));
    ASSERT_TRUE(op.Type(QStringLiteral("ZVLogInDlg/m_PwdLineEdit"), QStringLiteral("wrong")));
    ASSERT_TRUE(op.Click(QStringLiteral("ZVLogInDlg/m_LoginButton")));
    // The login's box answers with "Yes".
    ASSERT_TRUE(WaitFor([&] { return op.Boxes().contains(QStringLiteral("operator登录失败，账号或密码错误")); }, 60000))
        << op.Boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(op.ClickUntil(QStringLiteral("modal/Yes"), [&] { return !op.Where(QStringLiteral("modal/Yes")).found; }));
    ASSERT_TRUE(op.Ready());
    ASSERT_TRUE(op.WaitForNotice(QStringLiteral("用户 operator 登录成功.")))
        << op.Notices().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(op.Text(QStringLiteral("m_pbNotifyMsg")), notice);
    EXPECT_EQ(op.NoticesStartingWith(QStringLiteral("远程CG端口")), 1) << op.Notices().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ConsoleFolder::LogText(program.Path())
                    .contains(QStringLiteral("title server: port %1 is taken by another program; remote titles are off")
                                  .arg(port)));

    // The console works on: a clip plays on its channel.
    MediaFixtures media;
    EXPECT_TRUE(PlayOnChannel1(op, RedClip(media, 30)));
    EXPECT_EQ(op.NoticesStartingWith(QStringLiteral("远程CG端口")), 1);
    EXPECT_EQ(op.Boxes().size(), 1) << op.Boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(op.Quit());
}

// Opens the project menu and one of its entries.
bool ProjectMenu(Operator& op, const QString& entry)
{
    return op.ClickUntil(QStringLiteral("filePushButton"),
                         [&] { return op.Where(QStringLiteral("action:") + entry).found; }) &&
           op.Click(QStringLiteral("action:") + entry);
}

// Files below `folder` (recursively).
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The delay and the programme recording's encoder are set on their pages and saved; after a
// restart both are in force without a visit to the pages.
TEST_F(OperatorFailuresXvfbTest, TheDelayAndTheRecordingEncoderSavedAreInForceAfterARestart)
{
    {
        Operator op(x, ConsoleEnvironment(), program.Path(), project);
        ASSERT_TRUE(op.Ready());
        EXPECT_EQ(op.Text(QStringLiteral("delayTimeLabel")), QStringLiteral("10s")) << "a new project's delay";

        ASSERT_TRUE(op.Click(QStringLiteral("outputDelaySetPushButton")));
        ASSERT_TRUE(op.Click(QStringLiteral("ZVDelayLiveDlg/memoryCheckBox")));
        ASSERT_TRUE(op.Type(QStringLiteral("ZVDelayLiveDlg/memoryDelayTimeLineEdit"), QStringLiteral("5")));
        ASSERT_TRUE(op.Click(QStringLiteral("ZVDelayLiveDlg/delayLiveTabConfirmPushButton")));
        ASSERT_TRUE(WaitFor([&] { return op.Text(QStringLiteral("delayTimeLabel")) == QStringLiteral("5s"); }, 10000,
                            100));

        ASSERT_TRUE(op.Click(QStringLiteral("m_pSettingRecordingButton")));
        ASSERT_TRUE(op.ClickUntil(QStringLiteral("ZVVeidoDlg/mainStreamComboBox"),
                                  [&] { return op.Where(QStringLiteral("popup:编码器2")).found; }));
        ASSERT_TRUE(op.Click(QStringLiteral("popup:编码器2")));
        ASSERT_TRUE(WaitFor(
            [&] { return op.Text(QStringLiteral("ZVVeidoDlg/mainStreamComboBox")) == QStringLiteral("编码器2"); },
            10000, 100));
        ASSERT_TRUE(op.Click(QStringLiteral("ZVVeidoDlg/m_SavePGMRecordingPushButton")));

        const int saved = op.NoticesStartingWith(QStringLiteral("工程文件保存成功."));
        ASSERT_TRUE(ProjectMenu(op, QStringLiteral("保存")));
        ASSERT_TRUE(WaitFor([&] { return op.NoticesStartingWith(QStringLiteral("工程文件保存成功.")) > saved; },
                            20000, 50));
        EXPECT_TRUE(op.Quit());
    }
    ZvProjectData onDisk;
    ASSERT_TRUE(onDisk.LoadProject(project));
    EXPECT_EQ(onDisk.GetDelay().GetDelayType(), 0);
    EXPECT_EQ(onDisk.GetDelay().GetDelayTime(), 5000);
    EXPECT_EQ(onDisk.GetWorkingEncoderConfigs().at(0).recordSetting.codername, QStringLiteral("2"));

    Operator op(x, ConsoleEnvironment(), program.Path(), project);
    ASSERT_TRUE(op.Ready());
    EXPECT_EQ(op.Text(QStringLiteral("delayTypeLabel")), QStringLiteral("内存延时"));
    EXPECT_EQ(op.Text(QStringLiteral("delayTimeLabel")), QStringLiteral("5s"));
    ASSERT_TRUE(op.Click(QStringLiteral("m_pDelayButton")));
    ASSERT_TRUE(WaitFor([&] { return op.Checked(QStringLiteral("m_pDelayButton")) == QStringLiteral("1"); }, 10000,
                        100))
        << op.Boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(op.Click(QStringLiteral("m_pDelayButton")));
    EXPECT_TRUE(WaitFor([&] { return op.Checked(QStringLiteral("m_pDelayButton")) == QStringLiteral("0"); }, 10000, 100));

    // The programme recording records with the saved encoder: 960 x 540 of the clip on air.
    MediaFixtures media;
    ASSERT_TRUE(PlayOnChannel1(op, RedClip(media, 60)));
    const QString folder = program.FilePath(QStringLiteral("mp4"));
    ASSERT_TRUE(op.Click(QStringLiteral("m_pStartRecordingPushButton")));
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList files = FilesBelow(folder);
            return files.size() == 1 && QFileInfo(files.first()).size() > 50000;
        },
        60000, 200))
        << FilesBelow(folder).join(QLatin1Char(',')).toStdString() << " " << op.Boxes().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(op.Click(QStringLiteral("m_pStartRecordingPushButton")));
    ASSERT_TRUE(WaitFor([&] { return op.Text(QStringLiteral("m_recordingTimeLabel")) == QStringLiteral("00:00:00"); },
                        30000, 100));
    EXPECT_TRUE(op.Quit());
    const QStringList files = FilesBelow(folder);
    ASSERT_EQ(files.size(), 1);
    FfprobeReader recording(files.first());
    EXPECT_EQ(recording.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(recording.Video().width, 960);
    EXPECT_EQ(recording.Video().height, 540);
    EXPECT_TRUE(op.Boxes().isEmpty()) << op.Boxes().join(QLatin1Char('|')).toStdString();
}

// "另存为" writes what "保存" writes and names the project after the new file; a file that is no
// project leaves the open project whole, and "保存" then saves it.
TEST_F(OperatorFailuresXvfbTest, SaveAsSavesWhatSaveSavesAndAFailedOpenKeepsTheProject)
{
    MediaFixtures media;
    const QString video = RedClip(media, 60);
    const QString notProject = media.Folder() + QStringLiteral("/notes.xml");
    {
        QFile f(notProject);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<notes>no project</notes>");
    }
    const QString other = program.FilePath(QStringLiteral("other.xml"));

    Operator op(x, ConsoleEnvironment(), program.Path(), project);
    ASSERT_TRUE(op.Ready());
    ASSERT_TRUE(PlayOnChannel1(op, video));

    struct Step {
        const char* what;
        QString entry;        // of the project menu
        QString file;         // typed into its file dialog; empty: none
        QString box;          // the message it gives; empty: none
        QString name;         // the project's name in the top bar afterwards
        QString savedTo;      // the file that holds channel 1's clip afterwards
    } steps[] = {
        {"save as", QStringLiteral("另存为"), other, QString(), QStringLiteral("other"), other},
        {"open a file that is no project", QStringLiteral("打开"), notProject, QStringLiteral("打开工程失败"),
         QStringLiteral("other"), other},
        {"save", QStringLiteral("保存"), QString(), QString(), QStringLiteral("other"), other},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QFile::remove(s.savedTo);
        const int saved = op.NoticesStartingWith(QStringLiteral("工程文件保存成功."));
        ASSERT_TRUE(ProjectMenu(op, s.entry));
        if (!s.file.isEmpty())
            ASSERT_TRUE(ChooseFile(op, s.file));
        if (!s.box.isEmpty()) {
            ASSERT_TRUE(op.AnswerBox(s.box)) << op.Boxes().join(QLatin1Char('|')).toStdString();
            // Nothing of the open project went: its file stays, its channel plays on.
            ASSERT_TRUE(ProjectMenu(op, QStringLiteral("保存")));
        }
        ASSERT_TRUE(WaitFor([&] { return op.NoticesStartingWith(QStringLiteral("工程文件保存成功.")) > saved; },
                            20000, 50))
            << op.Boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(op.Text(QStringLiteral("m_pbProject")), s.name);
        EXPECT_EQ(op.Checked(QStringLiteral("strip1/m_pbStartButton")), QStringLiteral("1"));
        ZvProjectData written;
        ASSERT_TRUE(written.LoadProject(s.savedTo));
        EXPECT_EQ(written.GetChannels().at(0).VideoName, video) << "the channel's source is saved";
    }
    EXPECT_EQ(op.Boxes(), QStringList{QStringLiteral("打开工程失败")});
    EXPECT_TRUE(op.Quit());
}

} // namespace
