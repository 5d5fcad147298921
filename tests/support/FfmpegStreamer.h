#pragma once
// A live stream sent by the ffmpeg tool, as a camera or an encoder on the network would send
// it: a media file read at its own pace (-re, or -readrate) and, by default, looped for ever,
// copied without re-encoding into
//  - an RTMP server:   streamer.Start(file, nginx.RtmpUrl("live", "cam"));
//  - an HTTP client:   streamer.Start(file, "http://127.0.0.1:<port>/live.flv", {listen = true})
//                      serves the stream to the one client that connects (ffmpeg -listen 1);
//                      WaitUntilServing tells when it accepts.
// The child dies with the test. Main thread only.
#include <QString>
#include <QStringList>

#include <memory>

namespace zvtest {

class ChildProcess;

class FfmpegStreamer
{
public:
    struct Options
    {
        bool loop = true;                 // -stream_loop -1
        QString format = QStringLiteral("flv");
        bool listen = false;              // serve one HTTP client on the URL
        double readRate = 1.0;            // media seconds sent per second
        QStringList outputArgs;           // before the output URL
    };

    FfmpegStreamer();
    ~FfmpegStreamer();  // kills a running stream
    FfmpegStreamer(const FfmpegStreamer&) = delete;
    FfmpegStreamer& operator=(const FfmpegStreamer&) = delete;

    void Start(const QString& inputFile, const QString& url);
    void Start(const QString& inputFile, const QString& url, const Options& options);
    // Ends the stream as a publisher that stops would (SIGTERM: the container is closed).
    void Stop(int timeoutMs = 5000);
    // Ends it as a publisher that dies would (SIGKILL: nothing is closed), and waits for the end.
    void Kill();
    bool IsRunning() const;
    // A publisher that stands still (SIGSTOP) and goes on (SIGCONT): a paced ffmpeg then sends
    // what it missed meanwhile as fast as it can, as a field encoder catching up does.
    void Pause();
    void Resume();
    // What ffmpeg said so far.
    QString Log() const;

    // True once `server` itself listens on 127.0.0.1:port (read from /proc, so no connection is
    // made and a one-client server is not used up); false when it ended first (another program
    // took the port: ports picked by tests running side by side can meet) or on time-out.
    static bool WaitUntilListening(const ChildProcess& server, quint16 port, int timeoutMs = 10000);
    // The same for this stream's ffmpeg serving an HTTP client.
    bool WaitUntilServing(quint16 port, int timeoutMs = 10000) const;

private:
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace zvtest
