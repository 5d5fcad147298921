/*
 * Turns one linear fraction into two eased ones, so x and y can run on different curves over the
 * same time.
 */
#include "cg/CGEffectMoveDirect.h"

CGEffectMoveDirect::CGEffectMoveDirect()
    : CGEffectMove(QStringLiteral("move_direct"))
{
}

void CGEffectMoveDirect::Load(const QJsonObject& segment)
{
    CGEffectMove::Load(segment);
    m_yCurve = segment.value(QStringLiteral("move_y_curve")).toInt();
    m_yAmplitude = segment.value(QStringLiteral("move_y_amplitude")).toDouble();
    m_yPeriod = segment.value(QStringLiteral("move_y_period")).toDouble();
}

ZVCGLayerPicture CGEffectMoveDirect::Place(ZVCGLayerPicture picture, double f)
{
    const double fx = Ease(f);
    const double fy = EaseCurve(m_yCurve, m_yAmplitude, m_yPeriod, f);
    // The cast drops the fraction: from 10.5 to 20.2 the distance is 9, so a finished curve stops
    // at 19.5.
    const int dx = int(m_ex - m_bx);
    const int dy = int(m_ey - m_by);
    CentreOn(picture, QPointF(m_bx + dx * fx, m_by + dy * fy));
    return picture;
}
