#pragma once
// Live streams on real peers for the network-input tests, each sending a loop of one clip:
//   HttpFlv  ffmpeg serving FLV over HTTP to one client (ffmpeg -listen 1)
//   Hls      ffmpeg publishing to nginx's RTMP module, read back as nginx's HLS over HTTP
//   Rtsp     GStreamer's RTSP server (its own test picture and a 1 kHz tone, not the clip)
//   Rtmp     ffmpeg publishing to nginx's RTMP module, read back over RTMP
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/RtspTestServer.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QString>

#include <memory>
#include <stdexcept>

namespace nettest {

enum class Peer { HttpFlv, Hls, Rtsp, Rtmp };

inline const char* PeerName(Peer peer)
{
    switch (peer) {
    case Peer::HttpFlv:
        return "HttpFlv";
    case Peer::Hls:
        return "Hls";
    case Peer::Rtsp:
        return "Rtsp";
    case Peer::Rtmp:
        return "Rtmp";
    }
    return "?";
}

class LiveStream {
public:
    // Starts the peer and returns once a reader can open the stream. `clip` is sent in a loop
    // (not used by Rtsp, which makes its own 320x240 picture).
    LiveStream(Peer peer, const QString& clip, const zvtest::FfmpegStreamer::Options& options = {}) : m_peer(peer)
    {
        switch (peer) {
        case Peer::HttpFlv: {
            zvtest::FfmpegStreamer::Options o = options;
            o.listen = true;
            // A port picked here can be taken by a server of a test running beside this one
            // before ffmpeg binds it: ffmpeg then ends, and another port is picked.
            for (int attempt = 0; attempt < 3 && m_url.isEmpty(); ++attempt) {
                const quint16 port = zvtest::LoopbackPort::Pick();
                const QString url = QStringLiteral("http://127.0.0.1:%1/live.flv").arg(port);
                m_streamer.Start(clip, url, o);
                if (m_streamer.WaitUntilServing(port))
                    m_url = url;
                else if (m_streamer.IsRunning())
                    throw std::runtime_error(("the HTTP-FLV server did not listen: " + m_streamer.Log()).toStdString());
            }
            if (m_url.isEmpty())
                throw std::runtime_error(("the HTTP-FLV server found no free port: " + m_streamer.Log()).toStdString());
            break;
        }
        case Peer::Hls:
        case Peer::Rtmp: {
            zvtest::NginxRtmpServer::Options o;
            o.record = false;
            o.hls = peer == Peer::Hls;
            m_nginx = std::make_unique<zvtest::NginxRtmpServer>(o);
            m_nginx->Start();
            m_streamer.Start(clip, m_nginx->RtmpUrl(QStringLiteral("live"), QStringLiteral("cam")), options);
            if (!m_nginx->WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam"), 20000))
                throw std::runtime_error(("nothing was published: " + m_streamer.Log()).toStdString());
            if (peer == Peer::Rtmp) {
                m_url = m_nginx->RtmpUrl(QStringLiteral("live"), QStringLiteral("cam"));
            } else {
                m_url = m_nginx->HlsUrl(QStringLiteral("live"), QStringLiteral("cam"));
                // A live playlist is read from a few segments before its end.
                const QString playlist = m_nginx->WwwFolder() + QStringLiteral("/hls/live/cam.m3u8");
                const bool ready = zvtest::WaitFor(
                    [&] {
                        QFile f(playlist);
                        return f.open(QIODevice::ReadOnly) && f.readAll().count("#EXTINF") >= 3;
                    },
                    30000, 50);
                if (!ready)
                    throw std::runtime_error("nginx wrote no HLS playlist");
            }
            break;
        }
        case Peer::Rtsp:
            m_rtsp.Start(320, 240);
            m_url = m_rtsp.Url();
            break;
        }
    }

    QString Url() const { return m_url; }
    Peer Kind() const { return m_peer; }
    zvtest::NginxRtmpServer* Nginx() { return m_nginx.get(); }

    // The sender goes away as a publisher or a camera that stops.
    void StopSending()
    {
        if (m_peer == Peer::Rtsp)
            m_rtsp.Stop();
        else
            m_streamer.Stop();
    }

private:
    Peer m_peer;
    QString m_url;
    std::unique_ptr<zvtest::NginxRtmpServer> m_nginx;
    zvtest::FfmpegStreamer m_streamer;
    zvtest::RtspTestServer m_rtsp;
};

// nginx's RTMP module with nothing published yet on live/cam. A reader started on Url() waits on
// the name, so once WaitForReader() holds, it gets what a publisher then sends from its very start.
class EmptyRtmpName {
public:
    EmptyRtmpName() : m_nginx(NoRecording()) { m_nginx.Start(); }

    QString Url() const { return m_nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam")); }
    bool WaitForReader(int timeoutMs = 10000) const
    {
        return zvtest::WaitFor([&] { return m_nginx.StatXml().contains("<nclients>1</nclients>"); }, timeoutMs, 20);
    }

private:
    static zvtest::NginxRtmpServer::Options NoRecording()
    {
        zvtest::NginxRtmpServer::Options o;
        o.record = false;
        return o;
    }

    zvtest::NginxRtmpServer m_nginx;
};

} // namespace nettest
