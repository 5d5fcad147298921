#include "service/JW_HttpClient.h"

#include "service/DownloadTarget.h"
#include "service/HttpResponseParser.h"
#include "service/SocketHandle.h"
#include "service/ZvTimeClock.h"

#include "core/ZvIniConfig.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <http_parser.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// Waits at most `ms` (capped at one wait step) for `events`; true when ready.
bool WaitStep(int fd, short events, int64_t ms)
{
    pollfd p{fd, events, 0};
    const int wait = int(ms < 0 ? 0 : (ms > kHttpWaitStepMs ? kHttpWaitStepMs : ms));
    return poll(&p, 1, wait) > 0 && (p.revents & (events | POLLERR | POLLHUP));
}

// Waits up to `ms` for `events`, one step at a time so a cancel is seen.
bool WaitFor(int fd, short events, int64_t ms, const std::atomic<bool>* cancel)
{
    uint64_t clock = 0;
    StartTickClock(clock);
    for (;;) {
        if (Cancelled(cancel))
            return false;
        const int64_t left = ms - TickElapsed(clock);
        if (left <= 0)
            return false;
        if (WaitStep(fd, events, left))
            return true;
    }
}

// The first IPv4 address of `host` as dotted text, or empty.
std::string ResolveIpv4(const std::string& host)
{
    if (host.empty())
        return std::string();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::string();
    const uint32_t a = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    char dotted[16];
    snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", (a >> 24) & 0xff, (a >> 16) & 0xff, (a >> 8) & 0xff, a & 0xff);
    return dotted;
}

// The decimal value of the port text's leading digits (0 without any), or 80
// for an empty text; -1 for a value no port can have.
int PortNumber(const std::string& text)
{
    if (text.empty())
        return kHttpDefaultPort;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 65535)
            return -1;
    }
    return int(value);
}

std::string PathOrRoot(const std::string& path)
{
    return path.empty() ? std::string("/") : path;
}

using RequestBuilder = std::string (*)(const HttpUrlParts& parts, int port, const std::string& body);

std::string PostText(const HttpUrlParts& parts, int port, const std::string& body)
{
    return BuildPostRequest(parts.host, port, parts.path, body);
}

std::string PostPathText(const HttpUrlParts& parts, int port, const std::string& body)
{
    return BuildPostRequest(parts.host, port, PathOrRoot(parts.path) + body, body);
}

std::string GetText(const HttpUrlParts& parts, int port, const std::string&)
{
    return BuildGetRequest(parts.host, port, parts.path);
}

// Reads until the parser holds a complete response or the deadline passes.
int ReceiveResponse(int fd, int timeoutMs, uint64_t clock, std::string& response,
                    const std::atomic<bool>* cancel)
{
    HttpResponseParser parser;
    char block[1024];
    for (;;) {
        if (Cancelled(cancel))
            return -1;
        WaitStep(fd, POLLIN, kHttpWaitStepMs); // only paces the loop
        bool wouldBlock = false;
        const int n = RecvSome(fd, block, sizeof block, wouldBlock);
        if (n == 0 || (n < 0 && !wouldBlock))
            return -1;
        if (n > 0) {
            if (parser.Feed(block, size_t(n)) < size_t(n))
                return -1;
            if (!parser.responses.empty()) {
                response = parser.responses.front().body;
                return 0;
            }
        }
        if (timeoutMs - TickElapsed(clock) <= 0)
            return -1;
    }
}

