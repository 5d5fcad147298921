/*
 * Runs a Python RTSP server script as a child process and hands out the loopback URL it serves.
 * Start picks a port, launches the script and waits for it to listen; Url is meaningful once Start
 * has returned. Stop ends the child and may be called repeatedly.
 */
#include "tests/support/RtspTestServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/LoopbackPort.h"

#include <QFileInfo>

#include <stdexcept>

namespace zvtest {

RtspTestServer::RtspTestServer() = default;

RtspTestServer::~RtspTestServer()
{
    Stop();
}

void RtspTestServer::Start(int width, int height, int timeoutMs)
{
    const QString script = QStringLiteral(ZV_SOURCE_DIR "/tests/support/rtsp_test_server.py");
    // Debian's python, which has the GStreamer bindings (not one first on PATH).
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    // A picked port can be taken by another process before the script binds it, so up to three
    // ports are tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = LoopbackPort::Pick();
        m_process = std::make_unique<ChildProcess>();
        // Merging stderr into stdout lets the readAll below see error messages as well as normal
        // output.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(python, {script, QString::number(m_port), QString::number(width), QString::number(height)});
        if (!m_process->waitForStarted(5000))
            throw std::runtime_error(("cannot start " + python + ": " + m_process->errorString()).toStdString());
        if (FfmpegStreamer::WaitUntilListening(*m_process, m_port, timeoutMs))
            return;
        const QString out = QString::fromUtf8(m_process->readAll());
        m_process->TerminateAndWait(2000);
        // Output with "cannot listen" leads to another attempt with a new port; other failures
        // would repeat, so they throw at once.
        if (!out.contains(QLatin1String("cannot listen")))
            throw std::runtime_error(("the RTSP test server did not come up: " + out).toStdString());
    }
    throw std::runtime_error("the RTSP test server found no free port");
}

void RtspTestServer::Stop()
{
    if (m_process)
        m_process->TerminateAndWait(3000);
    m_process.reset();
}

QString RtspTestServer::Url() const
{
    return QStringLiteral("rtsp://127.0.0.1:%1/live").arg(m_port);
}

} // namespace zvtest
