/*
 * Turns an animation's stored settings into changes of a layer picture over time. Stored arguments
 * and type come from JSON or the setters, BuildPresetEffect derives the effective arguments from
 * them, BuildSegments turns those into segments, and ApplyToPicture plays the segments. Each step
 * reads only what the one before left, so a changed type or rectangle needs both build steps again
 * before it shows. The playing position lives in the varieties and carries over from one
 * ApplyToPicture call to the next.
 */
#include "cg/ZVCartoon.h"

#include "cg/CGEffectBase.h"
#include "cg/CGEffectLoader.h"
#include "cg/CartoonType.h"
#include "cg/EffectKind.h"
#include "cg/ZVCGGlobalSetting.h"

#include <QJsonArray>
#include <QVariantMap>

#include <cmath>

namespace {

void MarkFileChanged()
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        store->SetFileChanged(true);
}

QString TimeText(float seconds)
{
    // Six significant digits hide the float's rounding: 0.1f is written as "0.1" and 3.0f as "3".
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
    // A missing or non-numeric type counts as custom and keeps the name found in the arguments.
    if (!ok) {
        m_effectType = kCartoonTypeCustom;
        return;
    }
    m_effectType = type;
    // Only the stored arguments get the built-in name, replacing one that was read; GetName looks
    // there.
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
    // The delay counts once, not per repeat: 2 x 3 s with a delay of 0.5 s gives 6.5 s.
    return m_repeat * m_duration + m_delayTime;
}

// Varieties are shared, so a caller holding a copied pointer from GetVarieties keeps these
// segments alive after BuildSegments has cleared the list.
ZVCartoon::stEffectVariety::~stEffectVariety()
{
    for (CGEffectBase* segment : segments)
        delete segment;
}

QJsonObject ZVCartoon::OffsetMoveArgs(const QJsonObject& args, const QPointF& centre)
{
    QJsonObject result = args;
    QJsonArray moves;
    // With the centre at x = 960, a stored -100 becomes 860. An absent position reads as 0 and
    // lands on the centre itself. Arguments without "move" come back with an empty array.
    for (const QJsonValue& value : args.value(QStringLiteral("move")).toArray()) {
        QJsonObject move = value.toObject();
        for (const char* key : {"move_b_pos_x", "move_e_pos_x"})
            move.insert(QLatin1String(key), move.value(QLatin1String(key)).toDouble() + centre.x());
        for (const char* key : {"move_b_pos_y", "move_e_pos_y"})
            move.insert(QLatin1String(key), move.value(QLatin1String(key)).toDouble() + centre.y());
        moves.append(move);
    }
    result.insert(QStringLiteral("move"), moves);
    return result;
}

void ZVCartoon::BuildPresetEffect(const QRectF& layerRect)
{
    const QPointF centre = layerRect.center();
    if (m_effectType == kCartoonTypeCustom) {
        // Starts from the stored offsets, not from the previous result, so repeated calls do not
        // add the centre twice.
        m_effectArgs = OffsetMoveArgs(m_storedArgs, centre);
        return;
    }
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const double canvasWidth = store ? store->GetWidth() : 0;
    const double canvasHeight = store ? store->GetHeight() : 0;
    const double halfWidth = layerRect.width() / 2.0;
    const double halfHeight = layerRect.height() / 2.0;

    CGEffectAlphaLoader alpha;
    CGEffectMoveDirectLoader move;
    // Both ends start on the centre, so each fly case below has to change only one of them.
    move.SetBeginPos(centre);
    move.SetEndPos(centre);
    switch (m_effectType) {
    // Positions are those of the layer's centre, so half its size puts it just outside: a 200 wide
    // layer starts at x = -100, or at 2020 on a 1920 wide canvas. 101 to 104 set the begin and 105
    // to 108 the end; note that 101 uses the left edge but 105 the right.
    case 101: move.SetBeginPos({-halfWidth, centre.y()}); break;
    case 102: move.SetBeginPos({canvasWidth + halfWidth, centre.y()}); break;
    case 103: move.SetBeginPos({centre.x(), -halfHeight}); break;
    case 104: move.SetBeginPos({centre.x(), canvasHeight + halfHeight}); break;
    case 105: move.SetEndPos({canvasWidth + halfWidth, centre.y()}); break;
    case 106: move.SetEndPos({-halfWidth, centre.y()}); break;
    case 107: move.SetEndPos({centre.x(), canvasHeight + halfHeight}); break;
    case 108: move.SetEndPos({centre.x(), -halfHeight}); break;
    case 109:
    case 110:
        // The two fades differ only in the begin value. The return below keeps the move out of
        // their arguments.
        alpha.SetAlphaBegin(m_effectType == 109 ? 100.0 : 0.0);
        alpha.SetAlphaChangeValue(100.0);
        m_effectArgs = QJsonObject{{QStringLiteral("alpha"), QJsonArray{alpha.GetJson()}}};
        return;
    default:
        break; // still: begin and end on the centre
    }
    // Replaces the whole object, so the effective arguments of a built-in type hold no name; that
    // stays in the stored ones.
    m_effectArgs = QJsonObject{{QStringLiteral("move"), QJsonArray{move.GetJson()}}};
}

