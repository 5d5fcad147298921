/*
 * Turns the image about its centre by an angle that depends only on the loaded values and the
 * progress, so frames can be drawn in any order.
 */
#include "cg/CGEffectRotation.h"

#include <QTransform>

#include <cmath>

CGEffectRotation::CGEffectRotation()
    : CGEffectBase(QStringLiteral("rotation"))
{
}

void CGEffectRotation::Load(const QJsonObject& segment)
{
    m_begin = segment.value(QStringLiteral("rotation_begin")).toInt();
    m_change = segment.value(QStringLiteral("rotation_changevalue")).toInt();
    m_smooth = segment.value(QStringLiteral("rotation_changesmooth")).toBool();
    LoadDuration(segment);
}

ZVCGLayerPicture CGEffectRotation::Apply(ZVCGLayerPicture picture, int ms)
{
    if (m_change == 0 || picture.image.isNull())
        return picture;
    // fmod keeps the sign: 370 becomes 10 and -370 becomes -10.
    const double angle = std::fmod(double(m_begin) + double(m_change) * Progress(ms), 360.0);
    // Read before the image grows to its bounding box, because KeepCentre needs the earlier size;
    // a 100 x 100 image turned by 45 is about 141 wide.
    const QSizeF oldSize = picture.curRect.size();
    picture.image = picture.image.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
    KeepCentre(picture, oldSize);
    return picture;
}