// Connects to the URL's host and sends the text `build` makes. The deadline clock `clock` was
// started with the request; `restartAtConnect` restarts it once the connection is under way.
// The connected socket in `socket`, 0; or -1.
int ConnectAndSend(const HttpUrlParts& parts, const std::string& body, int timeoutMs, RequestBuilder build,
                   bool restartAtConnect, uint64_t& clock, const std::atomic<bool>* cancel, SocketHandle& socket)
{
    const std::string address = ResolveIpv4(parts.host);
    const int port = PortNumber(parts.port);
    if (address.empty() || port < 0)
        return -1;

    socket = ConnectTcpNonBlocking(address, port, true);
    if (socket.get() < 0)
        return -1;
    const int64_t remaining = timeoutMs - TickElapsed(clock);
    if (restartAtConnect)
        RestartTickClock(clock);
    if (remaining <= 0 || !WaitFor(socket.get(), POLLOUT, remaining, cancel))
        return -1;
    if (timeoutMs - TickElapsed(clock) <= 0)
        return -1;
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return -1;

    const std::string request = build(parts, port, body);
    if (request.empty())
        return -1; // too long: nothing is sent
    if (SendAll(socket.get(), request.data(), request.size(), timeoutMs - TickElapsed(clock), cancel) != 0)
        return -1;
    if (timeoutMs - TickElapsed(clock) <= 0)
        return -1;
    return 0;
}

// One exchange: connect, send the text `build` makes, read one response.
int Exchange(const std::string& url, const std::string& body, int timeoutMs, std::string& response,
             RequestBuilder build, bool restartAtConnect, const std::atomic<bool>* cancel)
{
    uint64_t clock = 0;
    StartTickClock(clock);
    if (timeoutMs - TickElapsed(clock) <= 0)
        return -1;
    SocketHandle socket;
    if (ConnectAndSend(SplitHttpUrl(url), body, timeoutMs, build, restartAtConnect, clock, cancel, socket) != 0)
        return -1;
    return ReceiveResponse(socket.get(), timeoutMs, clock, response, cancel);
}

// A download's response as it streams in: http-parser frames it (status line, Content-Length
// or chunked body) and every body byte goes to the file, flushed, before the next block is read.
class DownloadStream
{
public:
    DownloadStream(QSaveFile& file, JW_DownloadProgress progress, void* user)
        : m_file(file), m_progress(progress), m_user(user)
    {
        http_parser_init(&m_parser, HTTP_RESPONSE);
        m_parser.data = this;
    }

    // False on a parse error, an answer other than 2xx, or a write that failed.
    bool Feed(const char* data, size_t length)
    {
        return http_parser_execute(&m_parser, &Settings(), data, length) == length || m_complete;
    }
    bool Complete() const { return m_complete; }

private:
    static DownloadStream* Self(http_parser* p) { return static_cast<DownloadStream*>(p->data); }
    static int OnHead(http_parser* p) { return Self(p)->Head(); }
    static int OnBody(http_parser* p, const char* at, size_t n) { return Self(p)->Body(at, n); }
    static int OnComplete(http_parser* p)
    {
        Self(p)->m_complete = true;
        http_parser_pause(p, 1); // what follows belongs to no download
        return 0;
    }
    static const http_parser_settings& Settings()
    {
        static const http_parser_settings settings = [] {
            http_parser_settings s{};
            s.on_headers_complete = &OnHead;
            s.on_body = &OnBody;
            s.on_message_complete = &OnComplete;
            return s;
        }();
        return settings;
    }

    int Head()
    {
        // An error page is no package.
        if (m_parser.status_code < 200 || m_parser.status_code > 299)
            return -1;
        if ((m_parser.flags & F_CONTENTLENGTH) && !(m_parser.flags & F_CHUNKED))
            m_total = m_parser.content_length;
        return 0;
    }

    int Body(const char* at, size_t length)
    {
        if (m_file.write(at, qint64(length)) != qint64(length) || !m_file.flush())
            return -1;
        m_written += length;
        if (m_progress)
            m_progress(m_user, 0, m_total > 0 ? double(m_written) / double(m_total) : 0.0);
        return 0;
    }

    http_parser m_parser;
    QSaveFile& m_file;
    JW_DownloadProgress m_progress;
    void* m_user;
    uint64_t m_total = 0; // 0 while the length is not known (chunked)
    uint64_t m_written = 0;
    bool m_complete = false;
};