void ZVCartoon::BuildSegments()
{
    // Fresh varieties begin at index 0 with nothing consumed, so playing starts over after each
    // build.
    m_varieties.clear();
    // Segment durations count in whole seconds of the animation's duration.
    const SegmentReadContext context{int(std::trunc(m_duration)) * 1000, m_effectArgs};
    // The table's order matters: ApplyToPicture walks the resulting list backwards.
    for (const EffectKind& kind : EffectKindTable) {
        auto variety = std::make_shared<stEffectVariety>();
        kind.reader(*variety, context);
        m_varieties.push_back(std::move(variety));
    }
}

ZVCGLayerPicture ZVCartoon::ApplyToPicture(ZVCGLayerPicture picture, int ms)
{
    // Negative during the delay: 500 ms into a delay of 2 s gives -1500. The repeat count is not
    // looked at here, so ending the animation is up to the caller.
    int elapsed = int(float(ms) - m_delayTime * 1000.0f);
    const float durationMs = m_duration * 1000.0f;
    // For 3 s, 3000 still shows the end and 3001 wraps to 0. The extra 1 ms keeps the end
    // reachable in later rounds (6001 gives 3000) and the divisor above zero when the duration is
    // 0.
    if (float(elapsed) > durationMs)
        elapsed = int(std::fmod(float(elapsed), durationMs + 1.0f));

    // Morph, rotation, alpha, then move: each works on what the one before made.
    for (auto it = m_varieties.rbegin(); it != m_varieties.rend(); ++it) {
        stEffectVariety& variety = **it;
        // Also true during the delay, when elapsed is below a consumed of 0, so the start state is
        // shown. The reset of elapsed holds for the kinds still to come in this loop as well.
        if (elapsed < variety.consumed) {
            // Time went back (a wrap, or the delay): start the kind again.
            variety.index = 0;
            variety.consumed = 0;
            elapsed = 0;
        }
        bool applied = false;
        while (variety.index < int(variety.segments.size())) {
            CGEffectBase* segment = variety.segments[size_t(variety.index)];
            const int duration = segment->GetDuration();
            // A segment still owns its last millisecond: with segments of 1000 and 2000 ms, 1000
            // applies the first at its end and 1001 the second at 1. The loop passes several
            // segments at once when calls lie far apart.
            if (elapsed - variety.consumed > duration) {
                ++variety.index;
                variety.consumed += duration;
                continue;
            }
            picture = segment->Apply(std::move(picture), elapsed - variety.consumed);
            applied = true;
            break;
        }
        // Reached when every segment has passed; a kind without segments leaves the picture as it
        // is.
        if (!applied && !variety.segments.empty()) {
            CGEffectBase* last = variety.segments.back();
            picture = last->Apply(std::move(picture), last->GetDuration()); // the kind's final state
        }
    }
    return picture;
}

void ZVCartoon::slotParentPreView(bool on)
{
    m_preview = on;
    // Switching off keeps the segments already built.
    if (!on)
        return;
    // Comes first because its handler may renew the effective arguments that BuildSegments reads.
    emit signalGetReady();
    BuildSegments();
}
