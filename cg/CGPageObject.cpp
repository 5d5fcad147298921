/*
 * Converts a page to binary JSON and back, and checks such bytes before use. Reading is lenient
 * while CGPageObjectProblem is strict, so a caller that must refuse damaged bytes has to run the
 * check first.
 */
#include "cg/CGPageObject.h"

#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

QByteArray CGPageToBytes(ZVCG& page, bool withThumbnail)
{
    return CGBinaryJsonFromObject(page.ToJson(withThumbnail));
}

ZVCG* CGPageFromBytes(const QByteArray& bytes, int pageIndex)
{
    const QJsonDocument document = CGBinaryJsonToDocument(bytes);
    // object() is empty when the document holds no object, so the lookups below yield empty
    // values.
    const QVariantMap map = document.object().toVariantMap();

    auto* page = new ZVCG(pageIndex, QString());
    page->SetName(map.value(QStringLiteral("CG_Name")).toString());
    page->SetThumbnail(QByteArray::fromBase64(map.value(QStringLiteral("CG_TempletImage")).toByteArray()));
    for (const QVariant& layer : map.value(QStringLiteral("LayerS")).toList())
        page->PasteLayer(QJsonObject::fromVariantMap(layer.toMap()));
    return page;
}

QString CGPageObjectProblem(const QByteArray& bytes)
{
    const QJsonDocument document = CGBinaryJsonToDocument(bytes);
    if (!document.isObject())
        return QStringLiteral("not a binary JSON object");
    const QJsonObject page = document.object();
    const QJsonValue name = page.value(QStringLiteral("CG_Name"));
    // Undefined means the key is absent, which is allowed; a JSON null is present and is refused.
    if (!name.isUndefined() && !name.isString())
        return QStringLiteral("CG_Name is not text");
    const QJsonValue image = page.value(QStringLiteral("CG_TempletImage"));
    if (!image.isUndefined()) {
        if (!image.isString())
            return QStringLiteral("CG_TempletImage is not text");
        const QByteArray base64 = image.toString().toLatin1();
        // With this option a decoding error returns an empty array, so an empty result is an error
        // only when the text was not empty.
        if (QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors).isEmpty() && !base64.isEmpty())
            return QStringLiteral("CG_TempletImage is not Base64");
    }
    const QJsonValue layers = page.value(QStringLiteral("LayerS"));
    // Unlike the two members above, a missing list is a problem; an empty one passes.
    if (!layers.isArray())
        return QStringLiteral("LayerS is not a list of layers");
    const QJsonArray list = layers.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject base = list.at(i).toObject().value(QStringLiteral("BaseSet")).toObject();
        const QJsonValue kind = base.value(QStringLiteral("type"));
        // toInt returns 0 for a fractional number, so a kind of 2.5 fails the range test as well.
        // The message counts layers from 1.
        if (!list.at(i).isObject() || !kind.isDouble() || kind.toInt() < 1 || kind.toInt() > 8)
            return QStringLiteral("layer %1 of LayerS has no layer kind 1 to 8").arg(i + 1);
    }
    return QString();
}
