/*
 * Runs an HTTP and HTTPS server on a loopback port, on a thread of its own, recording what it is
 * asked and answering from scripts or from the built-in service. An accepted socket becomes a
 * Connection, which tells TLS from plain HTTP, feeds the bytes to a RequestReader and passes
 * complete requests to Core::Decide; FrameReply then turns the chosen answer into bytes. The
 * server thread and the public methods meet in Core, whose mutex guards the scripts and records.
 * Start returns once the port is listening or has failed, and Stop returns once the thread and its
 * connections are gone.
 */
#include "tools/standin/ServiceStandIn.h"

#include "tools/standin/StandInTls.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <http_parser.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zvstandin {

// Names are compared without regard to case, and the first match wins when a header is repeated.
// An absent header gives an empty array.
QByteArray StandInRecord::Header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

namespace {

// Collects the requests of one connection with http-parser.
class RequestReader {
public:
    RequestReader()
    {
        http_parser_init(&m_parser, HTTP_REQUEST);
        // The parser keeps a plain pointer back to this object, so a reader must stay at one
        // address: copying or moving it would leave the callbacks writing to the old one.
        m_parser.data = this;
    }

    // False on a parse error.
    bool Feed(const QByteArray& data)
    {
        const size_t n = http_parser_execute(&m_parser, &Settings(), data.constData(), size_t(data.size()));
        // http-parser stops early at an error, so a count below the size given means the input was
        // refused. The error stays in the parser, and later calls fail too.
        return n == size_t(data.size()) && HTTP_PARSER_ERRNO(&m_parser) == HPE_OK;
    }

    struct Done {
        StandInRecord record;
        bool keepAlive = true;
    };
    // One read can complete several pipelined requests, so they queue here in order of arrival
    // until the connection takes them.
    std::deque<Done> done;

private:
    static RequestReader* Self(http_parser* p) { return static_cast<RequestReader*>(p->data); }
    static const http_parser_settings& Settings()
    {
        // Built once and shared by all readers. The lambdas capture nothing, so they convert to
        // the C function pointers http-parser wants, and they reach their reader through the
        // parser's data pointer. Returning 0 lets parsing go on.
        static const http_parser_settings settings = [] {
            http_parser_settings s{};
            s.on_message_begin = [](http_parser* p) {
                Self(p)->m_current = StandInRecord();
                // Starting as if a value had just ended makes the first header name open a new
                // pair.
                Self(p)->m_lastWasValue = true;
                return 0;
            };
            s.on_url = [](http_parser* p, const char* at, size_t n) {
                // A target, header or body may arrive in several pieces when it spans reads, so
                // the callbacks append instead of assigning.
                Self(p)->m_current.target.append(at, int(n));
                return 0;
            };
            s.on_header_field = [](http_parser* p, const char* at, size_t n) {
                RequestReader* r = Self(p);
                // A name piece opens a new pair only after a value; otherwise it continues the
                // current name. The pieces "Ho", "st", then the value "a" give the single pair
                // ("Host", "a").
                if (r->m_lastWasValue)
                    r->m_current.headers.append({QByteArray(), QByteArray()});
                r->m_current.headers.last().first.append(at, int(n));
                r->m_lastWasValue = false;
                return 0;
            };
            s.on_header_value = [](http_parser* p, const char* at, size_t n) {
                RequestReader* r = Self(p);
                if (!r->m_current.headers.isEmpty())
                    r->m_current.headers.last().second.append(at, int(n));
                r->m_lastWasValue = true;
                return 0;
            };
            s.on_body = [](http_parser* p, const char* at, size_t n) {
                // http-parser has already removed any chunked framing, so this holds the payload
                // alone.
                Self(p)->m_current.body.append(at, int(n));
                return 0;
            };
            s.on_message_complete = [](http_parser* p) {
                RequestReader* r = Self(p);
                r->m_current.method = http_method_str(http_method(p->method));
                const int q = r->m_current.target.indexOf('?');
                // The path is the target without its query: "/a?b=1" gives "/a". Scripts and
                // request counts go by this path, while target keeps the whole text.
                r->m_current.path = q < 0 ? r->m_current.target : r->m_current.target.left(q);
                // Keep-alive is asked for here, while the parser still holds the version and
                // Connection header of this message.
                r->done.push_back({r->m_current, http_should_keep_alive(p) != 0});
                return 0;
            };
            return s;
        }();
        return settings;
    }

