#pragma once
// A TCP server on 127.0.0.1 that records every byte a client sends and answers
// each connection with a fixed script: the pieces of a reply, each sent on its
// own, and then either a close or silence. It lets a test see exactly what a
// client wrote and feed it replies a real server would rarely produce (split at
// odd places, close-delimited, none at all).
//
//   zvtest::ScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "{}"}});
//   ... client talks to 127.0.0.1:server.Port() ...
//   server.WaitUntilEnded(1);  server.Received()[0]
//
// A connection is answered once its request is complete (head and the body its
// Content-Length announces) or the client stops sending. Connections are served
// one after another, in accept order.
//
// Threads: the server runs its own thread, started by the constructor and joined
// by the destructor. The other methods may be called from any thread.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zvtest {

class ScriptedTcpServer
{
public:
    struct Script {
        QList<QByteArray> pieces;   // sent in order after the request
        bool keepOpen = false;      // after the pieces: stay silent instead of closing
    };
    // Sent between the pieces and the close (or silence): `bytes` bytes that `generate` makes,
    // block by block (offset, size), each sent once the client has taken the one before: a body
    // of any size that is never held whole.
    struct GeneratedBody {
        qint64 bytes = 0;
        std::function<QByteArray(qint64 offset, int size)> generate;
    };

    explicit ScriptedTcpServer(const Script& script);
    ScriptedTcpServer(const Script& script, const GeneratedBody& body);
    ~ScriptedTcpServer();
    ScriptedTcpServer(const ScriptedTcpServer&) = delete;
    ScriptedTcpServer& operator=(const ScriptedTcpServer&) = delete;

    quint16 Port() const { return m_port; }
    // Bytes received on each connection that has ended, in accept order.
    QList<QByteArray> Received() const;
    // True once `connections` connections have ended (closed by either side).
    bool WaitUntilEnded(int connections, int timeoutMs = 10000) const;
    // True once the requests of `connections` connections have arrived whole
    // (and were answered with the script).
    bool WaitUntilAnswered(int connections, int timeoutMs = 10000) const;

private:
    void Run();
    void Serve(int fd);
    bool Stopping() const;
    void SendGenerated(int fd);

    Script m_script;
    GeneratedBody m_body;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    QList<QByteArray> m_received;
    int m_answered = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace zvtest
