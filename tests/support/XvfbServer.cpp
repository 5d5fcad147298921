/*
 * Runs an X server as a child process and points this process's DISPLAY at it until it is stopped.
 * Start launches Xvfb and, for more than one screen, a nested Xephyr inside it; StartServer waits
 * for each to report its display number. The child processes and m_display hold the running state,
 * which IsRunning and ClientEnvironment read. XdoTool and Screenshot run outside tools with that
 * environment, and WindowGeometry parses what XdoTool returns. Start has to come before XdoTool
 * and WindowGeometry, which throw while no server runs.
 */
#include "tests/support/XvfbServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace zvtest {

XvfbServer::XvfbServer(QSize screen, int depth)
    : m_screens{screen}, m_screen(screen), m_depth(depth),
      m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-xvfb")))
{
}

XvfbServer::XvfbServer(const std::vector<QSize>& screensLeftToRight, int depth)
    : m_screens(screensLeftToRight), m_screen(0, 0), m_depth(depth),
      m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-xvfb")))
{
    // Widths add up and the tallest screen sets the height: 800x600 beside 1024x768 gives a
    // desktop of 1824x768. An empty list leaves it at 0x0.
    for (const QSize& s : m_screens)
        m_screen = QSize(m_screen.width() + s.width(), std::max(m_screen.height(), s.height()));
}

XvfbServer::~XvfbServer()
{
    Stop();
}

std::vector<QRect> XvfbServer::ScreenRects() const
{
    std::vector<QRect> rects;
    int x = 0;
    // Each screen begins where the one before it ends. Start adds up the same offsets for the
    // nested server's -origin, so the two loops must stay in step.
    for (const QSize& s : m_screens) {
        rects.emplace_back(QPoint(x, 0), s);
        x += s.width();
    }
    return rects;
}

QString XvfbServer::Display() const
{
    // Display 0 is a valid number, so -1 stands for stopped.
    return m_display >= 0 ? QStringLiteral(":%1").arg(m_display) : QString();
}

QString XvfbServer::Log() const
{
    QString log;
    // A log that cannot be opened is skipped, so with a single screen the result is Xvfb's text
    // alone. The folder belongs to the object and not to the running server, so Stop does not take
    // it away.
    for (const char* name : {"xvfb.log", "xephyr.log"}) {
        QFile f(m_folder->FilePath(QLatin1String(name)));
        if (f.open(QIODevice::ReadOnly))
            log += QString::fromLocal8Bit(f.readAll());
    }
    return log;
}

int XvfbServer::StartServer(ChildProcess& server, const QString& program, const QStringList& args,
                            const QProcessEnvironment& env, const QString& logName, int timeoutMs)
{
    server.setProcessEnvironment(env);
    // Errors go to a file because standard output is kept for the display number, and because
    // Log() must still find them after the process has ended.
    server.setStandardErrorFile(m_folder->FilePath(logName));
    server.setReadChannel(QProcess::StandardOutput);
    server.start(program, args);
    if (!server.waitForStarted(5000))
        throw std::runtime_error(("cannot start " + program + ": " + server.errorString()).toStdString());

    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    // The number may arrive in pieces, so output is gathered up to the line end. The loop also
    // ends when the process exits or the time is up. Each wait lasts 1 to 100 ms: with 60000 ms
    // left it is 100, with 30 left it is 30.
    while (!answer.contains('\n') && server.state() == QProcess::Running && !deadline.hasExpired()) {
        server.waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 100)));
        answer += server.readAllStandardOutput();
    }
    bool ok = false;
    // "99\n" becomes 99. An empty answer does not convert, so a server that stayed silent until
    // the deadline fails here just like one that exited.
    const int display = answer.trimmed().toInt(&ok);
    if (!ok || server.state() != QProcess::Running) {
        // The process is ended before Log() is read, so the message can include what it wrote
        // while going down.
        server.TerminateAndWait(2000);
        throw std::runtime_error((program + " did not come up:\n" + Log()).toStdString());
    }
    return display;
}

