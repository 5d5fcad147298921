/*
 * Turns JSON arrays into effect objects for the four effect kinds. Each public reader supplies its
 * key and a small factory that picks the class; ReadSegments does the shared work of computing the
 * duration, creating, loading and appending. The order of the array becomes the order of the
 * segments.
 */
#include "cg/CGSegmentReaders.h"

#include "cg/CGEffectAlpha.h"
#include "cg/CGEffectMorphShake.h"
#include "cg/CGEffectMorphSize.h"
#include "cg/CGEffectMoveArc.h"
#include "cg/CGEffectMoveDirect.h"
#include "cg/CGEffectRotation.h"

#include <QJsonArray>

#include <functional>

namespace {

// Makes the segment for one element (null: skip it).
using SegmentFactory = std::function<CGEffectBase*(const QJsonObject&)>;

// The variety is only appended to, so calling a reader twice on the same variety adds its segments
// twice.
void ReadSegments(const char* key, ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context,
                  const SegmentFactory& make)
{
    const QJsonValue list = context.args.value(QLatin1String(key));
    if (!list.isArray())
        return;
    for (const QJsonValue& element : list.toArray()) {
        QJsonObject segment = element.toObject();
        // The value is a fraction, not 0 to 100: 0.25 of 4000 ms gives 1000 ms. A missing one
        // gives a duration of 0.
        const double percent = segment.value(QStringLiteral("percent")).toDouble();
        // Must precede LoadSegment, which is handed this copy; a "this_dur" already in the element
        // is overwritten.
        segment.insert(QStringLiteral("this_dur"), double(context.durationMs) * percent);
        CGEffectBase* effect = make(segment);
        if (!effect)
            continue;
        LoadSegment(effect, segment);
        // The list receives the raw pointer made by the factory, and nothing here deletes it
        // afterwards.
        variety.segments.push_back(effect);
    }
}

// A missing or non-text type gives an empty string, which matches no name, so the factory returns
// null.
QString TypeOf(const QJsonObject& segment, const char* key)
{
    return segment.value(QLatin1String(key)).toString();
}

} // namespace

void ReadMoveSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context)
{
    // The return type is spelled out because the branches return different pointer types.
    ReadSegments("move", variety, context, [](const QJsonObject& segment) -> CGEffectBase* {
        const QString type = TypeOf(segment, "move_type");
        if (type == QLatin1String("move_direct"))
            return new CGEffectMoveDirect;
        if (type == QLatin1String("move_arc"))
            return new CGEffectMoveArc;
        return nullptr;
    });
}

void ReadAlphaSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context)
{
    // No type is checked, so even an element that is not an object adds an alpha segment, with a
    // duration of 0.
    ReadSegments("alpha", variety, context, [](const QJsonObject&) -> CGEffectBase* { return new CGEffectAlpha; });
}

void ReadRotationSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context)
{
    // "rotation_0" is the one type accepted here; any other yields no segment.
    ReadSegments("rotation", variety, context, [](const QJsonObject& segment) -> CGEffectBase* {
        if (TypeOf(segment, "rotation_type") == QLatin1String("rotation_0"))
            return new CGEffectRotation;
        return nullptr;
    });
}

void ReadMorphSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context)
{
    ReadSegments("morph", variety, context, [](const QJsonObject& segment) -> CGEffectBase* {
        const QString type = TypeOf(segment, "morph_type");
        if (type == QLatin1String("morph_size"))
            return new CGEffectMorphSize;
        if (type == QLatin1String("morph_shake"))
            return new CGEffectMorphShake;
        return nullptr;
    });
}
