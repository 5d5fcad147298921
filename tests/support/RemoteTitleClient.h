#pragma once
// A remote title client over real TCP, as a title editor on another machine
// speaks to the console: requests are a 4-byte little-endian length and a Qt
// binary JSON object; replies are an 8-byte header (4-byte little-endian length
// of the text, 4 zero bytes) and compact JSON text. ExpectReply checks a whole
// reply, header and body, byte for byte against bytes the test writes out.
//
// Waiting runs the Qt event loop (WaitFor), so a server on the same thread
// keeps serving. Main thread only.
#include <QByteArray>
#include <QJsonObject>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace zvtest {

class RemoteTitleClient {
public:
    RemoteTitleClient();
    ~RemoteTitleClient();

    bool Connect(quint16 port, int timeoutMs = 5000);
    // One request: length and binary JSON of `request`.
    void Send(const QJsonObject& request);
    // Bytes as they are (split headers, bad lengths, junk).
    void SendRaw(const QByteArray& bytes);
    // The reply header for a body of `length` bytes followed by `body`.
    static QByteArray Reply(const QByteArray& body);
    // A request as it goes on the wire.
    static QByteArray Frame(const QJsonObject& request);

    // The next whole reply (header and body) equals `expected` exactly; no byte
    // is consumed beyond it.
    ::testing::AssertionResult ExpectReply(const QByteArray& expected, int timeoutMs = 5000);
    // The server closed the connection.
    bool WaitClosed(int timeoutMs = 5000);
    // Bytes received and not yet checked.
    QByteArray Pending() const { return m_received; }
    quint16 LocalPort() const { return m_socket.localPort(); }
    QTcpSocket& Socket() { return m_socket; }

private:
    void Drain();

    QTcpSocket m_socket;
    QByteArray m_received;
};

} // namespace zvtest