    http_parser m_parser;
    StandInRecord m_current;
    bool m_lastWasValue = true;
};

const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Builds the whole answer as one byte string. The framing decides how the client finds the end of
// the body: by a length, by the closing of the connection, or by a final empty chunk.
QByteArray FrameReply(const StandInReply& reply, StandInScript::Framing framing, bool keepAlive)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    out += "Server: zv-service-stand-in\r\nContent-Type: " + reply.contentType + "\r\n";
    if (framing == StandInScript::ContentLength) {
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        return out + reply.body;
    }
    // With no length given, only the close ends the body, so keepAlive is ignored here and Answer
    // closes the connection after sending.
    if (framing == StandInScript::CloseDelimited)
        return out + "Connection: close\r\n\r\n" + reply.body;
    out += "Transfer-Encoding: chunked\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    constexpr int kChunk = 7; // small chunks, so a reader meets several
    // Chunk sizes are written in hexadecimal. A body of 16 bytes goes out as chunks of 7, 7 and 2,
    // and the zero chunk below ends it; an empty body has the zero chunk alone.
    for (int at = 0; at < reply.body.size(); at += kChunk) {
        const QByteArray piece = reply.body.mid(at, kChunk);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// TLS material shared by every stand-in of the process that names no folder.
QString SharedTlsFolder()
{
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> folder;
    std::lock_guard<std::mutex> lock(mutex);
    if (!folder)
        folder.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/zv-standin-tls-XXXXXX")));
    return folder->path();
}

} // namespace

// What the server thread and the public methods share.
struct ServiceStandIn::Core {
    StandInService service;
    mutable std::mutex mutex;               // guards scripts and records
    mutable std::condition_variable recorded;
    // One script per path; a later one replaces it.
    QHash<QByteArray, StandInScript> scripts;
    // Searched in order of adding, ahead of the scripts by path.
    QList<QPair<QPair<QByteArray, QByteArray>, StandInScript>> bodyScripts;  // (path, body part)
    QList<StandInRecord> records;
    // Atomic because the server thread changes it while other threads read it without the mutex.
    std::atomic<int> openConnections{0};
    // The TLS files, certificate and key are filled in by Start before the thread runs, and
    // connections only read them, so they need no lock.
    StandInTlsFiles tls;
    QSslCertificate certificate;
    QSslKey key;
    QThread thread;
    // Set on `thread` once it listens (or failed to), under `mutex`.
    std::condition_variable startedCond;
    bool started = false;
    bool listening = false;
    QString startError;
    QTcpServer* server = nullptr;           // made, used and destroyed on `thread`
    quint16 port = 0;

    // Records the request and picks its answer: the script for its path while it
    // still serves, otherwise the service's reply.
    StandInScript Decide(const StandInRecord& record, StandInReply& reply)
    {
        StandInScript script;
        // When no script matches, this default sends the request on to the service.
        script.serviceReply = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recording comes before answering, so a test woken by WaitForCount may run before the
            // client has its reply. Requests scripted to be closed or left silent are recorded as
            // well.
            records.append(record);
            recorded.notify_all();
            bool matched = false;
            for (auto& entry : bodyScripts) {
                // A spent entry (times 0) is passed over, so a later one for the same path and
                // body part can take its turn.
                if (entry.first.first == record.path && record.body.contains(entry.first.second) &&
                    entry.second.times != 0) {
                    if (entry.second.times > 0)
                        --entry.second.times;
                    script = entry.second;
                    matched = true;
                    break;
                }
            }
            auto it = scripts.find(record.path);
            if (!matched && it != scripts.end() && it->times != 0) {
                // A positive times counts down and a negative one serves without limit. With 2,
                // two requests get the script, and the third falls through to the service.
                if (it->times > 0)
                    --it->times;
                // Copied under the lock, since another thread may replace or clear the scripts as
                // soon as it is released.
                script = *it;
            }
        }
        if (script.action == StandInScript::Answer && script.serviceReply) {
            StandInRequest request{record.method, record.path, record.Header("Host"), record.body, record.tls,
                                   record.loopback};
            // The service is called with the mutex released, so it does not hold up threads that
            // read records or set scripts.
            reply = service.Handle(request);
        } else {
            reply.status = script.status;
            reply.body = script.body;
        }
        return script;
    }
};

