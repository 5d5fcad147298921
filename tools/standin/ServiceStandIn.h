#pragma once
// ServiceStandIn: a loopback stand-in for the live-platform service and the update
// server, for tests and local runs. It listens on one port and serves TLS and
// plain HTTP there, telling them apart by the first byte of a connection (0x16
// starts a TLS handshake). StandInService decides the answers; on top of it a
// test can script a path to answer with a given status and body, to wait before
// answering, to close the connection or to stay silent, and it can read back every
// request the stand-in received.
//
// Replies carry Content-Length (unless a script asks for chunked or
// close-delimited framing) and are UTF-8. Connections may carry several requests.
//
// Usage:
//     zvstandin::ServiceStandIn standIn;
//     standIn.Start();                                  // any free port, test CA made
//     standIn.Service().AddAccount("abc", "pw");
//     ... service_host = standIn.HostPort(), service_ca_file = standIn.CaFile()
//     standIn.Requests("/cloud/services/user/keepalive")
//
// Threads: the server runs on a thread of its own (so a caller may block in a
// request to it). Every public method may be called from any other thread;
// scripts and records are guarded by one mutex. Stop (also run by the
// destructor) closes every connection and joins the thread; it must not be
// called from the server's own thread.
#include "tools/standin/StandInService.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace zvstandin {

// A scripted answer for one path.
struct StandInScript {
    enum Action { Answer, Close, Silent };
    enum Framing { ContentLength, Chunked, CloseDelimited };
    Action action = Answer;
    bool serviceReply = false;   // Answer: the service's own reply, only delayed or framed
    int status = 200;            // Answer without serviceReply: this status and body
    QByteArray body;
    int delayMs = 0;             // before the answer or the close
    Framing framing = ContentLength;
    int times = -1;              // requests it serves before the service answers again; -1 all
};

// One request as received.
struct StandInRecord {
    QByteArray method;
    QByteArray target;   // as in the request line
    QByteArray path;     // the target without its query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool tls = false;
    bool loopback = false;   // the peer's address is a loopback one
    // Value of the first header named `name` (any case); empty when missing.
    QByteArray Header(const QByteArray& name) const;
};

struct StandInOptions {
    quint16 port = 0;      // 0: any free port
    QString tlsFolder;     // where the TLS material is found or made; empty: a shared temporary one
};

class ServiceStandIn {
public:
    using Options = StandInOptions;

    ServiceStandIn();
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // Makes the TLS material and starts listening on 127.0.0.1. False, with a
    // reason in `error`, when that fails.
    bool Start(const Options& options = Options(), QString* error = nullptr);
    void Stop();

    quint16 Port() const;
    QString HostPort() const;   // "127.0.0.1:<port>", the console's service host
    QString CaFile() const;     // the CA certificate that signed the server's

    StandInService& Service();

    void Script(const QByteArray& path, const StandInScript& script);
    // A script for the requests of `path` whose body contains `bodyPart` (the first such script
    // that still serves wins over the path's own script), e.g. one page of a paged list.
    void ScriptForBody(const QByteArray& path, const QByteArray& bodyPart, const StandInScript& script);
    void ClearScripts();
    // Requests received for `path` (all when empty), oldest first.
    QList<StandInRecord> Requests(const QByteArray& path = QByteArray()) const;
    int Count(const QByteArray& path) const;
    // Blocks until `count` requests for `path` have arrived; false after timeoutMs.
    bool WaitForCount(const QByteArray& path, int count, int timeoutMs = 10000) const;
    void ClearRequests();
    // Connections accepted and not yet closed.
    int OpenConnections() const;

    struct Core;

private:
    std::unique_ptr<Core> m_core;
};

} // namespace zvstandin
