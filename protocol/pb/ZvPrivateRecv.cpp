/*
 * Runs the private stream's connection as a chain of Qt signal handlers, none of which waits.
 * readMessage collects one message at a time in m_pMsg through recvMsg and ReadInto, passes its
 * body to the handler for its command, and releases the block before the next. The handlers send
 * the next request or give the player a frame. Errors and closures meet in ReconnectLater, whose
 * timer runs slotsCloseSocketAndReconnect; that drops the old connection's state before
 * newConnect. m_bResetting keeps an abort made here from looking like a lost connection.
 */
#include "protocol/pb/ZvPrivateRecv.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "protocol/pb/JW_NetCmdOps.h"
#include "protocol/pb/JW_ObjsBuilder.h"
#include "protocol/pb/ZvPrivateUrlPlayer.h"
#include "protocol/pb/zelvo_screenshot.pb.h"

#include <ace/Message_Block.h>

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

ZvPrivateRecv::ZvPrivateRecv(const QString& url, int32_t channelIndex, ZvPrivateUrlPlayer* player)
    : m_strUrl(url), m_iIndex(channelIndex), m_pPlayer(player)
{
    // Socket and timer are made as children so that moving this object to another thread moves
    // them along.
    m_pSocket = new QTcpSocket(this);
    m_pReconnectTimer = new QTimer(this);
    m_pReconnectTimer->setSingleShot(true);
    m_pReconnectTimer->setInterval(kReconnectDelayMs);
    connect(m_pReconnectTimer, &QTimer::timeout, this, &ZvPrivateRecv::slotsCloseSocketAndReconnect);
    connect(m_pSocket, &QTcpSocket::connected, this, &ZvPrivateRecv::ConnectSuc);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &ZvPrivateRecv::readMessage);
    connect(m_pSocket, &QAbstractSocket::errorOccurred, this, &ZvPrivateRecv::displayError);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &ZvPrivateRecv::DestroyConnection);
    if (EventManager* bus = EventManager::instance())
        connect(bus, &EventManager::inputCloseSocketAndReconnect, this, &ZvPrivateRecv::slotsCloseSocketAndReconnect);
}

ZvPrivateRecv::~ZvPrivateRecv()
{
    // Cut off before the abort below, which would otherwise signal the disconnection to
    // DestroyConnection and start the timer again.
    disconnect(m_pSocket, nullptr, this, nullptr);
    if (EventManager* bus = EventManager::instance())
        disconnect(bus, &EventManager::inputCloseSocketAndReconnect, this, &ZvPrivateRecv::slotsCloseSocketAndReconnect);
    m_pReconnectTimer->stop();
    m_pSocket->abort();
    delete m_pSocket;
    m_pSocket = nullptr;
    ReleaseBlock();
}

// Sets the pointer to null as well, so a second call does nothing and readMessage starts the next
// message in a new block.
void ZvPrivateRecv::ReleaseBlock()
{
    if (m_pMsg)
        m_pMsg->release();
    m_pMsg = nullptr;
}

// ---------------------------------------------------------------------------
// Connection

bool ZvPrivateRecv::ParseUrl(const QString& url, QString& host, quint16& port, QStringList& parts)
{
    // Every ':' and every '/' separates (written "[:/]": PCRE reads "[://:]" as a POSIX class).
    static const QRegularExpression separators(QStringLiteral("[:/]"));
    parts = url.split(separators, Qt::KeepEmptyParts);
    if (parts.size() < 5 || parts[0] != QLatin1String("zvdc"))
        return false;
    host = parts[3];
    bool number = false;
    const uint value = parts[4].toUInt(&number);
    // A port such as 70000 also becomes 0, and the URL is still accepted.
    port = number && value <= 65535 ? static_cast<quint16>(value) : 0;
    return true;
}

void ZvPrivateRecv::slotsOpen()
{
    newConnect();
}

int ZvPrivateRecv::newConnect()
{
    if (!m_pSocket)
        return -1;
    QString host;
    quint16 port = 0;
    QStringList parts;
    const bool named = ParseUrl(m_strUrl, host, port, parts);
    // Tested apart from the scheme because the log line below reads five parts; a URL with another
    // scheme is logged and then refused.
    if (parts.size() < 5)
        return -1;
    ZVLOG_WARNING("connect info is:%s, %s, %s, %s, %s.", qPrintable(parts[0]), qPrintable(parts[1]),
                  qPrintable(parts[2]), qPrintable(parts[3]), qPrintable(parts[4]));
    if (!named)
        return -1;
    // connectToHost needs an unconnected socket. abort signals the disconnection before it
    // returns, so the flag has to be set around the call.
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState) {
        m_bResetting = true;
        m_pSocket->abort();
        m_bResetting = false;
    }
    // This only starts the attempt: 0 does not mean connected. The outcome arrives later in
    // ConnectSuc or displayError.
    m_pSocket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return 0;
}