void XvfbServer::Start(int timeoutMs)
{
    if (IsRunning())
        return;
    // -displayfd: the server takes the first free display and writes its number once it is ready.
    // -r: no auto-repeat. A key is typed by xdotool as a press and a release; a busy machine that
    // keeps xdotool waiting between the two past the repeat delay would otherwise type it again
    // and again (an account typed wrong, a Tab that moves the focus past the button).
    m_server = std::make_unique<ChildProcess>();
    // Kept in a local until every server is up; m_display must not name a server that may still
    // fail.
    int display = -1;
    try {
        display = StartServer(*m_server, QStringLiteral("Xvfb"),
                              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"),
                               QStringLiteral("%1x%2x%3").arg(m_screen.width()).arg(m_screen.height()).arg(m_depth),
                               QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                               QStringLiteral("-r")},
                              QProcessEnvironment::systemEnvironment(), QStringLiteral("xvfb.log"), timeoutMs);
        if (m_screens.size() > 1) {
            QStringList args = {QStringLiteral("-displayfd"), QStringLiteral("1")};
            int x = 0;
            for (const QSize& s : m_screens) {
                // The first screen sits at the origin and needs no option. For 800x600 and
                // 1024x768 at depth 24 the arguments become -screen 800x600x24 -origin 800,0
                // -screen 1024x768x24.
                if (x > 0)
                    args << QStringLiteral("-origin") << QStringLiteral("%1,0").arg(x);
                args << QStringLiteral("-screen")
                     << QStringLiteral("%1x%2x%3").arg(s.width()).arg(s.height()).arg(m_depth);
                x += s.width();
            }
            args << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR")
                 << QStringLiteral("-nolisten") << QStringLiteral("tcp") << QStringLiteral("-noreset")
                 << QStringLiteral("-r");
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The nested server is itself a client of the Xvfb just started, so it gets that
            // display. This process's own DISPLAY is still unchanged here.
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
            m_nested = std::make_unique<ChildProcess>();
            display = StartServer(*m_nested, QStringLiteral("Xephyr"), args, env, QStringLiteral("xephyr.log"),
                                  timeoutMs);
        }
    } catch (...) {
        // The nested server is dropped before its host. Clearing both pointers makes IsRunning()
        // false and lets Start be called again.
        m_nested.reset();
        if (m_server)
            m_server->TerminateAndWait(2000);
        m_server.reset();
        throw;
    }
    m_display = display;
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so the flag
    // records which it was. Both are read before DISPLAY is overwritten below.
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_savedDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", Display().toLocal8Bit());
}

void XvfbServer::Stop()
{
    // m_server doubles as the mark that DISPLAY was replaced. Without this check the destructor,
    // running after an explicit Stop(), would restore DISPLAY a second time.
    if (!m_server)
        return;
    // The nested server goes first, while the display it draws on still exists.
    if (m_nested)
        m_nested->TerminateAndWait(5000);
    m_nested.reset();
    m_server->TerminateAndWait(5000);
    m_server.reset();
    m_display = -1;
    if (m_hadDisplay)
        qputenv("DISPLAY", m_savedDisplay);
    else
        qunsetenv("DISPLAY");
}

bool XvfbServer::IsRunning() const
{
    // Clients talk to the nested server when there is one, so its state decides, even if the host
    // is still up.
    const ChildProcess* answering = m_nested ? m_nested.get() : m_server.get();
    return answering && answering->state() == QProcess::Running;
}

QProcessEnvironment XvfbServer::ClientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder->SubFolder(QStringLiteral("runtime")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The caller's XAUTHORITY and WAYLAND_DISPLAY belong to the desktop the tests were started
    // from, not to this server.
    env.remove(QStringLiteral("XAUTHORITY"));
    // A runtime directory must be open to its owner alone (mode 0700). The line above has to name
    // the folder first, since SubFolder supplies it.
    QFile::setPermissions(m_folder->FilePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return env;
}

ToolResult XvfbServer::XdoTool(const QStringList& args, int timeoutMs) const
{
    if (!IsRunning())
        throw std::logic_error("XvfbServer::XdoTool: the server is not running");
    return ToolProcess::RunChecked(QStringLiteral("xdotool"), args, timeoutMs, ClientEnvironment());
}

QRect XvfbServer::WindowGeometry(const QString& window) const
{
    const ToolResult r = XdoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    int values[4] = {0, 0, 0, 0};
    const char* keys[4] = {"X=", "Y=", "WIDTH=", "HEIGHT="};
    // A line such as "WIDTH=800" sets values[2] to 800. Lines with other keys are ignored, and a
    // key that does not appear leaves its value at 0.
    for (const QByteArray& line : r.out.split('\n'))
        for (int i = 0; i < 4; ++i)
            if (line.startsWith(keys[i]))
                values[i] = line.mid(int(qstrlen(keys[i]))).toInt();
    return QRect(values[0], values[1], values[2], values[3]);
}

QImage XvfbServer::Screenshot() const
{
    const QString shot = m_folder->FilePath(QStringLiteral("desktop.png"));
    // The result of ffmpeg is not looked at, so an old picture must not remain: after a failed
    // grab the file is absent and the returned image is null.
    QFile::remove(shot);
    const QString size = QStringLiteral("%1x%2").arg(m_screen.width()).arg(m_screen.height());
    ToolProcess::Run(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"), size,
                      QStringLiteral("-i"), Display(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                      QStringLiteral("-y"), shot},
                     30000, ClientEnvironment());
    return QImage(shot);
}

} // namespace zvtest
