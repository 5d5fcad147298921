#pragma once
// The effect kinds of an animation, in the order of its varieties: each names
// its key in the effect arguments and the reader that makes its segments.
#include "cg/CGSegmentReaders.h"

#include <QString>

struct EffectKind {
    int id;
    const char* name;
    void (*reader)(ZVCartoon::stEffectVariety&, const SegmentReadContext&);

    QString Name() const { return QString::fromLatin1(name); }
};

inline const EffectKind EffectKindTable[] = {
    {0, "move", &ReadMoveSegments},
    {1, "alpha", &ReadAlphaSegments},
    {2, "rotation", &ReadRotationSegments},
    {3, "morph", &ReadMorphSegments},
};
