#pragma once
// StandInInteractServer: a loopback stand-in of the interactive server that relays between the
// console and the guests' phone apps, for tests and local runs. It speaks the console's framing
// (marker 0x02, 16-bit type, 32-bit length, JSON body) inbound and the server's (16-bit signed
// type, 32-bit length, body) outbound, and plays the guests itself:
//   Login (2)            answered -2 {"code":0} when the token check passes, else code 1
//   LoginOut (3)         answered -3 {"code":0}
//   activity (4)         recorded, answered -4 {"code":0}
//   QueryAPP (5)         answered -5 with the guests online
//   request (1)          recorded; a link request is answered by the guest (type 1, kind 1,
//                        "connectAccpet" as the guest is set to answer), a return-feed switch
//                        with kind 2 "accpet" 1 and the feed asked for
//   seven zero bytes     a heartbeat answer, counted
// A test can also make guests come online and go offline, hang up, send heartbeats or any raw
// bytes (split or coalesced as it likes), and cut every connection.
//
//   zvstandin::StandInInteractServer server;  server.Start();
//   session->SetInteractIp("127.0.0.1"); session->SetInteractPort(server.Port());
//   server.WaitForLogins(1);  server.GuestOnline({7, "Guest", "rtmp://..."});
//
// Threads: the server runs one thread of its own (accept, read, answer). Every public method may
// be called from any other thread; one mutex guards the state and the writes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zvstandin {

struct InteractGuestInfo {
    quint64 id = 0;
    QString name;
    QString watchUrl;
    bool acceptsLinks = true;   // how the guest answers a link request
};

// One message the console sent.
struct InteractReceived {
    int connection = 0;         // 1 for the first connection accepted, and so on
    int type = 0;               // console message type; 0 for a heartbeat answer
    QByteArray body;
};

class StandInInteractServer {
public:
    StandInInteractServer();
    ~StandInInteractServer();
    StandInInteractServer(const StandInInteractServer&) = delete;
    StandInInteractServer& operator=(const StandInInteractServer&) = delete;

    // Listens on 127.0.0.1:port (0 any free port). False when it cannot.
    bool Start(quint16 port = 0);
    void Stop();
    quint16 Port() const { return m_port; }

    // Decides which Login tokens are accepted (default: any non-empty one).
    void SetTokenCheck(std::function<bool(const QString&)> check);

    // Guests: online ones are listed by QueryAPP; a change is told to the logged-in consoles.
    void GuestOnline(const InteractGuestInfo& guest);
    void GuestOffline(quint64 id);
    void GuestHangsUp(quint64 id);
    void GuestSays(quint64 id, const QString& text);
    QList<InteractGuestInfo> Guests() const;

    // Raw output to every open connection.
    void SendHeartbeat();
    void SendRaw(const QByteArray& bytes);
    // A server frame: type and body.
    static QByteArray Frame(qint16 type, const QByteArray& body);
    // Closes every open connection.
    void DropConnections();

    QList<InteractReceived> Received() const;
    QList<InteractReceived> Received(int type) const;
    int AcceptedConnections() const;
    int OpenConnections() const;
    int LoggedIn() const;      // open connections whose Login was accepted
    // The activity ids registered, in order (all connections).
    QList<quint64> Activities() const;
    // Waits (up to timeoutMs) until `count` messages of `type` have arrived.
    bool WaitForMessages(int type, int count, int timeoutMs = 10000) const;
    bool WaitForLogins(int count, int timeoutMs = 10000) const;
    bool WaitForConnections(int accepted, int timeoutMs = 10000) const;

private:
    struct Client;
    void Run();
    void Serve(Client& client);
    void Handle(Client& client, int type, const QByteArray& body);
    void Answer(Client& client, int type, const QByteArray& body);
    void AnswerRequest(Client& client, const QByteArray& body);
    void ToLoggedIn(const QByteArray& bytes);
    void Send(Client& client, const QByteArray& bytes);
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    bool m_stop = false;
    bool m_dropAll = false;
    std::thread m_thread;
    QList<Client*> m_clients;
    QList<InteractGuestInfo> m_guests;
    QList<InteractReceived> m_received;
    QList<quint64> m_activities;
    int m_accepted = 0;
    std::function<bool(const QString&)> m_tokenCheck;
};

} // namespace zvstandin
