#pragma once
// ZvPrivateRecv: the TCP client of the private stream ("zvdc://host:port"). It lives on a Qt
// thread of its own with its socket, frames the messages (24-byte JW_NetCmd_Header + body),
// answers the handshake and hands every compressed frame to the player:
//   connected                 -> send PACKET_CODEINFO (header only)
//   PACKET_CODEINFO arrives   -> open the player's decoders; on success send REGISTER_REQUEST
//   PACKET_RESPONSE arrives   -> queue the frame in the player
// Every complete message in the socket's buffer is handled at each read notification.
//
// Recovery: a header that fails its checks (the stream has no marker to find the next message
// by), a closed connection and a socket error all lead to a fresh connection after
// kReconnectDelayMs (abort, drop the queued frames, connect again); so does the event bus's
// inputCloseSocketAndReconnect, at once. A socket error (other than the server closing the
// connection) is reported with signalSocketError, which the input source delivers (queued) to
// a message box on the GUI thread: once, until a connection succeeds again.
//
// Threads: constructed on the owner's thread and moved to the receiver thread before it
// starts; every slot then runs there. The player is not owned and outlives the receiver.
#include "framework/CFrameHolder.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class ACE_Message_Block;
class QTcpSocket;
class QTimer;
class ZvPrivateUrlPlayer;

class ZvPrivateRecv : public QObject {
    Q_OBJECT
public:
    static constexpr int kReconnectDelayMs = 2000;
    static constexpr size_t kFirstBlockSize = 512;

    // What a PACKET_RESPONSE body gives.
    enum class FrameStatus { Ok, Unparsable, LengthBeyondBody };

    ZvPrivateRecv(const QString& url, int32_t channelIndex, ZvPrivateUrlPlayer* player);
    ~ZvPrivateRecv() override;

    // Splits the URL at every ':' and '/' (keeping empty parts); with five parts or more and
    // part 0 exactly "zvdc", host is part 3 and port part 4 (0 when not a number): true.
    static bool ParseUrl(const QString& url, QString& host, quint16& port, QStringList& parts);
    // The frame a PACKET_RESPONSE body carries: media type 1 for frame_type 0, 2 for 1, 0 for
    // anything else; the first frame_length bytes of frame_body; the low 32 bits of frame_time.
    // Null with the status when the body does not parse or frame_length exceeds frame_body.
    static ZvFrameHolder FrameFromResponse(const char* body, int size, FrameStatus& status);

    // Connects the socket to the URL's host and port; -1 when the URL names none.
    int newConnect();
    int SendRegister();
    // Reads what the message in progress still misses: 1 complete, 0 incomplete, -1 the header
    // is not a valid one.
    int recvMsg();
    int handleCodeInfoResponse(const char* body, int size);
    int handleRegisterResponse(const char* body, int size);

signals:
    void signalSocketError(const QString& text);

public slots:
    void slotsOpen();
    void ConnectSuc();
    void readMessage();
    void displayError(QAbstractSocket::SocketError error);
    void DestroyConnection();
    void slotsCloseSocketAndReconnect();

private:
    int SendHeaderOnly(uint32_t cmdId);
    void ReleaseBlock();
    void ReconnectLater();
    // Reads exactly `bytes` more into the block when the socket has them all.
    bool ReadInto(size_t bytes);

    const QString m_strUrl;
    const int32_t m_iIndex;
    ZvPrivateUrlPlayer* m_pPlayer;     // not owned
    QTcpSocket* m_pSocket = nullptr;   // child
    QTimer* m_pReconnectTimer = nullptr; // child
    ACE_Message_Block* m_pMsg = nullptr; // the message being received; null between messages
    bool m_bErrorReported = false;     // since the last successful connection
    bool m_bResetting = false;         // the socket is being aborted on purpose
};
