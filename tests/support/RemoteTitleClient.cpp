/*
 * Sends framed JSON requests over a TCP socket and compares the replies with expected bytes.
 * Outgoing data passes through Frame and SendRaw; incoming data is moved by Drain from the socket
 * into m_received, where ExpectReply cuts whole replies off the front. What it does not consume
 * stays there for the next check.
 */
#include "tests/support/RemoteTitleClient.h"

#include "tests/support/WaitFor.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QtEndian>

namespace zvtest {

RemoteTitleClient::RemoteTitleClient() = default;

// abort() drops the connection at once and discards unsent data, so destruction does not wait for
// the peer.
RemoteTitleClient::~RemoteTitleClient()
{
    m_socket.abort();
}

bool RemoteTitleClient::Connect(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return WaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

// A body of 300 bytes gets the prefix 2C 01 00 00.
QByteArray RemoteTitleClient::Frame(const QJsonObject& request)
{
    const QByteArray body = QJsonDocument(request).toBinaryData();
    QByteArray message(4, '\0');
    qToLittleEndian<qint32>(body.size(), message.data());
    return message + body;
}

// The zero fill supplies the last four header bytes; "{}" becomes 02 00 00 00 00 00 00 00 7B 7D.
QByteArray RemoteTitleClient::Reply(const QByteArray& body)
{
    QByteArray message(8, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

void RemoteTitleClient::Send(const QJsonObject& request)
{
    SendRaw(Frame(request));
}

void RemoteTitleClient::SendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void RemoteTitleClient::Drain()
{
    m_received.append(m_socket.readAll());
}

::testing::AssertionResult RemoteTitleClient::ExpectReply(const QByteArray& expected, int timeoutMs)
{
    // Wait for the header, then for the body it announces.
    qint64 whole = -1;
    // The wait's own result is not needed: whole and the buffer size tell afterwards which part
    // failed to arrive.
    WaitFor(
        [&] {
            Drain();
            // The length is widened before the 8 is added, so a huge announced length cannot wrap
            // round to a small total.
            if (whole < 0 && m_received.size() >= 8)
                whole = 8 + qint64(qFromLittleEndian<quint32>(m_received.constData()));
            return whole >= 0 && m_received.size() >= whole;
        },
        timeoutMs);
    if (whole < 0)
        return ::testing::AssertionFailure()
               << "no reply header; received " << m_received.size() << " bytes: " << m_received.toHex().constData();
    if (m_received.size() < whole)
        return ::testing::AssertionFailure() << "reply cut short: announced " << whole << " bytes, got "
                                             << m_received.size();
    const QByteArray reply = m_received.left(int(whole));
    // A reply is removed even when it turns out to differ, so the next call starts at the
    // following header.
    m_received.remove(0, int(whole));
    if (reply != expected)
        return ::testing::AssertionFailure() << "reply " << reply.toHex().constData() << " ("
                                             << reply.mid(8).constData() << ")\n expected "
                                             << expected.toHex().constData() << " ("
                                             << expected.mid(8).constData() << ")";
    return ::testing::AssertionSuccess();
}

bool RemoteTitleClient::WaitClosed(int timeoutMs)
{
    return WaitFor(
        [this] {
            // Draining on each turn keeps what the server sent before closing available to
            // Pending.
            Drain();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
}

} // namespace zvtest
