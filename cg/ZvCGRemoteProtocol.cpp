/*
 * Turns the bytes of a remote title connection into typed requests, and reply objects into bytes.
 * Append gathers what the socket delivered, Next cuts one body at a time off the front, and
 * DecodeRemoteRequest sorts that body by its command. Bytes after a whole message stay buffered
 * for the next call.
 */
#include "cg/ZvCGRemoteProtocol.h"

#include <QJsonDocument>
#include <QtEndian>

void ZvCGRequestFramer::Append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

ZvCGRequestFramer::Result ZvCGRequestFramer::Next(QByteArray* body)
{
    // The announced length is kept between calls, so a header is checked once even when its body
    // arrives in many pieces.
    if (m_announced == -1) {
        if (m_buffer.size() < 4)
            return Result::NeedMore;
        const qint32 length = qFromLittleEndian<qint32>(m_buffer.constData());
        if (length < 0 || length > kMaxRequestBytes) {
            m_brokenLength = length;
            m_buffer.clear();
            return Result::Broken;
        }
        m_announced = length;
    }
    // The header stays in the buffer until the body is whole: with length 10 and 13 bytes held, 9
    // < 10 asks for more. Length 0 gives an empty body at once.
    if (m_buffer.size() - 4 < m_announced)
        return Result::NeedMore;
    *body = m_buffer.mid(4, m_announced);
    m_buffer.remove(0, 4 + m_announced);
    m_announced = -1;
    return Result::Message;
}

ZvCGRemoteRequest DecodeRemoteRequest(const QByteArray& body)
{
    // The kind starts as NotObject, so a body that fails validation is returned as it stands.
    ZvCGRemoteRequest request;
    const QJsonDocument document = QJsonDocument::fromBinaryData(body, QJsonDocument::Validate);
    if (!document.isObject())
        return request;
    request.object = document.object();
    const QJsonValue command = request.object.value(QStringLiteral("cmd"));
    if (!command.isString()) {
        request.kind = ZvCGRemoteRequest::Kind::NoCommand;
        return request;
    }
    request.command = command.toString();
    if (request.command == QLatin1String("login"))
        request.kind = ZvCGRemoteRequest::Kind::Login;
    else if (request.command == QLatin1String("init"))
        request.kind = ZvCGRemoteRequest::Kind::Init;
    else if (request.command == QLatin1String("delete"))
        request.kind = ZvCGRemoteRequest::Kind::Delete;
    else
        request.kind = ZvCGRemoteRequest::Kind::Unknown;
    return request;
}

QByteArray EncodeRemoteReply(const QJsonObject& reply)
{
    const QByteArray text = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    // Only the first four of these zero bytes are overwritten. The size counts UTF-8 bytes, not
    // characters.
    QByteArray message(8, '\0');
    qToLittleEndian<quint32>(quint32(text.size()), message.data());
    message.append(text);
    return message;
}

QJsonObject RemoteLoginAccepted(int width, int height)
{
    return QJsonObject{{QStringLiteral("cmd"), QStringLiteral("login")},
                       {QStringLiteral("msg"), QStringLiteral("ok")},
                       {QStringLiteral("width"), width},
                       {QStringLiteral("height"), height}};
}

QJsonObject RemoteLoginRefused()
{
    return QJsonObject{{QStringLiteral("cmd"), QStringLiteral("login")},
                       {QStringLiteral("msg"), QStringLiteral("密码错误")}};
}