void ZvPrivateRecv::ConnectSuc()
{
    ZVLOG_WARNING("connect success");
    m_bErrorReported = false;
    SendHeaderOnly(zelvo::screenshot::PACKET_CODEINFO);
}

int ZvPrivateRecv::SendRegister()
{
    return SendHeaderOnly(zelvo::screenshot::REGISTER_REQUEST);
}

int ZvPrivateRecv::SendHeaderOnly(uint32_t cmdId)
{
    ACE_Message_Block* block = JW_ObjsBuilder::createMsgBlock(JW_NetCmd_Header::kHeaderSize);
    if (!block) {
        ZVLOG_WARNING("JW_ObjsBuilder::createMsgBlock failed");
        return -1;
    }
    JW_NetCmd_Header header;
    // 20 is the 24-byte header without its own 4-byte length field, so no body follows. The fields
    // not set here keep their defaults, the magic number among them.
    header.setPacketLen(JW_NetCmd_Header::kMinPacketLen);
    header.setCmdId(cmdId);
    if (header.Encode(block) != 0) {
        ZVLOG_WARNING("stNetCmdHeader.Encode failed");
        block->release();
        return -1;
    }
    // The socket takes its own copy of what it cannot send at once, so the block can be released
    // right after.
    m_pSocket->write(block->rd_ptr(), static_cast<qint64>(block->length()));
    block->release();
    return 0;
}

void ZvPrivateRecv::displayError(QAbstractSocket::SocketError error)
{
    if (m_bResetting)
        return;
    const QString text = m_pSocket->errorString();
    ZVLOG_WARNING("socket error:%s.", qPrintable(text));
    // A server that closes the connection is no error to show: DestroyConnection says so.
    if (!m_bErrorReported && error != QAbstractSocket::RemoteHostClosedError) {
        m_bErrorReported = true;
        emit signalSocketError(text);
    }
    ReconnectLater();
}

void ZvPrivateRecv::DestroyConnection()
{
    if (m_bResetting)
        return;
    ZVLOG_WARNING("The server connect is closed.");
    ReconnectLater();
}

void ZvPrivateRecv::ReconnectLater()
{
    // One lost connection can bring both an error and a disconnection. The first starts the delay;
    // the second neither adds a reconnect nor pushes it back.
    if (!m_pReconnectTimer->isActive())
        m_pReconnectTimer->start();
}

void ZvPrivateRecv::slotsCloseSocketAndReconnect()
{
    // The event bus can call this while a delayed reconnect is pending; left running, the timer
    // would later tear down the new connection.
    m_pReconnectTimer->stop();
    m_bResetting = true;
    m_pSocket->abort(); // what is still buffered belongs to the old connection
    m_bResetting = false;
    // A half-received message must go before the new connection delivers bytes, or they would be
    // appended to the old one's.
    ReleaseBlock();
    if (m_pPlayer)
        m_pPlayer->ClearMsgList();
    newConnect();
}

// ---------------------------------------------------------------------------
// Framing

bool ZvPrivateRecv::ReadInto(size_t bytes)
{
    if (bytes == 0)
        return true;
    // All or nothing: while bytes are missing they stay in the socket. The block therefore holds 0
    // bytes, a whole header or a whole message between calls, and recvMsg can tell from its length
    // where to go on. A read buffer limit on the socket below the largest message would keep that
    // message from ever completing.
    if (m_pSocket->bytesAvailable() < static_cast<qint64>(bytes))
        return false;
    const qint64 read = m_pSocket->read(m_pMsg->wr_ptr(), static_cast<qint64>(bytes));
    if (read != static_cast<qint64>(bytes))
        return false; // cannot happen with the bytes available; the message stays incomplete
    m_pMsg->wr_ptr(bytes);
    return true;
}

int ZvPrivateRecv::recvMsg()
{
    const size_t header = JW_NetCmd_Header::kHeaderSize;
    if (m_pMsg->length() < header) {
        if (m_pMsg->size() < header && m_pMsg->size(header) != 0)
            return -1;
        if (!ReadInto(header - m_pMsg->length()))
            return 0;
    }
    // The header stays unread in the block while the body is awaited, so each later call gets the
    // same length from it again.
    uint32_t length = 0;
    if (JW_NetCmd_Header::peekPakcetLen(m_pMsg, length) != 0) {
        ZVLOG_WARNING_REPEATED("JW_NetCmd_Header::peekPakcetLen failed");
        return -1;
    }
    // The length does not count its own 4 bytes: 20 gives 24, a header alone, which is complete
    // already; 120 gives 124, so 100 more bytes are read after the header.
    const size_t total = static_cast<size_t>(length) + 4;
    if (total == header)
        return 1;
    // Growing the block keeps the header bytes but may move the buffer, so ReadInto asks for the
    // write pointer afterwards.
    if (m_pMsg->size() < total && m_pMsg->size(total) != 0)
        return -1;
    return ReadInto(total - m_pMsg->length()) ? 1 : 0;
}

