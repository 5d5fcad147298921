#pragma once
// A live RTSP server (GStreamer's, run by python3-gi) sending a test picture in H.264 and a
// 1 kHz tone in AAC on rtsp://127.0.0.1:<port>/live, encoded as they are sent. A child of the
// test; stopped with the object.
//
//   zvtest::RtspTestServer rtsp;
//   rtsp.Start(320, 240);
//   open(rtsp.Url());
// Main thread only.
#include <QString>

#include <memory>

namespace zvtest {

class ChildProcess;

class RtspTestServer
{
public:
    RtspTestServer();
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    // Returns once the server accepts connections; throws with its output when it does not.
    void Start(int width, int height, int timeoutMs = 20000);
    void Stop();
    QString Url() const;
    quint16 Port() const { return m_port; }

private:
    std::unique_ptr<ChildProcess> m_process;
    quint16 m_port = 0;
};

} // namespace zvtest
