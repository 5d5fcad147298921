/*
 * Runs a client connection on two threads: a link thread that connects, reads and reacts to server
 * messages, and a send thread that writes queued frames. Callers on other threads only append to
 * the queue or set flags, then wake the thread concerned through a condition variable or the
 * eventfd. A new connection empties the queue and puts Login first; the server's acceptance sets
 * m_loggedIn and triggers the registration of the stored activity. Received bytes pass from
 * ReadOnce through the frame reader to one handler per message type, which updates the guest list
 * and raises event-bus signals.
 */
#include "guest/InteractHDFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "guest/ZvDBLXFilter.h"
#include "service/ZvJavaGlobal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Longest single wait in poll, so the loops around it look at m_stop and their deadlines at least
// about five times a second.
constexpr int kPollStepMs = 200;
constexpr int kSendTimeoutMs = 5000;
constexpr int kWaitForLoginMs = 50;

// Reading an eventfd sets its counter back to zero; otherwise each later poll would report it
// readable at once. The descriptor is non-blocking, so a read with nothing pending returns
// immediately.
void DrainWake(int fd)
{
    uint64_t value = 0;
    (void)!read(fd, &value, sizeof value);
}

} // namespace

// One connection. The descriptor is closed when the last holder (link thread, send thread)
// lets go, so a send in progress never writes to a reused descriptor.
struct InteractHDFilter::Socket {
    explicit Socket(int descriptor) : fd(descriptor) {}
    ~Socket() { close(fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    const int fd;
};

InteractHDFilter::InteractHDFilter(const Timing& timing) : m_timing(timing)
{
    m_linkAudio = std::make_unique<ZvDBLXFilter>();
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A client made after the operator's login (the window's guest links rebuilt) connects at
    // once: the login signal has come and gone.
    m_wanted = ZvJavaGlobal::instance()->IsLoggedIn();
    EventManager* bus = EventManager::instance();
    m_loginConnection = connect(bus, &EventManager::inputRemoteLogin, this, &InteractHDFilter::slotsRemoteLogin);
    m_requestConnection = connect(bus, &EventManager::signalDBRequest, this, &InteractHDFilter::SlotsHDAPP);
    // The threads start last because their loops use the members set above, m_wakeFd among them.
    // Until here m_wanted could be written without its mutex.
    m_linkThread = std::thread(&InteractHDFilter::LinkLoop, this);
    m_sendThread = std::thread(&InteractHDFilter::SendLoop, this);
}

InteractHDFilter::~InteractHDFilter()
{
    // Disconnected first, so no bus request starts new work while the threads are being stopped.
    disconnect(m_loginConnection);
    disconnect(m_requestConnection);
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stop = true;
    }
    {
        // The empty lock closes a gap: the send thread tests m_stop under m_sendMutex, so after
        // this it is either already waiting, and gets the notification, or will see the flag.
        // Without it the wake-up could fall between its test and its wait, and the join would
        // hang.
        std::lock_guard<std::mutex> lock(m_sendMutex);
    }
    m_stateCond.notify_all();
    m_sendCond.notify_all();
    // The condition variables do not reach a link thread that sits in poll; the eventfd does.
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    // Both joins come before the descriptor is closed and the link audio released, since the link
    // thread uses both.
    m_sendThread.join();
    m_linkThread.join();
    DropConnection();
    close(m_wakeFd);
    m_linkAudio.reset();
}

// ConnectRemote does not come through here: it queues its own Login under the send lock together
// with the new socket.
bool InteractHDFilter::Login()
{
    Queue(InteractMessages::Login(ZvJavaGlobal::instance()->GetToken()));
    ZVLOG_WARNING("Login.");
    return true;
}

bool InteractHDFilter::LoginOut()
{
    Queue(InteractMessages::LoginOut());
    ZVLOG_WARNING("LoginOut.");
    return true;
}

