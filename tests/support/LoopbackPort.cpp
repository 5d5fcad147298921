/*
 * Finds a free loopback port by letting the system choose one, and tests a port by connecting to
 * it.
 */
#include "tests/support/LoopbackPort.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

namespace zvtest {

quint16 LoopbackPort::Pick()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(("cannot bind a loopback port: " + server.errorString()).toStdString());
    // The listening socket closes on return, which frees the port for the caller.
    return server.serverPort();
}

bool LoopbackPort::Accepts(quint16 port, int timeoutMs)
{
    QTcpSocket socket;
    // This is a real connection, so it uses up a server that takes a single client.
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

} // namespace zvtest
