/*
 * Runs a small message server on loopback with one poll loop. Run reads bytes into the buffer of
 * each client, Serve cuts whole messages out of it and records them, and Handle picks the reply
 * that Send writes out. Other threads change the guests under m_mutex and write the resulting
 * frames themselves, but client sockets are accepted, read and closed on Run's thread alone.
 * Waiting callers sleep on m_cond, which Run notifies when connections or messages change. Start
 * comes first, and Stop must have finished before a further Start.
 */
#include "tools/standin/StandInInteractServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace zvstandin {

namespace {

// One marker byte, two type bytes and four length bytes precede the body of a console message. The
// frames sent back have no marker, so their header is six bytes.
constexpr int kConsoleHeader = 7;
constexpr quint32 kMaxBody = 1024 * 1024;

QByteArray Compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject GuestJson(const InteractGuestInfo& g)
{
    return QJsonObject{{"id", double(g.id)}, {"name", g.name}, {"watchUrl", g.watchUrl}};
}

// The bytes go through uchar first, because a plain char may be signed and 0x80 or above would
// then spread its sign over the upper bits. Bytes 00 00 01 02 give 258.
quint32 ReadBigEndian32(const char* p)
{
    const auto* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// The inner object is serialised first and then stored as a string, so "data" holds JSON text that
// the receiver has to parse a second time. The id travels as a double, which is exact up to 2^53.
QByteArray GuestAnswer(quint64 id, int kind, const QJsonObject& inner)
{
    return StandInInteractServer::Frame(
        1, Compact(QJsonObject{{"liveId", double(id)}, {"type", kind}, {"data", QString::fromUtf8(Compact(inner))}}));
}

} // namespace

// A heap object owned by m_clients and deleted by Run. An fd of -1 means that Serve has already
// closed the socket and Run still has to drop the entry.
struct StandInInteractServer::Client {
    int fd = -1;
    int number = 0;
    QByteArray buffer;
    bool loggedIn = false;
};

StandInInteractServer::StandInInteractServer()
    : m_tokenCheck([](const QString& token) { return !token.isEmpty(); })
{
}

StandInInteractServer::~StandInInteractServer()
{
    Stop();
}

bool StandInInteractServer::Start(quint16 port)
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the system choose, so getsockname reads the real port back into
    // `address` for Port(). The pipe comes last in the chain: when a step fails, the listening
    // socket is the one descriptor left to close.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // The flag must be reset before the thread starts, or a Run begun after an earlier Stop would
    // leave at its first check.
    m_stop = false;
    m_thread = std::thread(&StandInInteractServer::Run, this);
    return true;
}

// Does nothing when no thread is running, so it may be called twice or before Start. The byte
// written to the pipe ends Run's poll at once instead of after its timeout. Guests, records and
// counters are kept.
void StandInInteractServer::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    (void)!write(m_wake[1], "x", 1);
    // The join comes before the closes because Run still polls these descriptors. Closing them
    // first could let their numbers be reused under it.
    m_thread.join();
    close(m_listen);
    close(m_wake[0]);
    close(m_wake[1]);
    m_listen = m_wake[0] = m_wake[1] = -1;
}

// The check is later called on the server thread with m_mutex held, so it must not call back into
// a method that takes that mutex.
void StandInInteractServer::SetTokenCheck(std::function<bool(const QString&)> check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tokenCheck = std::move(check);
}

// Type and length go out with the high byte first. Type -2 with the ten-byte body {"code":0}
// becomes FF FE 00 00 00 0A followed by the body.
QByteArray StandInInteractServer::Frame(qint16 type, const QByteArray& body)
{
    QByteArray frame(6, '\0');
    const quint16 t = quint16(type);
    const quint32 n = quint32(body.size());
    frame[0] = char(t >> 8);
    frame[1] = char(t & 0xff);
    frame[2] = char(n >> 24);
    frame[3] = char((n >> 16) & 0xff);
    frame[4] = char((n >> 8) & 0xff);
    frame[5] = char(n & 0xff);
    return frame + body;
}

// A guest that is already listed is removed and appended again, so an id stays unique and new
// details replace old ones. The index steps back after a removal, or the element that moved into
// its place would be skipped.
void StandInInteractServer::GuestOnline(const InteractGuestInfo& guest)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_guests.size(); ++i)
        if (m_guests[i].id == guest.id)
            m_guests.removeAt(i--);
    m_guests << guest;
    const QJsonObject info{{"name", guest.name}, {"watchUrl", guest.watchUrl}};
    ToLoggedIn(Frame(2, Compact(QJsonObject{{"liveId", double(guest.id)}, {"online", 1}, {"liveInfo", info}})));
}

void StandInInteractServer::GuestOffline(quint64 id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_guests.size(); ++i)
        if (m_guests[i].id == id)
            m_guests.removeAt(i--);
    ToLoggedIn(Frame(2, Compact(QJsonObject{{"liveId", double(id)}, {"online", 0}})));
}