bool InteractHDFilter::QueryAPP()
{
    Notice(QStringLiteral("查询当前在线可连线子账户"));
    Queue(InteractMessages::QueryAPP());
    ZVLOG_WARNING("QueryAPP.");
    return true;
}

bool InteractHDFilter::HDRequest(uint64_t guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed,
                                 const QString& text)
{
    QString liveName;
    {
        // The name is copied so that the message is built and queued without holding m_stateMutex.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        liveName = m_liveName;
    }
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const QByteArray data = InteractMessages::RequestData(guestId, request, feed, text, liveName,
                                                          session->GetStudioWatchUrl(),
                                                          session->GetDirectorWatchUrl());
    const QByteArray body = InteractMessages::HDRequestBody(guestId, request, data);
    Queue(InteractMessages::Frame(InteractMessages::HDRequestType, body));
    ZVLOG_WARNING("scoket send : %s ", body.constData());
    return true;
}

bool InteractHDFilter::UpdateActivityID(uint64_t activityId, const QString& liveName)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Stored before m_loggedIn is tested, while OnLoginAnswer sets the flag before it reads
        // the id. Whichever thread comes second sees the other's change, so a registration is not
        // missed; at worst it is queued twice. An id of 0 is stored too, which stops the
        // registration after later logins.
        m_activityId = activityId;
        m_liveName = liveName;
    }
    if (activityId == 0) {
        ZVLOG_WARNING("UpdateActivityID  <= 0 and will not send UpdateActivityID");
        return false;
    }
    // Before the server has accepted Login the registration waits for the Login answer, which
    // sends the stored id: a frame queued now would be lost with the connection it waits for.
    if (m_loggedIn)
        Queue(InteractMessages::UpdateActivityID(activityId));
    ZVLOG_WARNING("UpdateActivityID ： %lld ", static_cast<long long>(activityId));
    return true;
}

bool InteractHDFilter::StartLinkAudio()
{
    m_linkAudio->StartLinkAudioPush();
    return true;
}

bool InteractHDFilter::ResetGuestList()
{
    QList<InputEvents::ZvRmoteInfo> listed;
    {
        std::lock_guard<std::mutex> lock(m_guestMutex);
        m_guests.clear();
        m_guests.append(InputEvents::ZvRmoteInfo{0, QString(), QString()});
        // Working on a copy lets the link audio be called with m_guestMutex released.
        listed = m_guests;
    }
    for (const InputEvents::ZvRmoteInfo& g : listed)
        m_linkAudio->OnGuestListed(g.nId, g.strName);
    return true;
}

QString InteractHDFilter::GetGuestName(uint64_t guestId) const
{
    std::lock_guard<std::mutex> lock(m_guestMutex);
    for (const InputEvents::ZvRmoteInfo& g : m_guests)
        if (g.nId == guestId)
            return g.strName;
    return QString();
}

QList<InputEvents::ZvRmoteInfo> InteractHDFilter::Guests() const
{
    std::lock_guard<std::mutex> lock(m_guestMutex);
    return m_guests;
}

void InteractHDFilter::ConnectSuc()
{
    Login();
}

// Leaves the socket alone: it sets a flag and wakes the link thread, whose ReadOnce then ends the
// connection, so teardown stays on the thread that reads.
bool InteractHDFilter::displayError(QAbstractSocket::SocketError)
{
    ZVLOG_WARNING("socket error ");
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_dropAsked = true;
    }
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    return true;
}

// Only logs; the connection state does not change here.
void InteractHDFilter::DestroyConnection()
{
    ZVLOG_WARNING("The server connect is closed.");
}

void InteractHDFilter::slotsRemoteLogin()
{
    if (m_loggedIn)
        return;
    ZVLOG_WARNING("receive remote connect sigle");
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Nothing sets this back to false, so one login signal is enough for all later
        // reconnections.
        m_wanted = true;
    }
    m_stateCond.notify_all();
}

