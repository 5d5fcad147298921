/*
 * Runs a private nginx with the RTMP module on two loopback ports, one for RTMP and one for HTTP,
 * with its configuration, logs, recordings and HLS files in a temporary folder. Start picks the
 * ports, writes the configuration and waits until both ports accept connections; the ports are
 * then kept, so URLs stay valid across Restart. The publishing checks read nginx's own statistics
 * page over HTTP and look for the stream in its XML, so they need a running server.
 */
#include "tests/support/NginxRtmpServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>
#include <QXmlStreamReader>

#include <stdexcept>

namespace zvtest {

namespace {

const char kModulePath[] = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

QString NginxProgram()
{
    // The sbin folder is often not in the PATH of ordinary users, so the usual place is tried
    // before a search by name.
    return QFileInfo::exists(QStringLiteral("/usr/sbin/nginx")) ? QStringLiteral("/usr/sbin/nginx")
                                                                : QStringLiteral("nginx");
}

// A file that cannot be opened reads as empty text, so collecting logs for an error message cannot
// fail itself.
QString ReadText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Walks the statistics XML and reports whether app/stream has a publisher.
bool StatShowsPublisher(const QByteArray& xml, const QString& app, const QString& stream)
{
    QXmlStreamReader r(xml);
    QStringList path;  // element names from the root
    QString currentApp;
    QString currentStream;
    // An XML error also ends the loop, so an empty or cut-off reply counts as no publisher.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            if (name == QLatin1String("name")) {
                // The same tag names both applications and streams; the enclosing element tells
                // which.
                const QString parent = path.value(path.size() - 1);
                const QString text = r.readElementText();
                if (parent == QLatin1String("application"))
                    currentApp = text;
                else if (parent == QLatin1String("stream"))
                    currentStream = text;
                continue;  // readElementText consumed the end element
            }
            // Needs the stream's name to come before its publishing element. The parent check
            // passes over publishing marks nested deeper, such as those of single clients.
            if (name == QLatin1String("publishing") && path.value(path.size() - 1) == QLatin1String("stream")
                && currentApp == app && currentStream == stream)
                return true;
            // Forgets the previous stream's name, so that it cannot be matched against this one.
            if (name == QLatin1String("stream"))
                currentStream.clear();
            path << name;
        } else if (r.isEndElement()) {
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    return false;
}

} // namespace

NginxRtmpServer::NginxRtmpServer() : NginxRtmpServer(Options()) {}

NginxRtmpServer::NginxRtmpServer(const Options& options)
    : m_options(options), m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-nginx")))
{
    // nginx creates the last folder of its temp paths but not the parents, so tmp has to exist
    // before it starts.
    m_folder->SubFolder(QStringLiteral("tmp"));
    m_folder->SubFolder(QStringLiteral("www"));
    for (const QString& app : m_options.applications) {
        m_folder->SubFolder(QStringLiteral("record/") + app);
        if (m_options.hls)
            m_folder->SubFolder(QStringLiteral("www/hls/") + app);
    }
}

NginxRtmpServer::~NginxRtmpServer()
{
    // Runs in the destructor body, so nginx has been told to stop before the members, the folder
    // among them, are destroyed.
    Stop(3000);
}

