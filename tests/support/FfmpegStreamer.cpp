/*
 * Runs ffmpeg as a child process that copies a file to a URL, and lets the test stop, kill or
 * pause it. Start has to come first: until then the control calls do nothing, the state queries
 * answer false and the log is empty. Waiting for a server works without connecting, by looking up
 * the listening sockets of a port in /proc/net/tcp and then searching the process's open files for
 * one of them.
 */
#include "tests/support/FfmpegStreamer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zvtest {

namespace {

// The inodes of the sockets listening on 127.0.0.1:port (or any address).
QList<QByteArray> ListeningInodes(quint16 port)
{
    QList<QByteArray> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    // The table shows ports as four upper-case hex digits, so port 1935 is looked for as ":078F";
    // without the padding the suffix would not match.
    const QByteArray suffix = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // The inode is field 9, so a shorter line, such as the empty one after the last newline,
        // cannot be used.
        if (fields.size() < 10)
            continue;
        const QByteArray& local = fields[1];
        const bool loopbackOrAny = local.startsWith("0100007F") || local.startsWith("00000000");
        if (loopbackOrAny && local.endsWith(suffix) && fields[3] == "0A")
            inodes << fields[9];
    }
    return inodes;
}

// True when one of the process's open files is one of those sockets.
bool OwnsOneOf(qint64 pid, const QList<QByteArray>& inodes)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // A socket's link points to no real path, so Qt takes it for a broken link and lists it only
    // with QDir::System.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // Qt turns the link target into an absolute path, with the directory put before
        // "socket:[<inode>]", which is why only the end is compared.
        const QByteArray target = QFile::symLinkTarget(fd.absoluteFilePath()).toUtf8();
        for (const QByteArray& inode : inodes)
            if (target.endsWith("socket:[" + inode + "]"))
                return true;
    }
    return false;
}

} // namespace

FfmpegStreamer::FfmpegStreamer() = default;

FfmpegStreamer::~FfmpegStreamer()
{
    if (m_process) {
        // SIGKILL also ends a child that Pause has stopped; SIGTERM would stay pending until it is
        // resumed.
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void FfmpegStreamer::Start(const QString& inputFile, const QString& url)
{
    Start(inputFile, url, Options());
}

void FfmpegStreamer::Start(const QString& inputFile, const QString& url, const Options& options)
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                     QStringLiteral("warning")};
    // The pace and loop options apply to the input, so they have to stand before -i.
    if (options.readRate == 1.0)
        args << QStringLiteral("-re");
    else
        args << QStringLiteral("-readrate") << QString::number(options.readRate);
    if (options.loop)
        args << QStringLiteral("-stream_loop") << QStringLiteral("-1");
    // All streams are mapped and copied. outputArgs comes after "-c copy", so a codec option given
    // there can override the copying for its stream.
    args << QStringLiteral("-i") << inputFile << QStringLiteral("-map") << QStringLiteral("0")
         << QStringLiteral("-c") << QStringLiteral("copy") << options.outputArgs << QStringLiteral("-f")
         << options.format;
    if (options.listen)
        args << QStringLiteral("-listen") << QStringLiteral("1");
    args << url;

    m_process = std::make_unique<ChildProcess>();
    // ffmpeg writes its messages to stderr; merging the channels is what lets Log find them on the
    // standard output it reads.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(QStringLiteral("ffmpeg"), args);
    // This proves only that the program was launched. A bad file or an unreachable URL shows
    // later, when the process ends.
    if (!m_process->waitForStarted(5000))
        throw std::runtime_error(("cannot start ffmpeg: " + m_process->errorString()).toStdString());
}

void FfmpegStreamer::Stop(int timeoutMs)
{
    if (m_process)
        m_process->TerminateAndWait(timeoutMs);
}

void FfmpegStreamer::Kill()
{
    if (m_process) {
        m_process->kill();
        m_process->WaitForExit(5000);
    }
}

void FfmpegStreamer::Pause()
{
    if (m_process)
        m_process->Pause();
}

void FfmpegStreamer::Resume()
{
    if (m_process)
        m_process->Resume();
}

bool FfmpegStreamer::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString FfmpegStreamer::Log() const
{
    return m_process ? QString::fromUtf8(m_process->readAll()) : QString();
}

bool FfmpegStreamer::WaitUntilListening(const ChildProcess& server, quint16 port, int timeoutMs)
{
    bool ended = false;
    const bool serving = WaitFor(
        [&] {
            // A server that has ended stops the polling at once instead of using up the time-out,
            // and the flag then turns the result into false.
            ended = server.state() != QProcess::Running;
            const QList<QByteArray> inodes = ListeningInodes(port);
            return ended || (!inodes.isEmpty() && OwnsOneOf(server.processId(), inodes));
        },
        timeoutMs, 20);
    return serving && !ended;
}

bool FfmpegStreamer::WaitUntilServing(quint16 port, int timeoutMs) const
{
    return m_process && WaitUntilListening(*m_process, port, timeoutMs);
}

} // namespace zvtest
