/*
 * Builds a double-width Xvfb and runs Xephyr in it as a client, with two screens side by side.
 * Start reads the nested server's display number from its standard output, and Display,
 * ClientEnvironment and Screenshot all depend on that number. Start must therefore have succeeded
 * before a client environment or a screenshot is asked for. The temporary folder holds the
 * server's log and the screenshot file.
 */
#include "tests/support/TwoScreenDesktop.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QFile>

#include <stdexcept>

namespace zvtest {

TwoScreenDesktop::TwoScreenDesktop(QSize monitor)
    : m_monitor(monitor), m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-two-screens")))
{
}

// The nested server is a client of the host, so it is ended first, while the host is still there.
TwoScreenDesktop::~TwoScreenDesktop()
{
    if (m_nested)
        m_nested->TerminateAndWait(5000);
    m_nested.reset();
    m_host.reset();
}

QString TwoScreenDesktop::Display() const
{
    // The number stays at -1 until Start succeeds, and the name is empty until then.
    return m_display >= 0 ? QStringLiteral(":%1").arg(m_display) : QString();
}

void TwoScreenDesktop::Start(int timeoutMs)
{
    // The host needs room for both screens: two monitors of 1280 x 720 need 2560 x 720.
    m_host = std::make_unique<XvfbServer>(QSize(m_monitor.width() * 2, m_monitor.height()));
    m_host->Start(timeoutMs);
    const QString size = QStringLiteral("%1x%2").arg(m_monitor.width()).arg(m_monitor.height());
    m_nested = std::make_unique<ChildProcess>();
    m_nested->setProcessEnvironment(m_host->ClientEnvironment());
    // Sending stderr to a file leaves only the display number to be read from the pipe and keeps
    // the log for the error message below.
    m_nested->setStandardErrorFile(m_folder->FilePath(QStringLiteral("xephyr.log")));
    m_nested->setReadChannel(QProcess::StandardOutput);
    // -displayfd: the server takes the first free display and writes its number once it is ready.
    m_nested->start(QStringLiteral("Xephyr"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     size + QStringLiteral("+0+0"), QStringLiteral("-screen"),
                     size + QStringLiteral("+%1+0").arg(m_monitor.width()), QStringLiteral("+xinerama"),
                     QStringLiteral("-extension"), QStringLiteral("RANDR"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_nested->waitForStarted(5000))
        throw std::runtime_error(("cannot start Xephyr: " + m_nested->errorString()).toStdString());
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    // The number may arrive in pieces, and the newline marks it as complete. The loop also ends
    // when the server exits or time runs out, and the checks after it deal with both.
    while (!answer.contains('\n') && m_nested->state() == QProcess::Running && !deadline.hasExpired()) {
        // Waits in slices of 1 to 100 ms, so an exited server or a passed deadline is noticed
        // soon: with 40 ms left it waits 40.
        m_nested->waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 100)));
        answer += m_nested->readAllStandardOutput();
    }
    bool ok = false;
    // "7\n" gives 7; an empty answer leaves ok false and leads to the error with the log.
    const int display = answer.trimmed().toInt(&ok);
    if (!ok || m_nested->state() != QProcess::Running) {
        QFile log(m_folder->FilePath(QStringLiteral("xephyr.log")));
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        throw std::runtime_error(("Xephyr did not come up:\n" + text).toStdString());
    }
    // Set only after the checks, so a failed start does not leave a display name behind.
    m_display = display;
}

QProcessEnvironment TwoScreenDesktop::ClientEnvironment() const
{
    // The rest of the host's environment is kept; only DISPLAY moves clients from the host to the
    // nested server.
    QProcessEnvironment env = m_host->ClientEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Display());
    return env;
}

QImage TwoScreenDesktop::Screenshot() const
{
    const QString shot = m_folder->FilePath(QStringLiteral("desktop.png"));
    // Without this, a failed grab would return the previous screenshot as if it were new.
    QFile::remove(shot);
    const QString size = QStringLiteral("%1x%2").arg(m_monitor.width() * 2).arg(m_monitor.height());
    // Run does not throw on a non-zero exit; if ffmpeg wrote no file, the image loaded below is
    // null.
    ToolProcess::Run(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"), size,
                      QStringLiteral("-i"), Display(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                      QStringLiteral("-y"), shot},
                     30000, ClientEnvironment());
    return QImage(shot);
}

} // namespace zvtest
