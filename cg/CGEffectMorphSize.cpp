/*
 * Resizes the image in proportion to the base rectangle, so a size set by an earlier effect does
 * not multiply into this one, and then lets KeepCentre adjust the rectangle.
 */
#include "cg/CGEffectMorphSize.h"

#include <cmath>

CGEffectMorphSize::CGEffectMorphSize()
    : CGEffectBase(QStringLiteral("morph_size"))
{
}

void CGEffectMorphSize::Load(const QJsonObject& segment)
{
    // toInt gives 0 for a missing or fractional number.
    m_sizeBegin = double(segment.value(QStringLiteral("morph_size_begin")).toInt());
    m_otherEnd = segment.value(QStringLiteral("morph_other_end")).toDouble();
    LoadDuration(segment);
}

ZVCGLayerPicture CGEffectMorphSize::Apply(ZVCGLayerPicture picture, int ms)
{
    // The second value is added to the first: begin 50 and other end 100 give 100 percent halfway
    // and 150 percent at the end.
    const double scale = (Progress(ms) * m_otherEnd + m_sizeBegin) / 100.0;
    const long width = std::lround(picture.baseRect.width() * scale);
    const long height = std::lround(picture.baseRect.height() * scale);
    const QSizeF oldSize = picture.curRect.size();
    if (width <= 0 || height <= 0 || picture.image.isNull())
        picture.image = QImage();
    else
        picture.image = picture.image.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    KeepCentre(picture, oldSize);
    return picture;
}
