/*
 * Wraps Qt's deprecated binary JSON calls, with the deprecation warning silenced around just these
 * two functions.
 */
#include "cg/CGBinaryJson.h"

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QByteArray CGBinaryJsonFromObject(const QJsonObject& object)
{
    return QJsonDocument(object).toBinaryData();
}

QJsonDocument CGBinaryJsonToDocument(const QByteArray& bytes)
{
    return QJsonDocument::fromBinaryData(bytes, QJsonDocument::Validate);
}

QT_WARNING_POP
