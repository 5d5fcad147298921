/*
 * Rotates the image by an angle that follows the segment's progress, then rebuilds the current
 * rectangle around the turned image; the measured tilt stays in the object between calls.
 */
#include "cg/CGEffectMorphShake.h"

#include <QTransform>

#include <cmath>

CGEffectMorphShake::CGEffectMorphShake()
    : CGEffectBase(QStringLiteral("morph_shake"))
{
}

void CGEffectMorphShake::Load(const QJsonObject& segment)
{
    LoadDuration(segment);
}

ZVCGLayerPicture CGEffectMorphShake::Apply(ZVCGLayerPicture picture, int ms)
{
    const QRectF cur = picture.curRect;
    // atan2 equals atan(h / w) for every picture with a width, and gives 0
    // rather than NaN for an empty one.
    if (m_tilt == 361.0)
        m_tilt = std::atan2(cur.height(), cur.width()) * 180.0 / 3.1415926;
    // A square has a tilt of 45, so its angle runs from -45 to -45 + (135 - 45) = 45.
    const double angle = double(m_from) + (double(m_to - m_from) - m_tilt) * Progress(ms);
    const QTransform turn = QTransform().rotate(angle);
    if (!picture.image.isNull())
        picture.image = picture.image.transformed(turn, Qt::SmoothTransformation);
    // transformed() returns just the bounding box of the turned image, so the box's offset is
    // worked out here to keep the pivot in place.
    const QRectF bounds = turn.mapRect(QRectF(0, 0, cur.width(), cur.height()));
    picture.curRect = QRectF(cur.x() + bounds.x(), cur.y() + bounds.y(), picture.image.width(),
                             picture.image.height());
    return picture;
}
