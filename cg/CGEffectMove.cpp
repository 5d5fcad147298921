/*
 * Loads the two end points and decides for each frame whether the picture rests on the end point
 * or the subclass's Place positions it. Place receives the fraction before easing, so each
 * subclass applies its own curves.
 */
#include "cg/CGEffectMove.h"

#include <cmath>

CGEffectMove::CGEffectMove(const QString& name)
    : CGEffectBase(name)
{
}

void CGEffectMove::Load(const QJsonObject& segment)
{
    m_bx = segment.value(QStringLiteral("move_b_pos_x")).toDouble();
    m_by = segment.value(QStringLiteral("move_b_pos_y")).toDouble();
    m_ex = segment.value(QStringLiteral("move_e_pos_x")).toDouble();
    m_ey = segment.value(QStringLiteral("move_e_pos_y")).toDouble();
    LoadDuration(segment);
}

void CGEffectMove::CentreOn(ZVCGLayerPicture& picture, const QPointF& centre)
{
    // moveTo sets the top-left corner and keeps the size: a 200 x 100 picture centred on (500,
    // 300) starts at (400, 250).
    const QSizeF size = picture.curRect.size();
    picture.curRect.moveTo(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0);
}

ZVCGLayerPicture CGEffectMove::Apply(ZVCGLayerPicture picture, int ms)
{
    if (std::fabs(m_ex - m_bx) <= 1e-12 && std::fabs(m_ey - m_by) <= 1e-12) {
        CentreOn(picture, QPointF(m_ex, m_ey));
        return picture;
    }
    return Place(std::move(picture), Fraction(ms));
}