namespace {

// One accepted connection: waits for its first byte, then speaks TLS or plain
// HTTP through a Qt socket. Lives on the server thread, a child of the server.
class Connection : public QObject {
public:
    Connection(qintptr fd, ServiceStandIn::Core* core, QObject* parent)
        : QObject(parent), m_fd(fd), m_core(core), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        ++m_core->openConnections;
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnFirstByte(); });
    }
    ~Connection() override
    {
        // Until a Qt socket exists the descriptor is ours to close; afterwards the socket, a child
        // of this object, closes it. Refuse sets m_fd to -1 after closing it by hand.
        if (!m_socket && m_fd >= 0)
            ::close(int(m_fd));
        --m_core->openConnections;
    }

private:
    void OnFirstByte()
    {
        char first = 0;
        // Peeking leaves the byte in the kernel's buffer, so the TLS handshake or the HTTP parser
        // still sees the stream from its start.
        const ssize_t n = recv(int(m_fd), &first, 1, MSG_PEEK | MSG_DONTWAIT);
        // Nothing to read after all: the notifier stays enabled and fires again when data comes.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // Qt's socket watches the descriptor with a notifier of its own, so this one must stop
        // first. It is deleted later because its own signal is being handled.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        // Zero means the client left without sending anything; the destructor then closes the
        // descriptor.
        if (n <= 0) {
            deleteLater();
            return;
        }
        // A TLS handshake record begins with the byte 0x16, which cannot begin an HTTP method
        // name, so one port serves both.
        m_tls = first == 0x16;
        if (m_tls) {
            auto* ssl = new QSslSocket(this);
            m_socket = ssl;
            if (!ssl->setSocketDescriptor(m_fd))
                return Refuse();
            ssl->setLocalCertificate(m_core->certificate);
            ssl->setPrivateKey(m_core->key);
            ssl->setProtocol(QSsl::TlsV1_2OrLater);
            connect(ssl, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                    [this] { Close(); });
            ssl->startServerEncryption();
        } else {
            m_socket = new QTcpSocket(this);
            if (!m_socket->setSocketDescriptor(m_fd))
                return Refuse();
        }
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { OnReadyRead(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
        // Reads whatever the socket already holds. With nothing there yet, http-parser is given
        // zero bytes, which it accepts between requests.
        OnReadyRead();
    }

    void OnReadyRead()
    {
        if (m_done)
            return void(m_socket->readAll());
        // Input that is not HTTP ends the connection without a reply.
        if (!m_reader.Feed(m_socket->readAll())) {
            m_done = true;
            return Close();
        }
        // m_done is tested each time round because Answer may set it: pipelined requests after the
        // last answered one are neither recorded nor answered.
        while (!m_reader.done.empty() && !m_done) {
            RequestReader::Done request = std::move(m_reader.done.front());
            m_reader.done.pop_front();
            // Set before Decide runs, which copies both into the record and into the request the
            // service sees.
            request.record.tls = m_tls;
            request.record.loopback = m_socket->peerAddress().isLoopback();
            Answer(request.record, request.keepAlive);
        }
    }

    void Answer(const StandInRecord& record, bool keepAlive)
    {
        StandInReply reply;
        const StandInScript script = m_core->Decide(record, reply);
        // The connection stays open without a reply until the client leaves or the server stops,
        // so a client's timeout can be tried.
        if (script.action == StandInScript::Silent) {
            m_done = true;
            return;
        }
        // The connection ends after this answer if the client asked for that, the script closes
        // it, or the framing needs the close to mark the end of the body.
        const bool last = !keepAlive || script.action == StandInScript::Close ||
                          script.framing == StandInScript::CloseDelimited;
        if (last)
            m_done = true;
        QByteArray bytes;
        if (script.action == StandInScript::Answer)
            bytes = FrameReply(reply, script.framing, !last);
        const bool close = script.action == StandInScript::Close;
        // Captures copies, because with a delay it runs after Answer has returned.
        auto send = [this, bytes, last, close] {
            if (close) {
                // abort drops the connection at once, so the client gets no reply at all.
                m_socket->abort();
                deleteLater();
                return;
            }
            m_socket->write(bytes);
            // disconnectFromHost first lets the written bytes go out, then closes.
            if (last)
                m_socket->disconnectFromHost();
        };
        // With this object as context, the timer's call is dropped if the connection is destroyed
        // before the delay is over.
        if (script.delayMs > 0)
            QTimer::singleShot(script.delayMs, this, send);
        else
            send();
    }

    // The Qt socket did not take the descriptor: close it ourselves.
    void Refuse()
    {
        ::close(int(m_fd));
        m_fd = -1;
        deleteLater();
    }

    void Close()
    {
        if (m_socket)
            m_socket->abort();
        deleteLater();
    }

    qintptr m_fd;
    // Not owned. The core outlives the connections, since Stop waits until the server and its
    // children are deleted.
    ServiceStandIn::Core* m_core;
    QSocketNotifier* m_notifier;
    QTcpSocket* m_socket = nullptr;
    RequestReader m_reader;
    bool m_tls = false;
    bool m_done = false;   // answered its last request (or closed): further bytes are dropped
};

class Server : public QTcpServer {
public:
    explicit Server(ServiceStandIn::Core* core) : m_core(core) {}

protected:
    // Taking the raw descriptor here keeps Qt from making a plain socket before the first byte has
    // shown which kind is needed. The server, as parent, owns the connection.
    void incomingConnection(qintptr fd) override { new Connection(fd, m_core, this); }

private:
    ServiceStandIn::Core* m_core;
};

} // namespace

