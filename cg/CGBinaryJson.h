#pragma once
// Qt 5's binary JSON, the one encoding of CG page objects and page files on disk,
// on the event bus and from the remote title client. Qt marks it deprecated; it
// stays the format these peers speak, so its use is kept in this one place.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// The object as a binary JSON document.
QByteArray CGBinaryJsonFromObject(const QJsonObject& object);
// The document held by the bytes, checked before use; a null document when the
// bytes are not a valid binary JSON document (truncated, corrupt, text JSON).
QJsonDocument CGBinaryJsonToDocument(const QByteArray& bytes);
