/*
 * Serves loopback connections one at a time on a background thread, recording what arrives and
 * replying from a fixed script. Run accepts a connection and Serve handles it to its end before
 * the next accept. m_mutex guards the stop flag, the recorded bytes and the answer count, and
 * m_cond wakes waiting tests when either of the latter two changes. A pipe interrupts the blocking
 * polls at shutdown.
 */
#include "tests/support/ScriptedTcpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace zvtest {

namespace {

// True once `data` holds a request head and the body its Content-Length announces.
bool RequestComplete(const QByteArray& data)
{
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Header names are case-insensitive, so the search runs on a lower-case copy.
    const QByteArray head = data.left(headEnd).toLower();
    const int at = head.indexOf("content-length:");
    if (at < 0)
        return true;
    const int lineEnd = head.indexOf("\r\n", at);
    // 15 is the length of "content-length:". The head was cut before its blank line, so a last
    // header has no line end and the rest is taken.
    const int length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
    // With headEnd at 40 and 46 bytes received, the body so far is 46 - 44 = 2 bytes.
    return data.size() - (headEnd + 4) >= length;
}

} // namespace

ScriptedTcpServer::ScriptedTcpServer(const Script& script) : ScriptedTcpServer(script, GeneratedBody()) {}

ScriptedTcpServer::ScriptedTcpServer(const Script& script, const GeneratedBody& body)
    : m_script(script), m_body(body)
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left at 0, so the kernel chooses a free one at bind and getsockname reads it
    // back.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("ScriptedTcpServer: cannot listen");
    m_port = ntohs(address.sin_port);
    // The thread starts last because Run uses the listening socket and the pipe straight away.
    m_thread = std::thread([this] { Run(); });
}

ScriptedTcpServer::~ScriptedTcpServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    // The flag is set before this byte is written, so a woken loop finds it. The byte is never
    // read, which keeps the pipe readable for later polls too. The descriptors are closed after
    // the join, when the thread no longer uses them.
    const char byte = 1;
    (void)!write(m_wake[1], &byte, 1);
    m_thread.join();
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
}

bool ScriptedTcpServer::Stopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void ScriptedTcpServer::Run()
{
    while (!Stopping()) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            Serve(fd);
    }
}

void ScriptedTcpServer::Serve(int fd)
{
    QByteArray received;
    bool answered = false;
    bool peerOpen = true;
    auto answer = [&] {
        answered = true;
        // MSG_NOSIGNAL turns a send to a closed client into an error instead of a SIGPIPE that
        // would end the test program.
        for (const QByteArray& piece : m_script.pieces)
            (void)!send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL);
        SendGenerated(fd);
        // The lock is taken only after SendGenerated, which locks the same non-recursive mutex
        // through Stopping.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answered;
        m_cond.notify_all();
    };
    // Reads the request, answers, then (when keeping the connection open) keeps
    // recording until the client closes or the server stops.
    while (peerOpen && !Stopping()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            continue;
        char block[4096];
        const ssize_t n = recv(fd, block, sizeof block, 0);
        if (n <= 0)
            peerOpen = false;
        else
            received.append(block, int(n));
        if (!answered && (!peerOpen || RequestComplete(received))) {
            if (peerOpen)
                answer();
            if (!m_script.keepOpen)
                break;
        }
    }
    close(fd);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The bytes are published after the close, so a test woken by WaitUntilEnded finds the
    // connection already closed on this side.
    m_received.append(received);
    m_cond.notify_all();
}

void ScriptedTcpServer::SendGenerated(int fd)
{
    constexpr qint64 kBlock = 64 * 1024;
    // A default GeneratedBody has 0 bytes, so its empty generate function is never called. A body
    // of 150000 bytes is requested as 65536, 65536 and 18928 when sends are complete.
    for (qint64 offset = 0; offset < m_body.bytes && !Stopping();) {
        const QByteArray block = m_body.generate(offset, int(std::min(kBlock, m_body.bytes - offset)));
        // A blocking send waits for the client to take the data; it fails once the client closed.
        const ssize_t n = send(fd, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        // A send may take part of a block; the next one is then generated from the first unsent
        // byte, so generate must accept arbitrary offsets.
        offset += n;
    }
}

QList<QByteArray> ScriptedTcpServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool ScriptedTcpServer::WaitUntilEnded(int connections, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before sleeping, so connections that ended earlier count and the
    // call returns at once.
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_received.size() >= connections; });
}

} // namespace zvtest

namespace zvtest {

bool ScriptedTcpServer::WaitUntilAnswered(int connections, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_answered >= connections; });
}

} // namespace zvtest
