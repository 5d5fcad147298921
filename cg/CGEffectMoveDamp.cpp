/*
 * Places the picture relative to its base rectangle on every frame, so a position or size that an
 * earlier effect gave the current rectangle is discarded.
 */
#include "cg/CGEffectMoveDamp.h"

CGEffectMoveDamp::CGEffectMoveDamp()
    : CGEffectBase(QStringLiteral("move_damp"))
{
}

void CGEffectMoveDamp::Load(const QJsonObject& segment)
{
    m_bx = segment.value(QStringLiteral("move_b_pos_x")).toInt();
    m_by = segment.value(QStringLiteral("move_b_pos_y")).toInt();
    m_ex = segment.value(QStringLiteral("move_e_pos_x")).toInt();
    m_ey = segment.value(QStringLiteral("move_e_pos_y")).toInt();
    LoadDuration(segment);
}

ZVCGLayerPicture CGEffectMoveDamp::Apply(ZVCGLayerPicture picture, int ms)
{
    const double p = OutElastic(Fraction(ms), 1.2, 0.2);
    const QSizeF size = picture.baseRect.size();
    picture.curRect = picture.baseRect;
    // Only y moves. At p = 0 the centre is 300 above the end point; an overshoot of p = 1.1 puts
    // it 30 below.
    picture.curRect.moveTo(m_ex - size.width() / 2.0, m_ey - (300.0 - 300.0 * p) - size.height() / 2.0);
    return picture;
}
