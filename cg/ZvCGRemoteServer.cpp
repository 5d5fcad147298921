/*
 * Serves remote title clients over TCP: it takes connections, checks logins and passes title
 * requests on as event bus signals. Bytes go from the socket through the connection's framer to
 * ParasJsonData, which answers logins itself and forwards init and delete requests once the
 * connection is logged in. Refused logins are counted per client address and delay later answers,
 * during which the connection is paused. The connection list has its own mutex, while the failure
 * table has none and relies on being used from one thread.
 */
#include "cg/ZvCGRemoteServer.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvProtectedIni.h"
#include "platform/ZvClock.h"

#include <QList>
#include <QPointer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const QString kGroup = QStringLiteral("config");
const QString kPortKey = QStringLiteral("CG_PORT");
const QString kPasswordKey = QStringLiteral("CG_PWD");
constexpr qint64 kSocketReadBuffer = 1048576;

// Whether the INI file holds the key at all (names match without regard to
// case, as the INI helpers do).
bool IniHasKey(const QString& path, const QString& group, const QString& key)
{
    // The key list is copied before endGroup, and the group is closed before any return or next
    // round, because beginGroup would otherwise nest inside the previous group.
    QSettings settings(path, QSettings::IniFormat);
    for (const QString& stored : settings.childGroups()) {
        if (stored.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        settings.beginGroup(stored);
        const QStringList keys = settings.childKeys();
        settings.endGroup();
        if (std::any_of(keys.begin(), keys.end(),
                        [&](const QString& k) { return k.compare(key, Qt::CaseInsensitive) == 0; }))
            return true;
    }
    return false;
}

// Tests: the port used when config.ini names none (0: the caller's default).
std::atomic<int> g_testDefaultPort{0};

// The ports the servers of this process listen on, one entry per listening server.
QMutex g_portsMutex;
QList<quint16> g_listeningPorts; // guarded by g_portsMutex

} // namespace

ZvCGRemoteServer::ZvCGRemoteServer(int width, int height, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_height(height)
{
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &ZvCGRemoteServer::newConnect);
}

ZvCGRemoteServer::~ZvCGRemoteServer()
{
    // The signals are cut before the sockets go, since closing them would run DestroyConnection on
    // an object being destroyed. Clients still connected at this point are therefore not announced
    // as gone on the bus.
    disconnect(m_server, nullptr, this, nullptr);
    for (const auto& connection : m_connections)
        disconnect(connection->socket, nullptr, this, nullptr);
    delete m_server; // closes the remaining sockets, its children
    if (m_listeningPort != 0) {
        QMutexLocker lock(&g_portsMutex);
        g_listeningPorts.removeOne(m_listeningPort);
    }
}

bool ZvCGRemoteServer::Listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::AnyIPv4, port))
        return false;
    // A port of 0 lets the system choose, so the real port is asked from the server and noted. The
    // destructor removes just this entry; 0 means that nothing was registered.
    if (m_listeningPort == 0) {
        m_listeningPort = m_server->serverPort();
        QMutexLocker lock(&g_portsMutex);
        g_listeningPorts.append(m_listeningPort);
    }
    return true;
}

bool ZvCGRemoteServer::ServedInThisProcess(quint16 port)
{
    QMutexLocker lock(&g_portsMutex);
    return g_listeningPorts.contains(port);
}

bool ZvCGRemoteServer::IsListening() const
{
    return m_server->isListening();
}

quint16 ZvCGRemoteServer::Port() const
{
    return m_server->serverPort();
}

int ZvCGRemoteServer::ConnectionCount()
{
    QMutexLocker lock(&m_connectionMutex);
    return int(m_connections.size());
}

QString ZvCGRemoteServer::ConfigPath()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
}

QString ZvCGRemoteServer::DefaultPassword()
{
    return QStringLiteral("790358");
}

void ZvCGRemoteServer::SetDefaultPortForTesting(int port)
{
    g_testDefaultPort = port;
}