// Invite and hang-up add a notice and then go on to HDRequest, as do kinds without a case. The
// query returns early because QueryAPP queues its own message. A hang-up for a guest without a
// known name skips the notice but is still sent.
bool InteractHDFilter::SlotsHDAPP(uint64_t guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed,
                                  const QString& text)
{
    const QString name = GetGuestName(guestId);
    switch (request) {
    case DBLM_REQ_INVITE:
        Notice(QStringLiteral("正在请求与 %1 连线").arg(name));
        break;
    case DBLM_REQ_HANGUP:
        if (!name.isEmpty())
            Notice(QStringLiteral("已挂断与 %1 的连线").arg(name));
        break;
    case DBLM_REQ_QUERY_APP:
        Notice(QStringLiteral("主动查询在线app"));
        QueryAPP();
        return true;
    default:
        break;
    }
    HDRequest(guestId, request, feed, text);
    return true;
}

// Each round waits until a connection is wanted and the session shows the login, makes one
// attempt, then reads until the connection ends. Stopping is tested after every wait.
void InteractHDFilter::LinkLoop()
{
    int delay = 0;
    while (!m_stop) {
        {
            std::unique_lock<std::mutex> lock(m_stateMutex);
            m_stateCond.wait_for(lock, std::chrono::milliseconds(kWaitForLoginMs),
                                 [this] { return m_stop.load() || m_wanted; });
            if (m_stop)
                break;
            if (!m_wanted)
                continue;
            // Cleared before the attempt, so a drop asked for on an earlier connection does not
            // carry over to the next one.
            m_dropAsked = false;
        }
        // The service login raises its signal a moment before the session shows it.
        if (!ZvJavaGlobal::instance()->IsLoggedIn()) {
            // Waiting for the session is not a failed attempt, so the retry delay is left as it
            // is.
            Sleep(kWaitForLoginMs);
            continue;
        }
        if (!ConnectRemote()) {
            // With the default timing the waits are 1000, 2000, 4000, 8000, 16000 and then 30000
            // ms, where doubling would give 32000.
            delay = delay == 0 ? m_timing.retryFirstMs : std::min(delay * 2, m_timing.retryMaxMs);
            Sleep(delay);
            continue;
        }
        delay = 0;
        std::shared_ptr<Socket> socket;
        {
            std::lock_guard<std::mutex> lock(m_sendMutex);
            // This reference keeps the descriptor open while the loop reads from it.
            socket = m_socket;
        }
        while (!m_stop && ReadOnce(socket)) {
        }
        // Released before DropConnection, so the descriptor can close as soon as the send thread
        // holds no reference either.
        socket.reset();
        DropConnection();
        if (m_stop)
            break;
        Sleep(m_timing.afterDropMs);
    }
}