// Receives the response into the stream until it is complete, fails, the peer closes, or
// nothing arrives for `idleMs`. True when complete.
bool ReceiveDownload(int fd, int idleMs, DownloadStream& stream)
{
    char block[kHttpDownloadBlockBytes];
    uint64_t idle = 0;
    StartTickClock(idle);
    for (;;) {
        WaitStep(fd, POLLIN, kHttpWaitStepMs); // only paces the loop
        bool wouldBlock = false;
        const int n = RecvSome(fd, block, sizeof block, wouldBlock);
        if (n > 0) {
            RestartTickClock(idle);
            if (!stream.Feed(block, size_t(n)))
                return false;
            if (stream.Complete())
                return true;
        } else if (n == 0 || !wouldBlock) {
            // A body that only the close would end is not taken: a cut-off looks the same.
            return false;
        } else if (TickElapsed(idle) >= idleMs) {
            return false;
        }
    }
}

// The decoded last segment of the URL's path: the name the server gave the file.
QString DownloadFileName(const HttpUrlParts& parts)
{
    const size_t slash = parts.path.rfind('/');
    const std::string segment = slash == std::string::npos ? std::string() : parts.path.substr(slash + 1);
    // Every decoded byte counts, NUL included (it makes the name refused, not cut short).
    const QByteArray name = QByteArray::fromPercentEncoding(QByteArray::fromStdString(segment));
    return QString::fromUtf8(name.constData(), name.size());
}

} // namespace

int JW_HttpPost(const std::string& url, const std::string& body, int timeoutMs, std::string& response,
                const std::atomic<bool>* cancel)
{
    return Exchange(url, body, timeoutMs, response, &PostText, true, cancel);
}

int JW_HttpGet(const std::string& url, std::string& response, int timeoutMs, const std::atomic<bool>* cancel)
{
    return Exchange(url, std::string(), timeoutMs, response, &GetText, false, cancel);
}

int JW_HttpDownload(const std::string& url, int timeoutMs, JW_DownloadProgress progress, void* user)
{
    uint64_t clock = 0;
    StartTickClock(clock);
    if (timeoutMs - TickElapsed(clock) <= 0)
        return -1;
    const HttpUrlParts parts = SplitHttpUrl(url);
    const QString target = DownloadTargetFor(DownloadFileName(parts));
    if (target.isEmpty() || EnsureDirectory(DownloadFolder().toUtf8().constData()) != 0)
        return -1;
    SocketHandle socket;
    if (ConnectAndSend(parts, std::string(), timeoutMs, &GetText, false, clock, nullptr, socket) != 0)
        return -1;
    // The package is written beside its target and takes the target's name only once it is whole,
    // so a failed download neither leaves a truncated package nor spoils one downloaded before.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return -1;

    DownloadStream stream(file, progress, user);
    // Without commit the half-written file is removed when `file` goes.
    const bool complete = ReceiveDownload(socket.get(), timeoutMs, stream) && file.commit();
    if (progress)
        progress(user, 1, complete ? 1.0 : 0.0);
    return complete ? 0 : -1;
}

int JW_HttpPostPath(const std::string& url, const std::string& body, int timeoutMs, std::string& response)
{
    return Exchange(url, body, timeoutMs, response, &PostPathText, true, nullptr);
}

HttpUrlParts SplitHttpUrl(const std::string& u)
{
    HttpUrlParts parts;
    const size_t end = u.size();
    const size_t q = std::min(u.find('?'), end);
    const size_t c = std::min(u.find(':'), end);
    size_t h = 0;
    if (c != end && end - c >= 4 && u.compare(c, 3, "://") == 0) {
        parts.scheme = u.substr(0, c);
        h = c + 3;
    }
    const size_t slash = u.find('/', h);
    const size_t s = slash == std::string::npos ? end : slash;
    const size_t t = std::max(h, slash != std::string::npos ? s : q);
    const size_t colon = u.find(':', h);
    const bool hasPort = colon != std::string::npos && colon < t;
    const size_t hostEnd = hasPort ? colon : t;
    parts.host = u.substr(h, hostEnd - h);
    if (hasPort) {
        const size_t portEnd = slash != std::string::npos ? s : q;
        parts.port = u.substr(colon + 1, portEnd > colon ? portEnd - colon - 1 : 0);
    }
    if (slash != std::string::npos)
        parts.path = u.substr(s, q > s ? q - s : 0);
    if (q != end)
        parts.query = u.substr(q);
    return parts;
}