int ZvCGRemoteServer::ReadPort(int defaultPort)
{
    // The test port replaces only the fallback, so a valid port in config.ini still wins. For
    // example, "8080" gives 8080, while "70000" and "abc" (read as 0) both give the fallback.
    if (g_testDefaultPort > 0)
        defaultPort = g_testDefaultPort;
    const QString text = ReadIniValue(ConfigPath(), kGroup, kPortKey);
    if (text.isEmpty())
        return defaultPort;
    const int port = text.toInt(); // not a number reads as 0
    return port < 1 || port > 65535 ? defaultPort : port;
}

QString ZvCGRemoteServer::ReadPassword(bool* refuseAll)
{
    *refuseAll = false;
    const QString path = ConfigPath();
    // A missing key and an empty value are different cases: without the key the built-in password
    // applies, while a key that reads as empty sets refuseAll, so that an empty password never
    // matches.
    if (!IniHasKey(path, kGroup, kPasswordKey))
        return DefaultPassword();
    const QString password = ReadProtectedIniValue(path, kGroup, kPasswordKey);
    *refuseAll = password.isEmpty();
    return password;
}

bool ZvCGRemoteServer::SavePassword(const QString& password)
{
    // ParasJsonLoginData reads the password afresh at each login, so a saved one counts from the
    // next attempt on; connections already logged in stay so.
    return WriteProtectedIniValue(ConfigPath(), kGroup, kPasswordKey, password);
}

// --- Connections ---

void ZvCGRemoteServer::newConnect()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied
    // here.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // This text identifies the client in the bus signals, and slotDelConnect compares it
        // exactly. The port in it tells two clients on one host apart.
        const QString peer = QStringLiteral("%1:%2(IP)").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // A client over the limit is dropped before it gets a record or any connected slot, so
        // DestroyConnection does not run for it and the socket must be released here.
        if (ConnectionCount() >= kMaxConnections) {
            ZVLOG_WARNING("too many remote title clients, %s refused", peer.toLocal8Bit().constData());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kSocketReadBuffer);
        auto connection = std::make_shared<ZvCGConnection>();
        connection->socket = socket;
        connection->peer = peer;
        // Kept beside the peer text because login failures count per address: a new connection
        // from another port does not start afresh.
        connection->address = socket->peerAddress();
        {
            QMutexLocker lock(&m_connectionMutex);
            // The record is listed before the signals are connected, since readMessage drops the
            // bytes of a socket without one.
            m_connections.push_back(connection);
        }
        connect(socket, &QTcpSocket::readyRead, this, &ZvCGRemoteServer::readMessage);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ZvCGRemoteServer::displayError);
        connect(socket, &QTcpSocket::disconnected, this, &ZvCGRemoteServer::DestroyConnection);
    }
}

std::shared_ptr<ZvCGConnection> ZvCGRemoteServer::Find(QTcpSocket* socket)
{
    // The caller gets a shared reference, so the record outlives its removal from the list while
    // it is still in use.
    QMutexLocker lock(&m_connectionMutex);
    for (const auto& connection : m_connections)
        if (connection->socket == socket)
            return connection;
    return nullptr;
}

void ZvCGRemoteServer::readMessage()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    const std::shared_ptr<ZvCGConnection> connection = Find(socket);
    if (!connection) {
        socket->readAll(); // no record: the bytes are dropped
        return;
    }
    ReadFrom(connection);
}