ServiceStandIn::ServiceStandIn() : m_core(new Core) {}

ServiceStandIn::~ServiceStandIn()
{
    // A QThread must not be destroyed while it runs.
    Stop();
}

// Loads the TLS material, starts the server thread and waits for its result. On failure it returns
// false with the reason in error, if given, and leaves no thread running. It may be called again
// after Stop.
bool ServiceStandIn::Start(const Options& options, QString* error)
{
    const QString folder = options.tlsFolder.isEmpty() ? SharedTlsFolder() : options.tlsFolder;
    if (!MakeTlsMaterial(folder, m_core->tls, error))
        return false;
    QFile cert(m_core->tls.certFile);
    QFile key(m_core->tls.keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the TLS material in %1").arg(folder);
        return false;
    }
    m_core->certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    // The key has to be an elliptic-curve key in PEM form; any other kind gives a null key and
    // fails the check below.
    m_core->key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    if (m_core->certificate.isNull() || m_core->key.isNull()) {
        if (error)
            *error = QStringLiteral("unreadable TLS material in %1").arg(folder);
        return false;
    }

    // The server is made, listens and is destroyed on its own thread; the
    // hand-over to and from this thread goes through std::mutex, so a race
    // checker sees the order.
    Core* core = m_core.get();
    const quint16 port = options.port;
    core->started = false;
    // With no receiver object, the lambda runs directly on the thread that emits the signal, here
    // the new one, so the server belongs to that thread.
    QObject::connect(&core->thread, &QThread::started, [core, port] {
        auto* server = new Server(core);
        // Port 0 lets the system choose a free port, which serverPort then tells.
        const bool listening = server->listen(QHostAddress::LocalHost, port);
        std::lock_guard<std::mutex> lock(core->mutex);
        // Stored even when listening failed, so that the finished handler deletes it.
        core->server = server;
        core->listening = listening;
        core->port = listening ? server->serverPort() : 0;
        core->startError = listening ? QString() : server->errorString();
        core->started = true;
        core->startedCond.notify_all();
    });
    QObject::connect(&core->thread, &QThread::finished, [core] {
        // Connections are the server's children: deleting it closes every socket.
        QTcpServer* server = nullptr;
        {
            std::lock_guard<std::mutex> lock(core->mutex);
            // The pointer is taken out under the lock, but the server is deleted outside it.
            std::swap(server, core->server);
        }
        delete server;
    });
    core->thread.setObjectName(QStringLiteral("standin"));
    core->thread.start();
    bool listening = false;
    {
        std::unique_lock<std::mutex> lock(core->mutex);
        // The condition covers both a result that came before the wait and a spurious wake-up.
        core->startedCond.wait(lock, [core] { return core->started; });
        listening = core->listening;
        if (!listening && error)
            *error = core->startError;
    }
    if (!listening) {
        // The thread's event loop is running even though listening failed, so it has to be ended.
        Stop();
        return false;
    }
    return true;
}

