#pragma once
// A private nginx with the RTMP module, started as a child of the test in its
// own temporary folder (config, pid, logs, temp paths, recordings). It never
// touches the system nginx service or /etc/nginx.
//
//   zvtest::NginxRtmpServer nginx;            // application "live", recording on
//   nginx.Start();
//   push(nginx.RtmpUrl("live", "cam1"));       // rtmp://127.0.0.1:<port>/live/cam1
//   ASSERT_TRUE(nginx.WaitForPublishing("live", "cam1", 10000));
//   ... stop pushing ...
//   ASSERT_TRUE(nginx.WaitForIdle("live", "cam1", 10000));
//   zvtest::FfprobeReader probe(nginx.RecordedFiles().value(0));
//
// Each application records what is published to it as <stream>.flv in
// RecordFolder(app) (with record_unique: <stream>-<unix time>.flv, one file per
// publish; two publishes of a stream within one wall-clock second share the name, and
// the second overwrites the first). The HTTP port serves "/stat" (the RTMP module's statistics XML)
// and the files placed in WwwFolder() under "/files/".
// Main thread only.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace zvtest {

class ChildProcess;
class TempFolder;

class NginxRtmpServer
{
public:
    struct Options
    {
        QStringList applications{QStringLiteral("live")};
        bool record = true;
        bool recordUnique = false;  // one file per publish instead of overwriting
        bool hls = false;           // also cut what is published into HLS, served by HlsUrl()
        // When set, every publish and its end are posted to this URL (on_publish and
        // on_publish_done); a publish whose post is not answered with success is refused.
        QString publishNotifyUrl;
    };

    NginxRtmpServer();
    explicit NginxRtmpServer(const Options& options);
    ~NginxRtmpServer();  // stops nginx, removes its folder
    NginxRtmpServer(const NginxRtmpServer&) = delete;
    NginxRtmpServer& operator=(const NginxRtmpServer&) = delete;

    // Starts nginx and returns once the RTMP and HTTP ports accept
    // connections. The first start picks free ports (retrying when another
    // process took one); later starts reuse them. Throws with nginx's error
    // log when it does not come up in timeoutMs.
    void Start(int timeoutMs = 10000);
    // SIGTERM, wait, SIGKILL on timeout. Connected clients are cut off.
    void Stop(int timeoutMs = 5000);
    // SIGKILL at once: a server that vanishes without closing anything.
    void Kill();
    // Stop and start again on the same ports; recordings are kept.
    void Restart(int timeoutMs = 10000);
    bool IsRunning() const;
    // A server that stands still (SIGSTOP) with every connection open, and goes on (SIGCONT).
    void Pause();
    void Resume();

    quint16 RtmpPort() const { return m_rtmpPort; }
    quint16 HttpPort() const { return m_httpPort; }
    QString RtmpUrl(const QString& app, const QString& stream) const;
    // http://127.0.0.1:<port>/files/<relativePath>, served from WwwFolder().
    QString HttpUrl(const QString& relativePath) const;
    QString WwwFolder() const;
    // With Options::hls: http://127.0.0.1:<port>/files/hls/<app>/<stream>.m3u8 (1-s fragments).
    QString HlsUrl(const QString& app, const QString& stream) const;
    QString RecordFolder(const QString& app = QStringLiteral("live")) const;
    // Recorded files of `app` (all applications when empty), sorted paths.
    QStringList RecordedFiles(const QString& app = QString()) const;
    QString ErrorLog() const;

    // The module's statistics XML; empty when nginx does not answer.
    QByteArray StatXml() const;
    // Whether a client is publishing app/stream right now.
    bool IsPublishing(const QString& app, const QString& stream) const;
    bool WaitForPublishing(const QString& app, const QString& stream, int timeoutMs) const;
    // Waits until nobody publishes app/stream (its recording is closed then).
    bool WaitForIdle(const QString& app, const QString& stream, int timeoutMs) const;

private:
    void WriteConfig() const;
    bool LaunchOnce(int timeoutMs, bool* bindFailed);

    Options m_options;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<ChildProcess> m_process;
    quint16 m_rtmpPort = 0;
    quint16 m_httpPort = 0;
    bool m_portsFixed = false;
};

} // namespace zvtest
