#include "tests/support/XvfbServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zvtest {

XvfbServer::XvfbServer(QSize screen, int depth)
    : m_screen(screen), m_depth(depth), m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-xvfb")))
{
}

XvfbServer::~XvfbServer()
{
    Stop();
}

QString XvfbServer::Display() const
{
    return m_display >= 0 ? QStringLiteral(":%1").arg(m_display) : QString();
}

QString XvfbServer::Log() const
{
    QFile f(m_folder->FilePath(QStringLiteral("xvfb.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void XvfbServer::Start(int timeoutMs)
{
    if (IsRunning())
        return;
    m_server = std::make_unique<ChildProcess>();
    m_server->setStandardErrorFile(m_folder->FilePath(QStringLiteral("xvfb.log")));
    m_server->setReadChannel(QProcess::StandardOutput);
    // -displayfd: Xvfb takes the first free display and writes its number once it is ready.
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x%3").arg(m_screen.width()).arg(m_screen.height()).arg(m_depth),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(5000))
        throw std::runtime_error(("cannot start Xvfb: " + m_server->errorString()).toStdString());

    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    while (!answer.contains('\n') && m_server->state() == QProcess::Running && !deadline.hasExpired()) {
        m_server->waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 100)));
        answer += m_server->readAllStandardOutput();
    }
    bool ok = false;
    const int display = answer.trimmed().toInt(&ok);
    if (!ok || m_server->state() != QProcess::Running) {
        m_server->TerminateAndWait(2000);
        m_server.reset();
        throw std::runtime_error(("Xvfb did not come up:\n" + Log()).toStdString());
    }
    m_display = display;
    m_hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    m_savedDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", Display().toLocal8Bit());
}

void XvfbServer::Stop()
{
    if (!m_server)
        return;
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
    return m_server && m_server->state() == QProcess::Running;
}

QProcessEnvironment XvfbServer::ClientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder->SubFolder(QStringLiteral("runtime")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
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

} // namespace zvtest
