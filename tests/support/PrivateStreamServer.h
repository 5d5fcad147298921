#pragma once
// A private-stream server for tests: speaks the console's private low-latency protocol (24-byte
// big-endian header: length, 0xCAFEDEAD, command, sequence, 64-bit requester; protobuf bodies
// of package zelvo.screenshot) on 127.0.0.1 and sends one stream made with ffmpeg at test time:
//   client sends 3002 (header only)  -> server answers 3002 with packet_codeinfo
//   client sends 3001 (header only)  -> server sends every frame as a 3003 packet_response, in
//                                       time order at real-time pace, looping the media
// One client at a time (a new connection replaces the old one). The server encodes what it
// sends itself, byte by byte, independent of the console's own header code.
//
//   zvtest::MediaFixtures media;
//   auto stream = zvtest::PrivateStreamServer::MakeStream(media, params);  // H.264 + AAC
//   zvtest::PrivateStreamServer server;
//   server.Start(stream);
//   open(server.Url());                                                    // zvdc://127.0.0.1:<port>
//
// Delivery can be cut into small writes (each message split into pieces of chunkBytes) or
// coalesced (everything due within coalesceMs written at once), so the client sees messages
// split or joined anywhere in its reads.
//
// Threads: the server runs on a thread of its own; every public call may be made from any
// thread (m_mutex guards the shared state).
#include "tests/support/MediaFixtures.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zvtest {

class PrivateStreamServer
{
public:
    struct CodeInfo
    {
        uint32_t videoCodeType = 27;     // H.264 in FFmpeg's numbering (not read by the client)
        uint32_t audioCodeType = 86018;  // AAC in FFmpeg's numbering
        uint32_t audioChannels = 2;
        uint32_t audioSampleRate = 48000;
        uint32_t audioBitRate = 128000;
        uint32_t audioChannelLayout = 3; // front left + right
        uint32_t audioProfile = 1;       // AAC LC
    };
    struct Frame
    {
        uint32_t frameType = 0;          // 0 video, 1 audio
        uint32_t timeMs = 0;
        QByteArray body;                 // an H.264 access unit or a raw AAC frame
    };
    struct Stream
    {
        CodeInfo info;
        std::vector<Frame> frames;       // in time order
        uint32_t durationMs = 0;         // one loop
    };
    struct Options
    {
        int chunkBytes = 0;              // > 0: messages are written in pieces of this size
        int coalesceMs = 0;              // > 0: frames due within this span go in one write
    };

    // A stream from a clip made with ffmpeg: H.264 baseline (pictures in display order, one
    // access unit per picture) and AAC, with the codec parameters taken from the AAC headers.
    static Stream MakeStream(MediaFixtures& media, const MediaFixtures::VideoParams& params);

    // The wire form of one message and of the two bodies.
    static QByteArray Message(uint32_t cmdId, const QByteArray& body, uint32_t sequence = 0, uint64_t requester = 0);
    static QByteArray CodeInfoBody(const CodeInfo& info);
    static QByteArray ResponseBody(const Frame& frame, int64_t frameLength = -1);

    PrivateStreamServer();
    ~PrivateStreamServer();
    PrivateStreamServer(const PrivateStreamServer&) = delete;
    PrivateStreamServer& operator=(const PrivateStreamServer&) = delete;

    void Start(const Stream& stream);
    void Start(const Stream& stream, const Options& options);
    void Stop();
    quint16 Port() const { return m_port; }
    QString Url() const;

    // Connections accepted so far.
    int Connections() const;
    // Every message received from clients, whole (header and body), in order.
    std::vector<QByteArray> Requests() const;
    // Frames sent to the current client since it registered.
    int SentFrames() const;
    // Closes the current client's connection; the server goes on listening.
    void DropClient();
    // Writes bytes to the current client as they are (for broken messages).
    void SendRaw(const QByteArray& bytes);

private:
    void Run();
    void Serve(int client);
    bool SendAll(int client, const QByteArray& bytes);
    bool ReadRequests(int client, QByteArray& pending, bool& registered);

    Stream m_stream;
    Options m_options;
    quint16 m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    int m_client = -1;          // guarded by m_mutex
    int m_connections = 0;
    int m_sentFrames = 0;
    bool m_drop = false;
    std::vector<QByteArray> m_requests;
    std::vector<QByteArray> m_raw;   // waiting to be sent by the server thread
};

} // namespace zvtest
