#pragma once
// The remote title protocol, apart from any socket: framing of the requests a
// remote title client sends, decoding of their bodies and encoding of the
// server's replies.
//
// Request: a 4-byte little-endian signed length L, then L bytes of Qt binary
// JSON holding one object with "cmd" ("login", "init" or "delete").
// Reply: a 4-byte little-endian length L, 4 zero bytes, then L bytes of compact
// JSON text (keys sorted, as Qt writes them).
//
// A length below 0 or above kMaxRequestBytes is refused: the framer reports the
// stream as broken and the connection is to be closed, so a client cannot make
// the server buffer without limit.
//
// Threads: plain values; one framer per connection, used by one thread.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

class ZvCGRequestFramer {
public:
    // Largest request body accepted: pages carry their pictures inside.
    static constexpr qint32 kMaxRequestBytes = 64 * 1024 * 1024;

    enum class Result { NeedMore, Message, Broken };

    // Appends received bytes.
    void Append(const QByteArray& bytes);
    // Takes the next whole message body out of the buffer.
    Result Next(QByteArray* body);
    // The length announced by the broken header (for the log).
    qint64 BrokenLength() const { return m_brokenLength; }
    int Buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qint32 m_announced = -1; // -1: no length read yet
    qint64 m_brokenLength = 0;
};

struct ZvCGRemoteRequest {
    enum class Kind {
        NotObject, // the body is not a binary JSON object
        NoCommand, // no "cmd", or not a string
        Login,
        Init,
        Delete,
        Unknown, // any other command
    };
    Kind kind = Kind::NotObject;
    QString command;
    QJsonObject object;
};

// Decodes one request body (validated binary JSON).
ZvCGRemoteRequest DecodeRemoteRequest(const QByteArray& body);

// The header and the compact JSON text of a reply.
QByteArray EncodeRemoteReply(const QJsonObject& reply);
// {"cmd":"login","height":h,"msg":"ok","width":w}
QJsonObject RemoteLoginAccepted(int width, int height);
// {"cmd":"login","msg":"密码错误"}
QJsonObject RemoteLoginRefused();
