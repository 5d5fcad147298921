#include "cg/ZVCartoon.h"

#include "cg/CartoonType.h"
#include "cg/ZVCGGlobalSetting.h"

#include <QVariantMap>

namespace {

void MarkFileChanged()
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        store->SetFileChanged(true);
}

QString TimeText(float seconds)
{
    return QString::number(double(seconds), 'g', 6);
}

} // namespace

ZVCartoon::ZVCartoon(int index)
    : QObject(nullptr)
    , m_index(index)
{
}

ZVCartoon::~ZVCartoon() = default;

void ZVCartoon::FromJson(const QJsonObject& json)
{
    const QVariantMap map = json.toVariantMap();
    SetDuration(float(map.value(QStringLiteral("duration")).toDouble()));
    SetDelayTime(float(map.value(QStringLiteral("delaytime")).toDouble()));
    SetRepeat(map.value(QStringLiteral("repeat")).toInt());
    m_detach = map.value(QStringLiteral("isdetach")).toBool();
    m_preview = map.value(QStringLiteral("preview")).toBool();

    m_effectArgs = QJsonObject::fromVariantMap(map.value(QStringLiteral("effectargs")).toMap());
    m_storedArgs = m_effectArgs;

    bool ok = false;
    const int type = map.value(QStringLiteral("effecttype")).toInt(&ok);
    if (!ok) {
        m_effectType = kCartoonTypeCustom;
        return;
    }
    m_effectType = type;
    if (const CartoonType* builtIn = FindCartoonType(type))
        m_storedArgs.insert(QStringLiteral("name"), builtIn->Name());
}

QJsonObject ZVCartoon::ToJson()
{
    emit signalGetReady();
    QJsonObject json;
    json.insert(QStringLiteral("cartoonindex"), QString::number(m_index));
    json.insert(QStringLiteral("duration"), TimeText(m_duration));
    json.insert(QStringLiteral("delaytime"), TimeText(m_delayTime));
    json.insert(QStringLiteral("repeat"), QString::number(int(m_repeat)));
    json.insert(QStringLiteral("effecttype"), QString::number(m_effectType));
    json.insert(QStringLiteral("effectargs"), m_storedArgs);
    json.insert(QStringLiteral("preview"), m_preview);
    json.insert(QStringLiteral("isdetach"), m_detach);
    return json;
}

QString ZVCartoon::GetName() const
{
    return m_storedArgs.value(QStringLiteral("name")).toString();
}

void ZVCartoon::SetDuration(float seconds)
{
    if (seconds == m_duration)
        return;
    MarkFileChanged();
    m_duration = seconds;
}

void ZVCartoon::SetDelayTime(float seconds)
{
    if (seconds == m_delayTime)
        return;
    MarkFileChanged();
    m_delayTime = seconds;
}

void ZVCartoon::SetRepeat(int repeat)
{
    if (float(repeat) == m_repeat)
        return;
    MarkFileChanged();
    m_repeat = float(repeat);
}

void ZVCartoon::SetCustomEffect(const QJsonObject& args)
{
    m_storedArgs = args;
    m_effectType = kCartoonTypeCustom;
}

void ZVCartoon::SetEffectArgs(const QJsonObject& args)
{
    m_effectArgs = args;
    m_storedArgs = args;
}

float ZVCartoon::GetTotalTime() const
{
    if (m_repeat == 0.0f)
        return 0.0f;
    return m_repeat * m_duration + m_delayTime;
}

void ZVCartoon::BuildSegments()
{
    // No effect kind turns arguments into segments yet: the animation stays
    // without segments and leaves pictures unchanged.
}

ZVCGLayerPicture ZVCartoon::ApplyToPicture(ZVCGLayerPicture picture, int ms)
{
    Q_UNUSED(ms);
    return picture;
}

void ZVCartoon::slotParentPreView(bool on)
{
    m_preview = on;
    if (!on)
        return;
    emit signalGetReady();
    BuildSegments();
}