void ZvPrivateRecv::readMessage()
{
    // Every whole message waiting in the socket, not only the first.
    while (m_pSocket && m_pSocket->bytesAvailable() > 0) {
        if (!m_pMsg) {
            m_pMsg = JW_ObjsBuilder::createMsgBlock(kFirstBlockSize);
            if (!m_pMsg)
                return;
        }
        const int received = recvMsg();
        if (received == 0)
            return; // the rest comes with a later notification
        JW_NetCmd_Header header;
        // Decode runs only on a complete message. It moves the read position past the header, so
        // the pointer and length taken below are the body's.
        if (received < 0 || header.Decode(m_pMsg) != 0) {
            if (received > 0)
                ZVLOG_WARNING_REPEATED("stHeader.Decode(&stMsgBlock) failed");
            // Nothing marks where the next message starts: start over on a new connection.
            slotsCloseSocketAndReconnect();
            return;
        }
        const char* body = m_pMsg->rd_ptr();
        const int size = static_cast<int>(m_pMsg->length());
        switch (header.getCmdId()) {
        case zelvo::screenshot::PACKET_RESPONSE:
            handleRegisterResponse(body, size);
            break;
        case zelvo::screenshot::PACKET_CODEINFO:
            handleCodeInfoResponse(body, size);
            break;
        default:
            ZVLOG_WARNING_REPEATED("Unknown data type ,the type is:%d", static_cast<int>(header.getCmdId()));
            break;
        }
        // body points into this block, so it is released only after the handler has returned.
        ReleaseBlock();
    }
}

// ---------------------------------------------------------------------------
// Messages

int ZvPrivateRecv::handleCodeInfoResponse(const char* body, int size)
{
    zelvo::screenshot::packet_codeinfo info;
    if (!info.ParseFromArray(body, size)) {
        ZVLOG_WARNING_REPEATED("stProtobufReq.ParseFromArray failed");
        return -1;
    }
    if (!m_pPlayer)
        return -1;
    const int ret = m_pPlayer->InitDecode(info.video_code_type(), info.audio_code_type(), info.audio_channels(),
                                          info.audio_sample_rate(), info.audio_bit_rate(),
                                          info.audio_channel_layout(), info.audio_profile());
    // Without working decoders no REGISTER_REQUEST is sent. readMessage ignores the result, so the
    // connection stays open.
    if (ret != 0) {
        ZVLOG_WARNING_REPEATED("Init Decode  failed, and the ret is:%d", ret);
        return ret;
    }
    return SendRegister();
}

ZvFrameHolder ZvPrivateRecv::FrameFromResponse(const char* body, int size, FrameStatus& status)
{
    zelvo::screenshot::packet_response response;
    if (!response.ParseFromArray(body, size)) {
        status = FrameStatus::Unparsable;
        return nullptr;
    }
    const std::string& data = response.frame_body();
    // A frame_length of 100 with 80 bytes of body is refused, since the copy below would read past
    // the end; 80 with 100 bytes takes the first 80.
    if (response.frame_length() > data.size()) {
        status = FrameStatus::LengthBeyondBody;
        return nullptr;
    }
    ZvFrameHolder frame = CreateFrameHolder();
    frame->AllocData(static_cast<int32_t>(response.frame_length()));
    if (frame->m_iLength > 0)
        memcpy(frame->m_pData, data.data(), static_cast<size_t>(frame->m_iLength));
    // The cast wraps: a frame_time of 2^32 + 5 becomes 5.
    frame->m_uiTimestamp = static_cast<uint32_t>(response.frame_time());
    frame->m_iMediaType = response.frame_type() == 0   ? ZV_MEDIA_VIDEO
                          : response.frame_type() == 1 ? ZV_MEDIA_AUDIO
                                                       : ZV_MEDIA_NONE;
    status = FrameStatus::Ok;
    return frame;
}

int ZvPrivateRecv::handleRegisterResponse(const char* body, int size)
{
    // Not initialised because FrameFromResponse sets it on each of its return paths; a new path
    // there must do so too.
    FrameStatus status;
    ZvFrameHolder frame = FrameFromResponse(body, size, status);
    if (status == FrameStatus::Unparsable) {
        ZVLOG_WARNING_REPEATED("stProtobufReq.ParseFromArray failed");
        return -1;
    }
    if (status == FrameStatus::LengthBeyondBody) {
        ZVLOG_WARNING_REPEATED("frame_length is beyond frame_body, the frame is dropped");
        return -1;
    }
    if (m_pPlayer)
        m_pPlayer->PushPacket(frame);
    return 0;
}