void NginxRtmpServer::WriteConfig() const
{
    const QString dir = m_folder->Path();
    QString conf;
    QTextStream s(&conf);
    // One process, in the foreground, so the test owns its pid. Running as
    // root with master_process off never switches user, so the recordings
    // land in our root-owned folder.
    s << "daemon off;\n"
      << "master_process off;\n"
      << "worker_processes 1;\n"
      << "pid " << dir << "/nginx.pid;\n"
      << "lock_file " << dir << "/nginx.lock;\n"
      << "error_log " << dir << "/error.log info;\n"
      << "load_module " << kModulePath << ";\n"
      << "events { worker_connections 256; }\n"
      << "rtmp {\n  server {\n"
      << "    listen 127.0.0.1:" << m_rtmpPort << ";\n"
      << "    chunk_size 4096;\n";
    for (const QString& app : m_options.applications) {
        s << "    application " << app << " {\n      live on;\n";
        if (m_options.record) {
            // With record_unique on, nginx adds a time stamp to the file name, which keeps
            // repeated recordings of one stream apart.
            s << "      record all;\n"
              << "      record_path " << RecordFolder(app) << ";\n"
              << "      record_unique " << (m_options.recordUnique ? "on" : "off") << ";\n";
        }
        // One URL receives both events. An error answer to on_publish refuses the publisher, while
        // on_publish_done only reports the end.
        if (!m_options.publishNotifyUrl.isEmpty()) {
            s << "      on_publish " << m_options.publishNotifyUrl << ";\n"
              << "      on_publish_done " << m_options.publishNotifyUrl << ";\n";
        }
        // One-second fragments in a four-second playlist make HLS output appear quickly. The path
        // must match the one HlsUrl builds.
        if (m_options.hls) {
            s << "      hls on;\n"
              << "      hls_path " << WwwFolder() << "/hls/" << app << ";\n"
              << "      hls_fragment 1s;\n"
              << "      hls_playlist_length 4s;\n";
        }
        s << "    }\n";
    }
    // The temp paths replace nginx's built-in ones, which may not be writable for the user running
    // the tests.
    s << "  }\n}\n"
      << "http {\n"
      << "  access_log off;\n"
      << "  client_body_temp_path " << dir << "/tmp/body;\n"
      << "  proxy_temp_path " << dir << "/tmp/proxy;\n"
      << "  fastcgi_temp_path " << dir << "/tmp/fastcgi;\n"
      << "  uwsgi_temp_path " << dir << "/tmp/uwsgi;\n"
      << "  scgi_temp_path " << dir << "/tmp/scgi;\n"
      << "  types { video/mp4 mp4; video/x-flv flv; application/vnd.apple.mpegurl m3u8; video/mp2t ts; }\n"
      << "  default_type application/octet-stream;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << m_httpPort << ";\n"
      << "    location /stat { rtmp_stat all; }\n"
      << "    location /files/ { alias " << WwwFolder() << "/; }\n"
      << "  }\n}\n";
    s.flush();

    // Rewritten at every launch, as the ports can differ between attempts. The file is closed on
    // return, before nginx reads it.
    QFile f(m_folder->FilePath(QStringLiteral("nginx.conf")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conf.toUtf8()) < 0)
        throw std::runtime_error(("cannot write " + f.fileName()).toStdString());
}

// One attempt with the current ports. True means the process runs and both ports accept; on false
// the process has been told to stop, and bindFailed tells whether the log names a taken port.
bool NginxRtmpServer::LaunchOnce(int timeoutMs, bool* bindFailed)
{
    *bindFailed = false;
    WriteConfig();
    const QString dir = m_folder->Path();
    // ErrorLog then shows this launch rather than an earlier one.
    QFile::remove(m_folder->FilePath(QStringLiteral("error.log")));
    m_process = std::make_unique<ChildProcess>();
    // Startup errors go to stderr, so both channels are gathered in stdout.log.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_folder->FilePath(QStringLiteral("stdout.log")), QIODevice::Append);
    m_process->start(NginxProgram(), {QStringLiteral("-p"), dir + '/', QStringLiteral("-c"),
                                      m_folder->FilePath(QStringLiteral("nginx.conf")), QStringLiteral("-e"),
                                      m_folder->FilePath(QStringLiteral("error.log"))});
    if (!m_process->waitForStarted(5000))
        throw std::runtime_error(("cannot start nginx: " + m_process->errorString()).toStdString());

    // Also ends when the process exits, so a bad configuration fails at once instead of using up
    // the timeout. That is why the state is tested again below.
    const bool up = WaitFor(
        [&] {
            return m_process->state() != QProcess::Running
                   || (LoopbackPort::Accepts(m_rtmpPort, 200) && LoopbackPort::Accepts(m_httpPort, 200));
        },
        timeoutMs, 20);
    if (up && m_process->state() == QProcess::Running)
        return true;

    m_process->TerminateAndWait(2000);
    const QString log = ErrorLog() + ReadText(m_folder->FilePath(QStringLiteral("stdout.log")));
    *bindFailed = log.contains(QLatin1String("Address already in use"));
    return false;
}

void NginxRtmpServer::Start(int timeoutMs)
{
    if (IsRunning())
        return;
    if (!QFileInfo::exists(QString::fromLatin1(kModulePath)))
        throw std::runtime_error("the nginx RTMP module is not installed (libnginx-mod-rtmp)");
    // Another program can take a picked port before nginx binds it, so new ports get three tries.
    // Once a start has succeeded the ports are fixed, and just one try is made with them.
    const int attempts = m_portsFixed ? 1 : 3;
    for (int i = 0; i < attempts; ++i) {
        if (!m_portsFixed) {
            m_rtmpPort = LoopbackPort::Pick();
            do {
                m_httpPort = LoopbackPort::Pick();
            } while (m_httpPort == m_rtmpPort);
        }
        bool bindFailed = false;
        if (LaunchOnce(timeoutMs, &bindFailed)) {
            m_portsFixed = true;
            return;
        }
        // Other ports would not cure any other failure.
        if (!bindFailed)
            break;
    }
    throw std::runtime_error(("nginx did not come up on 127.0.0.1:" + QString::number(m_rtmpPort) + "/"
                              + QString::number(m_httpPort) + "\n" + ErrorLog()
                              + ReadText(m_folder->FilePath(QStringLiteral("stdout.log"))))
                                 .toStdString());
}