void ZvCGRemoteServer::ReadFrom(const std::shared_ptr<ZvCGConnection>& connection)
{
    // A paused connection leaves its bytes in the socket, whose read buffer
    // is limited: the client is held back by TCP itself.
    if (connection->paused || connection->closed)
        return;
    // One read may hold several requests or part of one; the loop handles the whole ones in order
    // and the framer keeps the rest.
    connection->framer.Append(connection->socket->readAll());
    QByteArray body;
    for (;;) {
        switch (connection->framer.Next(&body)) {
        case ZvCGRequestFramer::Result::NeedMore:
            return;
        case ZvCGRequestFramer::Result::Broken:
            ZVLOG_WARNING("request length %lld refused, closing %s", connection->framer.BrokenLength(),
                          connection->peer.toLocal8Bit().constData());
            // The abort can run DestroyConnection before it returns. The record stays valid
            // because the caller holds a reference to it.
            connection->socket->abort();
            return;
        case ZvCGRequestFramer::Result::Message:
            ParasJsonData(connection, body);
            // A login may have paused the connection, or a bus receiver may have closed it.
            // Requests already in the framer then wait there, and ReadFrom takes them up after the
            // pause.
            if (connection->paused || connection->closed)
                return;
            break;
        }
    }
}

void ZvCGRemoteServer::ParasJsonData(const std::shared_ptr<ZvCGConnection>& connection, const QByteArray& body)
{
    const ZvCGRemoteRequest request = DecodeRemoteRequest(body);
    if (request.kind == ZvCGRemoteRequest::Kind::NotObject) {
        ZVLOG_WARNING_REPEATED("parse_doucment.isObject()");
        return;
    }
    if (request.kind == ZvCGRemoteRequest::Kind::NoCommand) {
        ZVLOG_WARNING_REPEATED("cmd error");
        return;
    }
    const QByteArray command = request.command.toLocal8Bit();
    ZVLOG_WARNING_REPEATED("Cmd is:%s", command.constData());
    EventManager* bus = EventManager::instance();
    switch (request.kind) {
    case ZvCGRemoteRequest::Kind::Login:
        ParasJsonLoginData(connection, request.object);
        break;
    case ZvCGRemoteRequest::Kind::Init:
        // The body is forwarded undecoded, so receivers get the binary JSON as the client sent it.
        // Before login, init and delete are dropped without a reply.
        if (connection->loggedIn && bus)
            emit bus->SignalSignalAddCG(connection->peer, body);
        break;
    case ZvCGRemoteRequest::Kind::Delete: {
        const QJsonValue name = request.object.value(QStringLiteral("CG_Name"));
        if (connection->loggedIn && name.isString() && bus)
            emit bus->SignalSignalDelCG(connection->peer, name.toString());
        break;
    }
    default:
        ZVLOG_WARNING_REPEATED("unknow cmd , the cmd is:%s", command.constData());
        break;
    }
}

void ZvCGRemoteServer::ParasJsonLoginData(const std::shared_ptr<ZvCGConnection>& connection,
                                          const QJsonObject& object)
{
    const QJsonValue user = object.value(QStringLiteral("username"));
    const QJsonValue given = object.value(QStringLiteral("pwd"));
    // A login without both texts gets no answer and does not count as a failure.
    if (!user.isString() || !given.isString())
        return;
    bool refuseAll = false;
    const QString password = ReadPassword(&refuseAll);
    const bool accepted = !refuseAll && given.toString() == password;
    // The delay is taken before this attempt is noted, so it rests on earlier refusals alone. A
    // correct password after too many refusals still waits once, and its success clears the count
    // for the next login.
    const int delay = PenaltyMs(connection->address);
    NoteLogin(connection->address, accepted);
    if (delay <= 0) {
        AnswerLogin(*connection, accepted);
        return;
    }
    // Too many refusals from this address: answer later, read nothing before.
    connection->paused = true;
    // The weak pointer keeps the timer from holding a closed connection alive. With the server as
    // context object, the timer does not fire after the server is destroyed.
    std::weak_ptr<ZvCGConnection> weak = connection;
    QTimer::singleShot(delay, this, [this, weak, accepted] {
        const std::shared_ptr<ZvCGConnection> later = weak.lock();
        if (!later || later->closed)
            return;
        // The pause must end before ReadFrom, which returns at once for a paused connection.
        // ReadFrom is called directly because requests may already be waiting in the framer, with
        // no new readyRead to announce them.
        later->paused = false;
        AnswerLogin(*later, accepted);
        ReadFrom(later);
    });
}