// Only sends the message: the guest stays in the list and is still reported as online until
// GuestOffline. An id that is not listed is sent just the same.
void StandInInteractServer::GuestHangsUp(quint64 id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ToLoggedIn(GuestAnswer(id, 3, QJsonObject()));
}

void StandInInteractServer::GuestSays(quint64 id, const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ToLoggedIn(GuestAnswer(id, 4, QJsonObject{{"msg", text}}));
}

QList<InteractGuestInfo> StandInInteractServer::Guests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_guests;
}

// A heartbeat is two zero bytes with no length or body, which is why it does not go through Frame.
void StandInInteractServer::SendHeartbeat()
{
    SendRaw(QByteArray(2, '\0'));
}

void StandInInteractServer::SendRaw(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Client* c : qAsConst(m_clients))
        Send(*c, bytes);
}

// Only raises a flag and wakes the server thread, which owns the sockets and closes them. The wait
// ends when Run clears the flag, or after five seconds. AcceptedConnections keeps its count.
void StandInInteractServer::DropConnections()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dropAll = true;
    }
    (void)!write(m_wake[1], "x", 1);
    WaitUntil([this] { return !m_dropAll; }, 5000);
}

QList<InteractReceived> StandInInteractServer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

QList<InteractReceived> StandInInteractServer::Received(int type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<InteractReceived> out;
    for (const InteractReceived& r : m_received)
        if (r.type == type)
            out << r;
    return out;
}

int StandInInteractServer::AcceptedConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

int StandInInteractServer::OpenConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.size();
}

int StandInInteractServer::LoggedIn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const Client* c : m_clients)
        n += c->loggedIn ? 1 : 0;
    return n;
}

QList<quint64> StandInInteractServer::Activities() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_activities;
}

// Counts over everything received so far, so messages that came before the call count too.
// WaitForLogins, in contrast, looks at the connections open now.
bool StandInInteractServer::WaitForMessages(int type, int count, int timeoutMs) const
{
    return WaitUntil([&] {
        int n = 0;
        for (const InteractReceived& r : m_received)
            n += r.type == type ? 1 : 0;
        return n >= count;
    }, timeoutMs);
}

bool StandInInteractServer::WaitForLogins(int count, int timeoutMs) const
{
    return WaitUntil([&] {
        int n = 0;
        for (const Client* c : m_clients)
            n += c->loggedIn ? 1 : 0;
        return n >= count;
    }, timeoutMs);
}

bool StandInInteractServer::WaitForConnections(int accepted, int timeoutMs) const
{
    return WaitUntil([&] { return m_accepted >= accepted; }, timeoutMs);
}

// The predicate runs with m_mutex held and must read the members directly, since a locking getter
// would block on the same mutex. It is also checked before the first sleep, so a condition already
// met returns at once.
bool StandInInteractServer::WaitUntil(const std::function<bool()>& done, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

void StandInInteractServer::Run()
{
    char buffer[16384];
    for (;;) {
        std::vector<pollfd> fds;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                break;
            if (m_dropAll) {
                for (Client* c : qAsConst(m_clients)) {
                    close(c->fd);
                    delete c;
                }
                m_clients.clear();
                m_dropAll = false;
                m_cond.notify_all();
            }
            // The order matters: slot 0 is the listening socket, slot 1 the wake pipe, and clients
            // start at slot 2, where the read loop below begins.
            fds.push_back({m_listen, POLLIN, 0});
            fds.push_back({m_wake[0], POLLIN, 0});
            for (const Client* c : qAsConst(m_clients))
                fds.push_back({c->fd, POLLIN, 0});
        }
        // Polls without the lock so that callers can work meanwhile. A timeout or an interrupted
        // call goes back to the top, where the flags are read again.
        if (poll(fds.data(), nfds_t(fds.size()), 200) <= 0)
            continue;
        // The pipe must be emptied, or poll would report it again on every round. Its read end
        // does not block, so the loop ends when nothing is left.
        if (fds[1].revents)
            while (read(m_wake[0], buffer, sizeof buffer) > 0) {
            }
        // Takes one connection a round; others still queued keep the socket readable for the next
        // poll. The new client has no slot in `fds` yet and is first read in the next round.
        if (fds[0].revents) {
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto* c = new Client;
                c->fd = fd;
                c->number = ++m_accepted;
                m_clients << c;
                m_cond.notify_all();
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            std::lock_guard<std::mutex> lock(m_mutex);
            Client* client = nullptr;
            for (Client* c : qAsConst(m_clients))
                if (c->fd == fds[i].fd)
                    client = c;
            if (!client)
                continue;
            if (n > 0) {
                client->buffer.append(buffer, int(n));
                Serve(*client);
            }
            // Zero means the peer closed and a negative result is an error. A client cut off by
            // Serve already has fd -1 and must not be closed again, since the number may belong to
            // another descriptor by then.
            if (n <= 0 || client->fd < 0) {
                if (client->fd >= 0)
                    close(client->fd);
                m_clients.removeOne(client);
                delete client;
            }
            m_cond.notify_all();
        }
    }
    // Leaving the loop released the lock taken there, so it can be taken again for the cleanup.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Client* c : qAsConst(m_clients)) {
        close(c->fd);
        delete c;
    }
    m_clients.clear();
}