void NginxRtmpServer::Stop(int timeoutMs)
{
    if (m_process)
        m_process->TerminateAndWait(timeoutMs);
    m_process.reset();
}

// Ends nginx without a chance to shut down in order, as in a crash, then waits so that the process
// is gone on return. A later Start uses the same ports.
void NginxRtmpServer::Kill()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

void NginxRtmpServer::Restart(int timeoutMs)
{
    Stop();
    Start(timeoutMs);
}

void NginxRtmpServer::Pause()
{
    if (m_process)
        m_process->Pause();
}

void NginxRtmpServer::Resume()
{
    if (m_process)
        m_process->Resume();
}

bool NginxRtmpServer::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Start chooses the port, so ask for URLs after it has succeeded.
QString NginxRtmpServer::RtmpUrl(const QString& app, const QString& stream) const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/%2/%3").arg(m_rtmpPort).arg(app, stream);
}

QString NginxRtmpServer::HttpUrl(const QString& relativePath) const
{
    // The configuration maps /files/ to the www folder, so relativePath is a path below
    // WwwFolder().
    return QStringLiteral("http://127.0.0.1:%1/files/%2").arg(m_httpPort).arg(relativePath);
}

QString NginxRtmpServer::HlsUrl(const QString& app, const QString& stream) const
{
    return HttpUrl(QStringLiteral("hls/%1/%2.m3u8").arg(app, stream));
}

QString NginxRtmpServer::WwwFolder() const
{
    return m_folder->FilePath(QStringLiteral("www"));
}

QString NginxRtmpServer::RecordFolder(const QString& app) const
{
    return m_folder->FilePath(QStringLiteral("record/") + app);
}

QStringList NginxRtmpServer::RecordedFiles(const QString& app) const
{
    // An empty app means all configured applications, in their configured order; within each,
    // files are sorted by name.
    const QStringList apps = app.isEmpty() ? m_options.applications : QStringList{app};
    QStringList files;
    for (const QString& a : apps) {
        QDir d(RecordFolder(a));
        for (const QString& name : d.entryList({QStringLiteral("*.flv")}, QDir::Files, QDir::Name))
            files << d.filePath(name);
    }
    return files;
}

QString NginxRtmpServer::ErrorLog() const
{
    return ReadText(m_folder->FilePath(QStringLiteral("error.log")));
}

// Fetches the page over a plain blocking socket. Every failure, including a stopped server or a
// status other than 200, gives an empty array.
QByteArray NginxRtmpServer::StatXml() const
{
    if (!IsRunning())
        return QByteArray();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_httpPort);
    if (!socket.waitForConnected(2000))
        return QByteArray();
    // HTTP/1.0 makes nginx close the connection after the reply, which ends the loop below, and
    // the body comes without chunked encoding.
    socket.write("GET /stat HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // The wait is kept at 1 ms or more, since a negative value would wait forever. A false
        // return means either a closed connection, which ends the loop, or a timeout, left to the
        // deadline.
        if (!socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        reply += socket.readAll();
    }
    reply += socket.readAll();
    // The body starts after the blank line, whose four characters are skipped. nginx puts HTTP/1.1
    // in its status line even when asked with 1.0.
    const int body = reply.indexOf("\r\n\r\n");
    if (!reply.startsWith("HTTP/1.1 200") || body < 0)
        return QByteArray();
    return reply.mid(body + 4);
}

bool NginxRtmpServer::IsPublishing(const QString& app, const QString& stream) const
{
    return StatShowsPublisher(StatXml(), app, stream);
}

bool NginxRtmpServer::WaitForPublishing(const QString& app, const QString& stream, int timeoutMs) const
{
    return WaitFor([&] { return IsPublishing(app, stream); }, timeoutMs, 20);
}

bool NginxRtmpServer::WaitForIdle(const QString& app, const QString& stream, int timeoutMs) const
{
    // IsPublishing is also false when the statistics cannot be read, so a running server and a
    // non-empty page are required first. Otherwise a stopped server would pass as idle.
    return WaitFor([&] { return IsRunning() && !StatXml().isEmpty() && !IsPublishing(app, stream); }, timeoutMs,
                   20);
}

} // namespace zvtest