void ZvCGRemoteServer::AnswerLogin(ZvCGConnection& connection, bool accepted)
{
    if (accepted) {
        ZVLOG_WARNING("login success.");
        // Set before the bus signal, so the connection already counts as logged in when receivers
        // learn of the client.
        connection.loggedIn = true;
        if (EventManager* bus = EventManager::instance())
            emit bus->SignalCGNewConnect(connection.peer);
        connection.socket->write(EncodeRemoteReply(RemoteLoginAccepted(m_width, m_height)));
    } else {
        ZVLOG_WARNING("login refused for %s", connection.peer.toLocal8Bit().constData());
        connection.socket->write(EncodeRemoteReply(RemoteLoginRefused()));
    }
}

int ZvCGRemoteServer::PenaltyMs(const QHostAddress& address)
{
    const auto found = m_failures.find(address.toString());
    if (found == m_failures.end())
        return 0;
    // The time runs from the last refusal, so each new one extends it. Once it has passed, the
    // address starts again from zero.
    if (platform::GetTickCount64() - found->lastMs > quint64(kForgiveMs)) {
        m_failures.erase(found);
        return 0;
    }
    if (found->count < kFreeFailures)
        return 0;
    // With kFreeFailures refusals noted the wait is the base time, with one more it is twice that,
    // with two more four times. The cap of 16 doublings keeps the 64-bit shift in range before the
    // result is limited to kMaxPenaltyMs.
    const int doublings = std::min(found->count - kFreeFailures, 16);
    return int(std::min<qint64>(qint64(m_penaltyBaseMs) << doublings, kMaxPenaltyMs));
}

void ZvCGRemoteServer::NoteLogin(const QHostAddress& address, bool accepted)
{
    const QString key = address.toString();
    if (accepted) {
        m_failures.remove(key);
        return;
    }
    Failures& failures = m_failures[key];
    ++failures.count;
    failures.lastMs = platform::GetTickCount64();
}

void ZvCGRemoteServer::displayError(QAbstractSocket::SocketError error)
{
    // Only logged here; the record is removed when the socket reports its disconnection.
    Q_UNUSED(error);
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (socket)
        ZVLOG_WARNING("socket error:%s.", socket->errorString().toLocal8Bit().constData());
}

void ZvCGRemoteServer::DestroyConnection()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    ZVLOG_WARNING("The server connect is closed.");
    // Cut first, so that no later signal of this socket reaches the server once its record is
    // gone.
    disconnect(socket, nullptr, this, nullptr);
    std::shared_ptr<ZvCGConnection> removed;
    {
        QMutexLocker lock(&m_connectionMutex);
        const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                        [socket](const auto& c) { return c->socket == socket; });
        if (found != m_connections.end()) {
            removed = *found;
            m_connections.erase(found);
        }
    }
    if (removed) {
        // The flag stops a ReadFrom loop or delayed login answer that still holds the record. The
        // bus signal goes out after the mutex is released, so receivers may call back into the
        // server, and it is sent even for clients that never logged in.
        removed->closed = true;
        if (EventManager* bus = EventManager::instance())
            emit bus->SignalCGDelConnect(removed->peer);
    }
    // Deletion waits for the event loop because this slot runs inside a signal of the same socket.
    socket->deleteLater();
}

void ZvCGRemoteServer::slotDelConnect(QString peer)
{
    // Stays null when no connection has this peer text, for instance because the client has
    // already left; the call then does nothing.
    QTcpSocket* socket = nullptr;
    {
        QMutexLocker lock(&m_connectionMutex);
        for (const auto& connection : m_connections) {
            if (connection->peer == peer) {
                socket = connection->socket;
                break;
            }
        }
    }
    // Closing outside the lock: the disconnection runs DestroyConnection.
    if (socket)
        socket->close();
}