// Opens a non-blocking socket, waits for the connect in short steps and publishes the socket only
// on success. The attempt is counted before the address is checked, so an unusable address counts
// as well.
bool InteractHDFilter::ConnectRemote()
{
    DropConnection();
    ++m_attempts;
    ZVLOG_WARNING("ConnectRemote");
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const QString ip = session->GetInteractIp();
    const int port = session->GetInteractPort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    // inet_pton accepts only dotted IPv4 text, so a host name is refused here. The range test
    // covers the narrowing above: port 70000 would have become 4464.
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr) != 1) {
        ZVLOG_WARNING("Connect Error::%d", EINVAL);
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        ZVLOG_WARNING("Create Socket Failed::%d", errno);
        return false;
    }
    // From here on every return path closes the descriptor through the holder.
    auto holder = std::make_shared<Socket>(fd);
    int error = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
            // Taken as a timeout until the socket reports its own result; SO_ERROR then overwrites
            // it, with 0 meaning connected.
            error = ETIMEDOUT;
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timing.connectTimeoutMs);
            while (!m_stop && std::chrono::steady_clock::now() < deadline) {
                const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         deadline - std::chrono::steady_clock::now()).count());
                // Clamped to 1 to 200 ms: 5000 ms left waits 200, and less than 1 ms left waits 1
                // instead of spinning.
                if (poll(fds, 2, std::max(1, std::min(left, kPollStepMs))) <= 0)
                    continue;
                if (fds[1].revents)
                    DrainWake(m_wakeFd);
                if (fds[0].revents) {
                    socklen_t length = sizeof error;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    break;
                }
            }
        }
    }
    if (error != 0 || m_stop) {
        ZVLOG_WARNING("Connect Error::%d", error);
        return false;
    }
    ZVLOG_WARNING("Connect success.::%s", qPrintable(ip));
    // Half a frame left over from the previous connection would shift every frame boundary of this
    // one.
    m_reader.Reset();
    {
        // Login is the first frame of every connection: what was queued for none is dropped.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_sendQueue.clear();
        // Clearing the queue, setting the socket and queueing Login happen under one lock, so the
        // send thread cannot pair an old frame with the new socket.
        m_socket = holder;
        m_sendQueue.push_back(InteractMessages::Login(session->GetToken()));
    }
    m_sendCond.notify_all();
    ZVLOG_WARNING("Login.");
    // Connected does not mean logged in: m_loggedIn waits for the server's answer.
    m_connected = true;
    ++m_connections;
    return true;
}

