#pragma once
// InteractHDFilter: the console's end of the interactive server that relays between the console
// and the guests' phone apps (messages: InteractMessages). It connects once the operator has
// logged in to the live-platform service, logs in with the session token, answers heartbeats,
// reconnects when the connection drops, turns the guest-link widgets' requests (event bus
// signalDBRequest) into messages, and turns the server's messages into event-bus signals
// (signalAppOn, signalAppExit, signalAppAccpetConnection) and operator notices (NotifyMsg,
// type 1). It owns the link audio routing (ZvDBLXFilter) and registers the activity on air.
//
// Connecting: inputRemoteLogin (raised by the service login) only asks for a connection (a client
// made while the session already shows the login asks for one itself). The
// link thread connects as soon as the session shows the login, and after a failed attempt or a
// dropped connection retries on its own timer with a growing delay (Timing); the GUI thread
// never waits for a connect and the login signal is never raised again from here. Every
// connection starts with Login; once the server accepts it, the activity on air (if any) is
// registered again.
//
// Bounds: a frame from the server announcing a body over InteractFrameReader::kMaxBodyBytes, or
// a receive queue over its bound, closes the connection and starts the reconnection; the send
// queue keeps at most kMaxQueuedFrames frames (older ones go first when it overflows).
//
// Threads:
//   GUI thread   construction, destruction, the slots, UpdateActivityID, QueryAPP, HDRequest
//   link thread  connection attempts, reading, framing, every reaction to a server message (the
//                event-bus signals are raised here and reach the GUI thread queued), heartbeat
//                answers, the registration after Login
//   send thread  writes queued frames, one at a time, on the connection they were queued for
// m_sendMutex guards the send queue and the current socket; m_guestMutex the guest list;
// m_stateMutex the activity id and live name and the link thread's wake-up. Flags are atomic.
#include "core/events/InputEvents.h"
#include "core/events/DblmRequestKinds.h"
#include "guest/InteractFrameReader.h"
#include "guest/InteractMessages.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class ZvDBLXFilter;

// Delays of the signalling client's link thread, in ms. A failed attempt waits retryFirstMs, each
// further failure doubles the wait up to retryMaxMs; a connection that the server closed waits
// afterDropMs before the first attempt. connectTimeoutMs bounds one attempt.
struct InteractTiming {
    int retryFirstMs = 1000;
    int retryMaxMs = 30000;
    int afterDropMs = 2000;
    int connectTimeoutMs = 5000;
};

class InteractHDFilter : public QObject {
    Q_OBJECT
public:
    using Timing = InteractTiming;
    static constexpr int kReadBytes = 10240;
    static constexpr int kMaxQueuedFrames = 1000;

    explicit InteractHDFilter(const InteractTiming& timing = InteractTiming());
    ~InteractHDFilter() override;

    // Queues Login {"token"}; true.
    bool Login();
    // Queues the 7-byte LoginOut frame; true.
    bool LoginOut();
    // Raises the notice and queues the query of online guests; true.
    bool QueryAPP();
    // Queues a request to a guest; true.
    bool HDRequest(uint64_t guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed, const QString& text);
    // Stores the activity on air and its name and registers it with the server (now when logged
    // in, else after the next Login). False, and nothing sent, for id 0.
    bool UpdateActivityID(uint64_t activityId, const QString& liveName);
    // Starts the return-feed pushes (ZvDBLXFilter::StartLinkAudioPush); true.
    bool StartLinkAudio();

    // Forgets every guest announced so far: the list then holds the one entry {0, "", ""}, which
    // the link audio is told of (ZvDBLXFilter::OnGuestListed). Guests announced later are listed
    // anew. True.
    bool ResetGuestList();
    // The name of the first guest announced with this id; "" when none was.
    QString GetGuestName(uint64_t guestId) const;
    // The guests announced so far, in order of arrival (duplicates of list answers included).
    QList<InputEvents::ZvRmoteInfo> Guests() const;
    bool IsConnected() const { return m_connected.load(); }
    bool IsLoggedIn() const { return m_loggedIn.load(); }
    // Connections made so far (the first one included), and attempts (failed ones too).
    int Connections() const { return m_connections.load(); }
    int ConnectAttempts() const { return m_attempts.load(); }
    ZvDBLXFilter* LinkAudio() const { return m_linkAudio.get(); }

public slots:
    // Sends Login on the current connection.
    void ConnectSuc();
    // Drops the current connection; the link thread reconnects. Returns true.
    bool displayError(QAbstractSocket::SocketError error);
    void DestroyConnection();
    // Asks for the connection (event bus inputRemoteLogin).
    void slotsRemoteLogin();
    // A widget's request (event bus signalDBRequest): notice, then the message.
    bool SlotsHDAPP(uint64_t guestId, E_DBLM_REQ_TYPE request, E_DBLM_RTMP_TYPE feed, const QString& text);

private:
    struct Socket;

    void LinkLoop();
    void SendLoop();
    // One connection attempt; true when connected and Login queued. Link thread.
    bool ConnectRemote();
    // Reads what the connection offers; false when it ended (closed, failed or broken).
    bool ReadOnce(const std::shared_ptr<Socket>& socket);
    // Forgets the current connection (closes it once the send thread lets go).
    void DropConnection();
    // Frames the received bytes and reacts to each complete frame. Link thread.
    bool readMesg(const QByteArray& bytes);
    bool ParaseRecive(const QByteArray& frame);
    bool DealWithHeartBeat();
    void OnGuestAnswer(const InteractServerMessage& m);
    void OnGuestOnline(const InteractServerMessage& m);
    void OnLoginAnswer(const InteractServerMessage& m);
    void OnGuestList(const InteractServerMessage& m);
    void Notice(const QString& text);
    void Queue(const QByteArray& frame);
    // Waits up to ms or until stopping; false when stopping.
    bool Sleep(int ms);

    const Timing m_timing;
    std::unique_ptr<ZvDBLXFilter> m_linkAudio;
    InteractFrameReader m_reader;                  // link thread

    mutable std::mutex m_sendMutex;
    std::condition_variable m_sendCond;
    std::deque<QByteArray> m_sendQueue;
    std::shared_ptr<Socket> m_socket;              // the connection the queue belongs to

    mutable std::mutex m_guestMutex;
    QList<InputEvents::ZvRmoteInfo> m_guests;

    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateCond;
    uint64_t m_activityId = 0;
    QString m_liveName;
    bool m_wanted = false;                         // a connection was asked for
    bool m_dropAsked = false;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_attempts{0};
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;                             // eventfd that ends a wait on the socket
    std::thread m_linkThread;
    std::thread m_sendThread;
    QMetaObject::Connection m_loginConnection;
    QMetaObject::Connection m_requestConnection;
};
