#pragma once
// A minimal RTMP server on 127.0.0.1 for the publisher tests: it takes the handshake, answers
// connect, createStream and publish the way a live server does, and records every message the
// client sends (chunk stream, type, time stamp, stream id, body), so tests can check the exact
// message layout on the wire. It can stop reading (a server that no longer keeps up: the client's
// sends block once the socket buffers are full, a few MiB on loopback) and cut the client off.
//
//   LoopbackRtmpServer server;
//   pusher.connect(server.Url("live", "abc"), "", "", "");
//   ASSERT_TRUE(server.WaitForPublish(10000));
//   auto msgs = server.Messages();
//
// One client at a time; a new connection is taken once the previous one has closed.
// Thread safety: the public methods may be called from any thread.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rtmptest {

// AMF0 values as far as the tests need them.
struct AmfValue {
    enum Type { Number, Boolean, String, Object, Null, Undefined, EcmaArray, End, Unsupported };
    Type type = Undefined;
    double number = 0;
    bool boolean = false;
    std::string text;
    std::vector<std::pair<std::string, AmfValue>> properties;  // objects, in order

    const AmfValue* Find(const std::string& name) const;
};

// Decodes the AMF0 values of a body in order; stops at the first value it cannot read.
std::vector<AmfValue> DecodeAmf0(const std::vector<uint8_t>& body);

struct RtmpMessage {
    int connection = 0;   // 1 for the first client connection, 2 for the next, ...
    int chunkStream = 0;
    int headerFormat = 0; // chunk header type of the message's first chunk (0: full header)
    int type = 0;
    uint32_t timestamp = 0;
    uint32_t streamId = 0;
    std::vector<uint8_t> body;

    bool IsVideo() const { return type == 9; }
    bool IsAudio() const { return type == 8; }
    // Video: 0x17/0x27 then 0 (sequence header) or 1 (frame); audio: 0xAF then 0 or 1.
    bool IsSequenceHeader() const { return body.size() >= 2 && (IsVideo() || IsAudio()) && body[1] == 0; }
    bool IsKeyFrame() const { return IsVideo() && !body.empty() && body[0] == 0x17; }
    std::string Command() const;  // the command name of a type 20 message
};

class LoopbackRtmpServer {
public:
    LoopbackRtmpServer();   // listening when constructed
    ~LoopbackRtmpServer();  // closes everything and joins its thread

    uint16_t Port() const { return m_port; }
    QString Url(const QString& app, const QString& stream) const;

    std::vector<RtmpMessage> Messages();
    // Media messages (audio, video, data) only.
    std::vector<RtmpMessage> MediaMessages();
    int Connections() const { return m_connections.load(); }
    // The publish name of the last publish command; empty before any.
    std::string PublishName();
    // The properties of the last connect command's object.
    AmfValue ConnectObject();
    // Size of the chunks the client sends, as it announced (128 until it announces one).
    int ClientChunkSize() const { return m_clientChunkSize.load(); }

    // Waits (generous limit) until a publish has been answered / a condition on the messages holds.
    // `done` runs under the server's lock: it must not call the server.
    bool WaitForPublish(int timeoutMs, int connection = 0);
    bool WaitFor(const std::function<bool(const std::vector<RtmpMessage>&)>& done, int timeoutMs);

    // false: stop reading from the client (takes effect before the next read); true: read again.
    void SetReading(bool on);
    // Stop reading as soon as a publish has been answered (the client's first media waits).
    void StallAfterPublish(bool on) { m_stallAfterPublish = on; }
    // Closes the current client connection.
    void CutClient();

private:
    void Run();
    void Serve(int fd);
    bool ReadExact(int fd, uint8_t* data, size_t length);
    bool WriteAll(int fd, const std::vector<uint8_t>& data);
    bool HandleMessage(int fd, const RtmpMessage& message);
    void SendCommand(int fd, int chunkStream, uint32_t streamId, const std::vector<uint8_t>& body);

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_stallAfterPublish{false};
    std::atomic<bool> m_cut{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_clientChunkSize{128};
    std::thread m_thread;

    std::mutex m_mutex;  // guards the members below
    std::condition_variable m_changed;
    std::vector<RtmpMessage> m_messages;
    std::string m_publishName;
    int m_publishedConnection = 0;
    AmfValue m_connectObject;
};

} // namespace rtmptest