// Does one poll and at most one recv. True means carry on, also when nothing arrived; false makes
// LinkLoop drop the connection and reconnect.
bool InteractHDFilter::ReadOnce(const std::shared_ptr<Socket>& socket)
{
    pollfd fds[2] = {{socket->fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (poll(fds, 2, kPollStepMs) < 0)
        return errno == EINTR;
    if (fds[1].revents) {
        DrainWake(m_wakeFd);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // A wake-up with neither flag set is ignored, and reading goes on below.
        if (m_stop || m_dropAsked) {
            m_dropAsked = false;
            return false;
        }
    }
    if (!fds[0].revents)
        return true;
    char buffer[kReadBytes];
    // Bytes beyond the buffer stay in the kernel, and the next poll reports the socket readable
    // again.
    const ssize_t n = recv(socket->fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        // fromRawData does not copy, so the array is valid only while buffer is; the reader's
        // Append copies what it needs.
        if (readMesg(QByteArray::fromRawData(buffer, int(n))))
            return true;
        ZVLOG_WARNING("frame from the server over %u bytes or receive queue full: reconnecting",
                      unsigned(InteractFrameReader::kMaxBodyBytes));
        return false;
    }
    // Zero bytes means the server closed its side in an orderly way.
    if (n == 0) {
        ZVLOG_WARNING("服务器断开!");
        return false;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
    ZVLOG_WARNING("socket error ");
    return false;
}

void InteractHDFilter::DropConnection()
{
    std::shared_ptr<Socket> old;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // Only the swap needs the lock. The shutdown below makes a send in progress on the other
        // thread fail quickly, while the descriptor number stays taken until the last reference
        // goes.
        old.swap(m_socket);
    }
    if (old)
        shutdown(old->fd, SHUT_RDWR);
    m_connected = false;
    m_loggedIn = false;
}

bool InteractHDFilter::readMesg(const QByteArray& bytes)
{
    if (!m_reader.Append(bytes.constData(), bytes.size()))
        return false;
    QByteArray frame;
    // One read can hold several frames, so the loop runs until the reader asks for more bytes. The
    // breaks leave only the switch.
    for (;;) {
        switch (m_reader.Next(frame)) {
        case InteractFrameReader::Item::None:
            return true;
        case InteractFrameReader::Item::Broken:
            return false;
        case InteractFrameReader::Item::Heartbeat:
            DealWithHeartBeat();
            break;
        case InteractFrameReader::Item::Frame:
            ParaseRecive(frame);
            break;
        }
    }
}

bool InteractHDFilter::DealWithHeartBeat()
{
    Queue(InteractMessages::HeartbeatAnswer());
    ZVLOG_INFO("heart beat.");
    return true;
}

// Returns true on every path: a frame that does not parse, or whose body is not an object, is
// skipped and the connection stays up.
bool InteractHDFilter::ParaseRecive(const QByteArray& frame)
{
    InteractServerMessage m;
    if (!InteractMessages::ParseServerFrame(frame, m))
        return true;
    ZVLOG_WARNING_REPEATED("Recv Data : %s", m.body.constData());
    if (!m.isObject)
        return true;
    // The type is signed: -2 arrives as the bytes FF FE.
    switch (m.type) {
    case -2:
        OnLoginAnswer(m);
        break;
    case -5:
        OnGuestList(m);
        break;
    case 1:
        OnGuestAnswer(m);
        break;
    case 2:
        OnGuestOnline(m);
        break;
    default:
        break;
    }
    return true;
}

void InteractHDFilter::OnLoginAnswer(const InteractServerMessage& m)
{
    // A refused login leaves m_loggedIn false but keeps the connection open.
    if (!m.hasCode || m.code != 0)
        return;
    m_loggedIn = true;
    ZVLOG_WARNING("remote login success.");
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        id = m_activityId;
    }
    // The server forgets the activity with the connection: register it again on every login.
    if (id != 0) {
        Queue(InteractMessages::UpdateActivityID(id));
        ZVLOG_WARNING("UpdateActivityID ： %lld ", static_cast<long long>(id));
        // ConnectRemote has already counted this connection, so the first one has the value 1 and
        // is not logged as a reconnect.
        if (m_connections > 1)
            ZVLOG_WARNING("remote reconnect.");
    }
}

void InteractHDFilter::OnGuestList(const InteractServerMessage& m)
{
    if (!m.hasCode || m.code != 0 || !m.hasList)
        return;
    EventManager* bus = EventManager::instance();
    for (const InteractGuest& g : m.guests) {
        const InputEvents::ZvRmoteInfo info{g.id, g.name, g.watchUrl};
        {
            std::lock_guard<std::mutex> lock(m_guestMutex);
            m_guests.append(info);
        }
        // Raised after the lock is released, so a receiver called directly can use Guests or
        // GetGuestName without blocking on the same mutex.
        emit bus->signalAppOn(info);
    }
}

// Sorts a guest's answer by kind and leaves without effect when a field that the kind needs is
// absent. For a guest not in the list the name is empty, and the notices show a blank in its
// place.
void InteractHDFilter::OnGuestAnswer(const InteractServerMessage& m)
{
    if (!m.hasLiveId || !m.hasKind)
        return;
    EventManager* bus = EventManager::instance();
    const QString name = GetGuestName(m.liveId);
    switch (m.kind) {
    case 1:
        if (!m.hasConnectAccept)
            return;
        emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{m.liveId, m.connectAccept});
        Notice(m.connectAccept ? QStringLiteral("%1 接受连线请求 ").arg(name)
                               : QStringLiteral("%1 已挂断连线请求 ").arg(name));
        break;
    case 2:
        if (!m.hasData)
            return;
        if (!m.hasAccept) {
            ZVLOG_WARNING("连线调度返回请求缺失 accpet 字段");
            return;
        }
        // Only an accept value of 1 produces a notice; other values pass silently.
        if (m.accept != 1)
            return;
        // The feed is compared as text: "2" and "1" each have their own notice, and anything else,
        // an empty value included, gets the third.
        if (m.rtmpType == QLatin1String("2"))
            Notice(QStringLiteral("导播麦切给到 %1").arg(name));
        else if (m.rtmpType == QLatin1String("1"))
            Notice(QStringLiteral("演播麦切给到 %1").arg(name));
        else
            Notice(QStringLiteral("空白麦切给到 %1").arg(name));
        break;
    case 3:
        Notice(QStringLiteral("%1 已断开连线").arg(name));
        // The same signal as a declined request in kind 1, so receivers handle both in one way.
        emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{m.liveId, false});
        break;
    case 4:
        if (m.hasData)
            Notice(m.msg);
        break;
    default:
        break;
    }
}

