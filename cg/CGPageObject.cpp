#include "cg/CGPageObject.h"

#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"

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
    const QVariantMap map = document.object().toVariantMap();

    auto* page = new ZVCG(pageIndex, QString());
    page->SetName(map.value(QStringLiteral("CG_Name")).toString());
    page->SetThumbnail(QByteArray::fromBase64(map.value(QStringLiteral("CG_TempletImage")).toByteArray()));
    for (const QVariant& layer : map.value(QStringLiteral("LayerS")).toList())
        page->PasteLayer(QJsonObject::fromVariantMap(layer.toMap()));
    return page;
}
