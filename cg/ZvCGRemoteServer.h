#pragma once
// ZvCGRemoteServer: the remote title server of the programme's overlay filter.
// A remote title editor connects over TCP, logs in with the CG password and
// then pushes pages ("init") and withdraws them ("delete"); the server hands
// them to the page window over the event bus (SignalSignalAddCG,
// SignalSignalDelCG), named by the client's peer text "address:port(IP)". It
// draws nothing itself. Only "login" is answered.
//
// Settings ("config.ini", group "config"): CG_PORT, read once (empty, not a
// number or below 1: the default port), and CG_PWD, read at every login. The
// password is stored protected (core/ZvProtectedIni); a missing key means the
// installation's default password, an empty one (or one that no longer
// decrypts) refuses every login. It never reaches the log.
//
// Protection: a request longer than the framer's limit, or with a negative
// length, closes its connection; at most kMaxConnections clients are served at
// once (more are closed on arrival); after kFreeFailures refused logins from one
// address, every further login from it is answered only after a delay that
// doubles with each failure (up to kMaxPenaltyMs), and that connection reads
// nothing meanwhile. A success, or kForgiveMs without a failure, forgives the
// address.
//
// Threads: lives on the thread of its overlay filter (the GUI thread); every
// slot and socket signal runs there. The connection mutex guards the connection
// list where the list is changed on closing. A mutex of the file guards the
// process-wide list of ports its servers listen on (ServedInThisProcess).
#include "cg/ZvCGRemoteProtocol.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QTcpServer;
class QTcpSocket;

// One accepted client.
struct ZvCGConnection {
    QTcpSocket* socket = nullptr; // child of the server
    QString peer;                 // "address:port(IP)", kept past the disconnection
    QHostAddress address;
    ZvCGRequestFramer framer;     // the announced length and the buffer
    bool loggedIn = false;
    bool paused = false;          // a delayed login reply is pending
    bool closed = false;          // removed from the list
};

class ZvCGRemoteServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultPort = 19999;
    static constexpr int kMaxConnections = 8;
    static constexpr int kFreeFailures = 3;
    static constexpr int kMaxPenaltyMs = 30000;
    static constexpr qint64 kForgiveMs = 10 * 60 * 1000;

    // `width` and `height` are the picture size a successful login reports.
    ZvCGRemoteServer(int width, int height, QObject* parent = nullptr);
    ~ZvCGRemoteServer() override;

    // Listens on every IPv4 address; false when the port is taken. Called once per server.
    bool Listen(quint16 port);
    // Whether a server of this process listens on `port` now (any thread).
    static bool ServedInThisProcess(quint16 port);
    bool IsListening() const;
    quint16 Port() const;
    int ConnectionCount();

    // CG_PORT of "config.ini" by the rules above.
    static int ReadPort(int defaultPort = kDefaultPort);
    // Tests: the port ReadPort gives when the settings name none, in place of the caller's
    // default (0 gives the caller's default again). Test programs run side by side each take a
    // port of their own, as consoles on one machine would by their settings.
    static void SetDefaultPortForTesting(int port);
    // The password a login must present; `refuseAll` is set when none may pass.
    static QString ReadPassword(bool* refuseAll);
    // Stores the password protected under CG_PWD (the link settings page).
    static bool SavePassword(const QString& password);
    static QString ConfigPath();
    static QString DefaultPassword();

    // The delay before a login from this address is answered.
    int PenaltyMs(const QHostAddress& address);
    // First delay once the free failures are used up (tests shorten it).
    void SetPenaltyBaseMs(int ms) { m_penaltyBaseMs = ms; }

public slots:
    void newConnect();
    void readMessage();
    void displayError(QAbstractSocket::SocketError error);
    void DestroyConnection();
    // Closes the first connection with this peer text.
    void slotDelConnect(QString peer);

private:
    std::shared_ptr<ZvCGConnection> Find(QTcpSocket* socket);
    void ReadFrom(const std::shared_ptr<ZvCGConnection>& connection);
    void ParasJsonData(const std::shared_ptr<ZvCGConnection>& connection, const QByteArray& body);
    void ParasJsonLoginData(const std::shared_ptr<ZvCGConnection>& connection, const QJsonObject& object);
    void AnswerLogin(ZvCGConnection& connection, bool accepted);
    void NoteLogin(const QHostAddress& address, bool accepted);

    struct Failures {
        int count = 0;
        quint64 lastMs = 0;
    };

    int m_width;
    int m_height;
    QTcpServer* m_server = nullptr; // child
    quint16 m_listeningPort = 0;    // the port Listen took; 0 before (or without) one
    QMutex m_connectionMutex;
    std::deque<std::shared_ptr<ZvCGConnection>> m_connections;
    QHash<QString, Failures> m_failures; // by address text
    int m_penaltyBaseMs = 1000;
};