void InteractHDFilter::OnGuestOnline(const InteractServerMessage& m)
{
    if (!m.hasLiveId || !m.hasOnline)
        return;
    EventManager* bus = EventManager::instance();
    if (m.online == 1) {
        if (!m.hasLiveInfo)
            return;
        const InputEvents::ZvRmoteInfo info{m.liveId, m.name, m.watchUrl};
        {
            std::lock_guard<std::mutex> lock(m_guestMutex);
            // A guest who comes online again is not listed twice. The earlier entry keeps its name
            // and address, while the signal below carries the new ones.
            const bool known = std::any_of(m_guests.cbegin(), m_guests.cend(),
                                           [&](const InputEvents::ZvRmoteInfo& g) { return g.nId == m.liveId; });
            if (!known)
                m_guests.append(info);
        }
        emit bus->signalAppOn(info);
        Notice(QStringLiteral("%1 上线了").arg(m.name));
    } else if (m.online == 0) {
        m_linkAudio->OnGuestOffline(m.liveId, m.watchUrl);
        emit bus->signalAppExit(m.liveId);
        // Going offline does not remove the guest from m_guests, so the name can still be looked
        // up here.
        Notice(QStringLiteral("%1 已下线").arg(GetGuestName(m.liveId)));
    }
}

void InteractHDFilter::Notice(const QString& text)
{
    emit EventManager::instance()->NotifyMsg(text, 1);
}

void InteractHDFilter::Queue(const QByteArray& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        // When 1000 frames are waiting, the oldest makes room for the new one, so callers do not
        // block on a slow connection.
        if (m_sendQueue.size() >= size_t(kMaxQueuedFrames))
            m_sendQueue.pop_front();
        m_sendQueue.push_back(frame);
    }
    m_sendCond.notify_all();
}

bool InteractHDFilter::Sleep(int ms)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // The login slot notifies this condition too, but the predicate looks only at m_stop, so a
    // login signal does not shorten a retry delay.
    m_stateCond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    return !m_stop;
}

// Takes one frame at a time and writes it outside the lock, so queueing does not wait for the
// network.
void InteractHDFilter::SendLoop()
{
    for (;;) {
        QByteArray frame;
        std::shared_ptr<Socket> socket;
        {
            std::unique_lock<std::mutex> lock(m_sendMutex);
            m_sendCond.wait(lock, [this] { return m_stop.load() || !m_sendQueue.empty(); });
            // Stopping goes before queued frames: whatever still waits at shutdown is not sent.
            if (m_stop)
                return;
            frame = m_sendQueue.front();
            m_sendQueue.pop_front();
            // Read under the same lock as the frame, so both belong together; the reference keeps
            // the descriptor from being reused during the write.
            socket = m_socket;
        }
        if (!socket)
            continue;   // queued while there was no connection: dropped, as the next one starts afresh
        int sent = 0;
        // One limit for the whole frame, not for each send call.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
        while (sent < frame.size() && !m_stop && std::chrono::steady_clock::now() < deadline) {
            // A send may take only part: if 60 of 100 bytes go out, the next round offers the
            // remaining 40. MSG_NOSIGNAL turns a closed connection into an error return instead of
            // a SIGPIPE, which by default ends the process.
            const ssize_t n = send(socket->fd, frame.constData() + sent, size_t(frame.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += int(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                // The socket buffer is full or a signal interrupted the call; wait for room, but
                // briefly enough to notice m_stop.
                pollfd fd{socket->fd, POLLOUT, 0};
                poll(&fd, 1, kPollStepMs);
            } else {
                break;
            }
        }
        if (sent < frame.size())
            ZVLOG_WARNING("DB connection send Msg Error");
    }
}