void ServiceStandIn::Stop()
{
    if (!m_core->thread.isRunning())
        return;
    m_core->thread.quit();
    // The finished handler runs on the thread before wait returns, so the connections are gone by
    // then.
    m_core->thread.wait();
    // Without this, a second Start would add its handlers to the old ones and make two servers.
    QObject::disconnect(&m_core->thread, nullptr, nullptr, nullptr);
}

quint16 ServiceStandIn::Port() const
{
    // Holds 0 until a Start succeeds; Stop leaves the last number in place.
    std::lock_guard<std::mutex> lock(m_core->mutex);
    return m_core->port;
}

QString ServiceStandIn::HostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(Port());
}

QString ServiceStandIn::CaFile() const
{
    return m_core->tls.caFile;
}

StandInService& ServiceStandIn::Service()
{
    return m_core->service;
}

void ServiceStandIn::ScriptForBody(const QByteArray& path, const QByteArray& bodyPart, const StandInScript& script)
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    // Appends without replacing: an earlier script for the same path and body part serves until
    // its times run out.
    m_core->bodyScripts.append({{path, bodyPart}, script});
}

void ServiceStandIn::Script(const QByteArray& path, const StandInScript& script)
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->scripts.insert(path, script);
}

void ServiceStandIn::ClearScripts()
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->scripts.clear();
    m_core->bodyScripts.clear();
}

QList<StandInRecord> ServiceStandIn::Requests(const QByteArray& path) const
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    // An empty path asks for all records. Otherwise the path must match exactly, without a query.
    if (path.isEmpty())
        return m_core->records;
    QList<StandInRecord> matching;
    for (const StandInRecord& r : m_core->records)
        if (r.path == path)
            matching.append(r);
    return matching;
}

int ServiceStandIn::Count(const QByteArray& path) const
{
    return Requests(path).size();
}

// Counts the records kept since the last ClearRequests, not just new ones: with two already there,
// a count of 3 waits for one more. Returns false if the time runs out first. An empty path is
// compared literally here, not taken as all paths.
bool ServiceStandIn::WaitForCount(const QByteArray& path, int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_core->mutex);
    // wait_for releases the mutex while it sleeps, which lets Decide add the record being waited
    // for.
    return m_core->recorded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int n = 0;
        for (const StandInRecord& r : m_core->records)
            n += r.path == path ? 1 : 0;
        return n >= count;
    });
}

void ServiceStandIn::ClearRequests()
{
    std::lock_guard<std::mutex> lock(m_core->mutex);
    m_core->records.clear();
}

// A connection counts until its object is destroyed, which deleteLater puts off to the event loop,
// so the number can drop slightly after the socket closes.
int ServiceStandIn::OpenConnections() const
{
    return m_core->openConnections.load();
}

} // namespace zvstandin
