/*
 * Copies the built program into a folder of its own, starts it on a private X server and drives
 * its windows from outside with xdotool. ConsoleFolder prepares the files and reads the logs,
 * while XvfbConsole owns the process or merely watches one by its id. Windows are found by process
 * id and title, and the waiting methods poll that search or the screen through WaitFor. The pop-up
 * methods judge success by the number of visible windows before and after a click.
 */
#include "tests/support/XvfbConsole.h"

#include "core/ZvIniConfig.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>

namespace zvtest {

ConsoleFolder::ConsoleFolder()
{
    // A missing program or a failed copy does not throw; it shows in Ok().
    m_ok = QFile::copy(BuiltProgram(), Program());
}

QString ConsoleFolder::BuiltProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZVCorvanta");
}

void ConsoleFolder::SetConfig(const QString& key, const QString& value)
{
    WriteIniValue(m_folder.FilePath(QStringLiteral("config.ini")), QStringLiteral("config"), key, value);
}

QString ConsoleFolder::LogText(const QString& programFolder)
{
    const QDir logs(programFolder + QStringLiteral("/log"));
    QString text;
    for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Keeps the bytes up to the last newline: "a\nb" gives "a\n". Without a newline
        // lastIndexOf returns -1, so nothing is taken from the file.
        text += QString::fromUtf8(bytes.left(bytes.lastIndexOf('\n') + 1));
    }
    return text;
}

XvfbConsole::XvfbConsole(const XvfbServer& x, const ConsoleFolder& folder, const QProcessEnvironment& env,
                         const QString& workingFolder)
    : m_x(x)
{
    m_process.setProcessEnvironment(env);
    // The program's stderr goes straight to the test's own stderr, where it shows up in the test
    // output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setWorkingDirectory(workingFolder.isEmpty() ? folder.Path() : workingFolder);
    m_process.start(folder.Program(), QStringList());
    m_started = m_process.waitForStarted(10000);
}

// m_process is never started here, so the destructor has no process of its own to end and the
// attached one is left alone.
XvfbConsole::XvfbConsole(const XvfbServer& x, qint64 pid) : m_x(x), m_attached(pid), m_started(pid > 0) {}

XvfbConsole::~XvfbConsole()
{
    m_process.TerminateAndWait();
}

qint64 XvfbConsole::Pid() const
{
    return m_attached > 0 ? m_attached : m_process.processId();
}

bool XvfbConsole::Running() const
{
    // Signal 0 is not delivered; the call only reports whether the process exists and may be
    // signalled.
    if (m_attached > 0)
        return ::kill(pid_t(m_attached), 0) == 0;
    return m_process.state() == QProcess::Running;
}

QStringList XvfbConsole::Windows(const QString& title) const
{
    // --all makes a window match both the process id and the name. The title is used as a regular
    // expression, anchored at both ends so that a longer title does not match; special characters
    // in it act as patterns, which AllWindows uses with ".*". Run does not throw on a non-zero
    // exit, so a search that prints nothing gives an empty list.
    const ToolResult r = ToolProcess::Run(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(Pid()), QStringLiteral("--name"),
         QLatin1Char('^') + title + QLatin1Char('$')},
        10000, m_x.ClientEnvironment());
    return QString::fromLatin1(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList XvfbConsole::AllWindows() const
{
    return Windows(QStringLiteral(".*")).filter(QRegularExpression(QStringLiteral("^\\d+$")));
}

bool XvfbConsole::ClickToOpen(const QString& window, const QPoint& point, int timeoutMs)
{
    // A window still being built may take a click with nothing yet under it: the one click goes
    // once the window is ready there, and a pop-up that does not follow is a failure.
    QElapsedTimer clock;
    clock.start();
    // Counted before the click, so a pop-up that appears at once is still seen as an increase.
    const int before = AllWindows().size();
    if (!WaitUntilReadyAt(window, point, timeoutMs))
        return false;
    Click(window, point);
    // The pop-up gets what is left of the time but at least one second: if readiness took 19500 of
    // 20000 ms, it still has 1000. The whole call can therefore run a little over timeoutMs.
    return WaitFor([&] { return AllWindows().size() > before; }, int(std::max<qint64>(timeoutMs - clock.elapsed(), 1000)),
                   50);
}

bool XvfbConsole::WaitUntilReadyAt(const QString& window, const QPoint& point, int timeoutMs)
{
    // Ready: the screen around the point shows something (not one plain colour) and shows the
    // same on two looks in a row, so the window is drawn there and no longer changing.
    QImage last;
    return WaitFor(
        [&] {
            // A square of 24 pixels centred on the point. The geometry is read again on each look,
            // so a window that moves meanwhile is followed.
            const QRect around = QRect(Geometry(window).topLeft() + point - QPoint(12, 12), QSize(24, 24));
            const QImage shot = m_x.Screenshot();
            if (shot.isNull())
                return false;
            // Cut to the screen, since a point near an edge would otherwise bring in pixels from
            // outside the image.
            const QImage now = shot.copy(around & shot.rect());
            // The first look has nothing to compare with and never counts as settled, so success
            // takes at least two looks.
            const bool settled = !last.isNull() && now == last;
            last = now;
            if (!settled)
                return false;
            // One pixel that differs from the corner is enough to show that something is drawn.
            const QRgb first = now.pixel(0, 0);
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != first)
                        return true;
            return false;
        },
        timeoutMs, 100);
}

bool XvfbConsole::ClickToClose(const QString& window, const QPoint& point, int timeoutMs)
{
    const int before = AllWindows().size();
    Click(window, point);
    return WaitFor([&] { return AllWindows().size() < before; }, timeoutMs, 50);
}

QString XvfbConsole::WaitForWindow(const QString& title, int timeoutMs)
{
    QString id;
    WaitFor(
        [&] {
            const QStringList ids = Windows(title);
            id = ids.isEmpty() ? QString() : ids.first();
            // Also stops when the program has ended, instead of waiting out the full time; id is
            // then empty, which is why the result of WaitFor is not needed.
            return !id.isEmpty() || !Running();
        },
        timeoutMs, 100);
    return id;
}

QRect XvfbConsole::Geometry(const QString& window) const
{
    return m_x.WindowGeometry(window);
}

void XvfbConsole::Keys(const QString& window, const QList<QStringList>& commands)
{
    // --sync waits until the focus has really changed, so the first keys do not go elsewhere.
    m_x.XdoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    for (const QStringList& command : commands)
        m_x.XdoTool(command);
}

void XvfbConsole::Click(const QString& window, const QPoint& point, int repeat)
{
    // The click command takes no position and acts where the pointer is, so the move has to come
    // first.
    m_x.XdoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
                 QString::number(point.y())});
    m_x.XdoTool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("1")});
}

} // namespace zvtest
