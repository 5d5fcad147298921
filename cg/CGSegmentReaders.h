#pragma once
// The segment readers: each turns the array of one effect kind in the effect
// arguments ("move", "alpha", "rotation", "morph") into segments, in array
// order, and appends them to the animation's variety of that kind. A segment's
// duration is its "percent" of the animation's duration; the reader writes it as
// "this_dur" into a private copy of the segment object before the segment loads
// it. A key that is not an array gives no segments; an element whose type key
// names no effect of the kind is skipped (every "alpha" element is an alpha).
//
// Threads: pure functions of their arguments.
#include "cg/ZVCartoon.h"

#include <QJsonObject>

struct SegmentReadContext {
    int durationMs;          // the animation's duration in whole seconds, x 1000
    const QJsonObject& args; // the effect arguments
};

void ReadMoveSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context);
void ReadAlphaSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context);
void ReadRotationSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context);
void ReadMorphSegments(ZVCartoon::stEffectVariety& variety, const SegmentReadContext& context);
