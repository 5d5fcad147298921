#pragma once
// ZvRtmpConnection: one RTMP publishing connection through librtmp and the sending of FLV tag
// bodies over it (ZvFlvTags). The three publishers -- the live push (ZvRtmpPusher), the
// audio-only push (ZvRtmpAudioPusher) and the push-line speed test (RtmpFilePusher) -- each own
// one through their common base ZvRtmpPublisher and differ only in how they set it up.
//
// Per connection: the AVC sequence header goes out once, with the first frame that carries both
// SPS and PPS (video before it is dropped); the AAC sequence header goes out before the first
// audio frame and again whenever the audio configuration changes. Every message is sent with a
// full (type 0) chunk header on the publish stream: video and metadata on chunk stream 4, audio on
// chunk stream 5. The first media packet of a connection turns TCP_NODELAY off, so Nagle's
// algorithm batches the small audio messages.
//
// Results: 0 success, -1 failure (one WARNING line). A failure leaves the connection unusable;
// the caller reconnects (Open closes what is left first).
//
// Log lines carry the publisher's names, not this helper's: source <publisher> and operation
// <publisher>::connect, ::close, ::sendPacket, ::sendH264Frame, ::sendSpsAndPps, ::sendAacFrame,
// and LogInterfaceType for the push address, so an operator's search for the publisher's
// operations finds them. A quiet connection (SetQuiet) logs nothing: a push that keeps retrying a
// server that is down says so in its own summary lines instead of five lines per attempt.
//
// Threads: one thread at a time uses a connection (Open, Close, the sends), except Abort, which
// any thread may call: it cuts the socket so that a send or handshake blocked on a peer that
// stopped reading returns at once with a failure, and makes every later Open fail. The socket
// kept for Abort is guarded by m_socketMutex (a leaf lock).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct RTMP;

class ZvRtmpConnection {
public:
    struct Setup {
        std::string url;            // given to the library's URL set-up
        std::string playpath;       // publish name; empty: the name the URL carries
        std::string user;           // publisher authentication (the library's pubUser/pubPasswd);
        std::string password;       //   empty: none
        std::string flashVersion;   // flash version of the connect command; empty: the library's
        int chunkSize = 0;          // outgoing chunk size announced after the connect command;
                                    //   0: the library's 128
        bool nagleFromConnect = false;  // TCP_NODELAY off as soon as the socket connects
        bool logSetupFailure = true;    // "RTMP_SetupURL failed!" when the URL cannot be parsed
        bool logAddress = false;        // log the host and the address it resolves to
    };

    // `logName` is the publisher's class name, used as the source and class of its log lines; a
    // string literal (it is kept, not copied).
    explicit ZvRtmpConnection(const char* logName);
    ~ZvRtmpConnection();  // Close
    ZvRtmpConnection(const ZvRtmpConnection&) = delete;
    ZvRtmpConnection& operator=(const ZvRtmpConnection&) = delete;

    // Closes any earlier connection, then connects in publish mode: 0 when the server accepted the
    // publish, -1 otherwise.
    int Open(const Setup& setup);
    // Ends the connection; forgets the sequence headers sent. Logs "ZvRtmpPusher::close".
    void Close();
    // Any thread. See the header comment.
    void Abort();
    bool IsAborted() const { return m_bAborted.load(); }

    // One RTMP message: header bytes then payload bytes, type 9 on chunk stream 4, any other type
    // on chunk stream 5, full chunk header, the publish stream's id.
    int SendPacket(int type, const uint8_t* header, int headerLength, const uint8_t* payload,
                   int payloadLength, uint32_t timeStamp);
    // The metadata message (type 18, chunk stream 4, time stamp 0). Logs nothing.
    int SendMetadata(const uint8_t* body, int length);
    int SendH264Frame(const uint8_t* data, int length, bool key, uint32_t timeStamp);
    int SendAacFrame(const uint8_t* data, int length, uint32_t timeStamp);
    int SendSpsAndPps(const uint8_t* sps, int spsLength, const uint8_t* pps, int ppsLength,
                      uint32_t timeStamp);

    // The library's socket of the open connection, -1 when closed (for socket options in tests).
    int Socket() const;
    bool IsOpen() const { return m_pstRtmp != nullptr; }

    // While quiet, nothing is logged (the owning thread's choice, attempt by attempt).
    void SetQuiet(bool quiet) { m_bQuiet = quiet; }
    bool IsQuiet() const { return m_bQuiet; }
    // The publisher's name for the log.
    const char* LogName() const { return m_pLogName; }
    // One WARNING line as <publisher>:<publisher>::<function> (or `function` alone when it is a
    // free function of the publisher's source); nothing while quiet. The publishers log their own
    // connect and metadata lines through it too.
    void Log(const char* function, bool member, int line, const char* format, ...) const
        __attribute__((format(printf, 5, 6)));

private:
    bool ConnectSocket(const Setup& setup);
    bool AnnounceChunkSize(int chunkSize);
    void LogInterfaceType();
    void SetAbortSocket(int fd);

    const char* const m_pLogName;
    bool m_bQuiet = false;

    RTMP* m_pstRtmp = nullptr;
    int m_iFirstPacket = 1;
    bool m_bVideoConfigSent = false;
    bool m_bAudioConfigSent = false;
    std::string m_lastSps;
    std::string m_lastPps;
    std::string m_lastAudioConfig;

    // The library keeps pointers into these for the connection's life.
    std::string m_url;
    std::string m_playpath;
    std::string m_user;
    std::string m_password;
    std::string m_flashVersion;

    std::atomic<bool> m_bAborted{false};
    mutable std::mutex m_socketMutex;
    int m_iAbortSocket = -1;  // a duplicate of the library's socket; guarded by m_socketMutex
};