// Caller holds m_mutex. A console that breaks the framing is cut off (fd set to -1).
void StandInInteractServer::Serve(Client& client)
{
    // One read may bring several messages or part of one. Whole ones are handled in turn, and the
    // rest stays in the buffer until more bytes arrive.
    while (client.buffer.size() >= kConsoleHeader) {
        // Tested before the marker, because seven zero bytes would fail the check for 0x02 below
        // and cut the connection.
        if (client.buffer.startsWith(QByteArray(kConsoleHeader, '\0'))) {
            client.buffer.remove(0, kConsoleHeader);
            m_received << InteractReceived{client.number, 0, QByteArray()};
            continue;
        }
        const quint32 length = ReadBigEndian32(client.buffer.constData() + 3);
        // The length is checked before waiting for the body, so an oversized message is refused
        // from its header and the sum below cannot overflow.
        if (uchar(client.buffer[0]) != 0x02 || length > kMaxBody) {
            close(client.fd);
            client.fd = -1;
            return;
        }
        // Header 02 00 05 00 00 00 02 announces type 5 with two body bytes, so nothing is taken
        // until nine bytes are there.
        if (quint32(client.buffer.size()) < kConsoleHeader + length)
            return;
        const int type = (uchar(client.buffer[1]) << 8) | uchar(client.buffer[2]);
        const QByteArray body = client.buffer.mid(kConsoleHeader, int(length));
        client.buffer.remove(0, kConsoleHeader + int(length));
        m_received << InteractReceived{client.number, type, body};
        Handle(client, type, body);
    }
}

void StandInInteractServer::Handle(Client& client, int type, const QByteArray& body)
{
    // A body that is not a JSON object gives an empty object here. A login then has an empty
    // token, which the default check refuses.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    switch (type) {
    case 1:
        AnswerRequest(client, body);
        break;
    case 2:
        // The result replaces the earlier state, so a failed second login also logs the connection
        // out.
        client.loggedIn = m_tokenCheck(o.value("token").toString());
        Answer(client, -2, Compact(QJsonObject{{"code", client.loggedIn ? 0 : 1}}));
        break;
    case 3:
        client.loggedIn = false;
        Answer(client, -3, Compact(QJsonObject{{"code", 0}}));
        break;
    case 4:
        m_activities << o.value("currentLiveId").toString().toULongLong();
        Answer(client, -4, Compact(QJsonObject{{"code", 0}}));
        break;
    case 5: {
        QJsonArray list;
        for (const InteractGuestInfo& g : qAsConst(m_guests))
            list << GuestJson(g);
        Answer(client, -5, Compact(QJsonObject{{"code", 0}, {"value", QJsonObject{{"liveList", list}}}}));
        break;
    }
    default:
        break;
    }
}

// Reads liveId and type as JSON strings; a plain number would read as 0. A request for a guest not
// online, or from a console not logged in, gets no reply but is already recorded by Serve.
void StandInInteractServer::AnswerRequest(Client& client, const QByteArray& body)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const quint64 id = o.value("liveId").toString().toULongLong();
    const int kind = o.value("type").toString().toInt();
    const QJsonObject data = QJsonDocument::fromJson(o.value("data").toString().toUtf8()).object();
    const InteractGuestInfo* guest = nullptr;
    for (const InteractGuestInfo& g : qAsConst(m_guests))
        if (g.id == id)
            guest = &g;
    if (!guest || !client.loggedIn)
        return;
    if (kind == 1)
        Send(client, GuestAnswer(id, 1, QJsonObject{{"connectAccpet", guest->acceptsLinks}}));
    else if (kind == 2)
        Send(client, GuestAnswer(id, 2, QJsonObject{{"accpet", 1}, {"rtmptype", data.value("rtmptype").toString()}}));
}

void StandInInteractServer::Answer(Client& client, int type, const QByteArray& body)
{
    Send(client, Frame(qint16(type), body));
}

// The caller holds m_mutex, as it must for Send, so frames from different threads do not mix on
// one socket.
void StandInInteractServer::ToLoggedIn(const QByteArray& bytes)
{
    for (Client* c : qAsConst(m_clients))
        if (c->loggedIn)
            Send(*c, bytes);
}

// MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, which would end the process. The result
// is ignored because Run notices a lost connection when it reads.
void StandInInteractServer::Send(Client& client, const QByteArray& bytes)
{
    if (client.fd >= 0)
        (void)!send(client.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

} // namespace zvstandin