std::string BuildPostRequest(const std::string& host, int port, const std::string& path, const std::string& body)
{
    char text[kHttpRequestBufferBytes];
    const int n = snprintf(text, sizeof text,
                           "POST %s HTTP/1.1\r\nHost: %s:%d\r\nContent-Type: application/json\r\n"
                           "User-Agent: %s\r\nContent-Length: %d\r\nConnection: keep-alive\r\n\r\n%s",
                           PathOrRoot(path).c_str(), host.c_str(), port, kHttpUserAgent, int(body.size()),
                           body.c_str());
    if (n < 0 || size_t(n) >= sizeof text || body.find('\0') != std::string::npos)
        return std::string();
    return std::string(text, size_t(n));
}

std::string BuildGetRequest(const std::string& host, int port, const std::string& path)
{
    char text[kHttpRequestBufferBytes];
    const int n = snprintf(text, sizeof text, "GET %s HTTP/1.1\r\nHost: %s:%d\r\nConnection: keep-alive\r\n\r\n",
                           PathOrRoot(path).c_str(), host.c_str(), port);
    if (n < 0 || size_t(n) >= sizeof text)
        return std::string();
    return std::string(text, size_t(n));
}

int ConnectTcpNonBlocking(const std::string& address, int port, bool nonBlocking)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) {
        const std::string resolved = ResolveIpv4(address);
        if (resolved.empty() || inet_pton(AF_INET, resolved.c_str(), &to.sin_addr) != 1)
            return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (nonBlocking)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return fd;
    if (nonBlocking && (errno == EINPROGRESS || errno == EAGAIN || errno == EINTR))
        return fd;
    close(fd);
    return -1;
}

int SendAll(int socket, const char* data, size_t length, int64_t limitMs, const std::atomic<bool>* cancel)
{
    if (length == 0)
        return -1;
    uint64_t clock = 0;
    StartTickClock(clock);
    size_t sent = 0;
    for (;;) {
        if (Cancelled(cancel))
            return -1;
        if (WaitStep(socket, POLLOUT, kHttpWaitStepMs)) {
            const ssize_t n = send(socket, data + sent, length - sent, MSG_NOSIGNAL);
            if (n == 0)
                return -1;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            if (n > 0) {
                sent += size_t(n);
                if (sent == length)
                    return 0;
            }
        }
        if (TickElapsed(clock) >= limitMs)
            return -1;
    }
}

int RecvSome(int socket, char* buffer, size_t size, bool& wouldBlock)
{
    wouldBlock = false;
    const ssize_t n = recv(socket, buffer, size, 0);
    if (n >= 0)
        return int(n);
    wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    return -1;
}

int GetHeaderField(const std::string& head, const std::string& name, std::string& value)
{
    const size_t at = head.find(name);
    if (at == std::string::npos)
        return -1;
    const size_t lineEnd = head.find("\r\n", at);
    std::string line = head.substr(at, (lineEnd == std::string::npos ? head.size() : lineEnd) - at);
    if (line.size() > 255)
        line.resize(255);
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return -1;
    value = line.substr(colon + 1);
    return 0;
}

int CreateDirectoryTree(const std::string& path)
{
    if (path.empty())
        return -1;
    auto exists = [](const std::string& p) { struct stat st; return stat(p.c_str(), &st) == 0; };
    std::string copy = path;
    if (exists(copy))
        return 0;
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i] == '\\')
            copy[i] = '/';
        if (copy[i] == '/' && i > 0) {
            const std::string prefix = copy.substr(0, i);
            if (!exists(prefix) && mkdir(prefix.c_str(), 0755) != 0)
                return -1;
        }
    }
    if (!exists(copy) && mkdir(copy.c_str(), 0755) != 0)
        return -1;
    return 0;
}
