#pragma once
// CGEffectMoveArc: moves the centre along a circular arc of the given radius
// from the begin to the end point. Of the two circles through both points and
// the two arcs on each, "raised" picks one: 0 a long arc on the flagged side, 1
// a long arc on the other, 2 a short arc on the other, 3 a short arc on the
// flagged side. With the OutElastic curve the path runs on past the end point so
// that the overshoot has room. A radius too small for both points gives no arc:
// the centre is placed at (0, 0).
//
// The path is built once, at load.
//
// Threads: as CGEffectBase.
#include "cg/CGEffectMove.h"

#include <QPainterPath>
#include <QRectF>

class CGEffectMoveArc : public CGEffectMove {
public:
    CGEffectMoveArc();
    void Load(const QJsonObject& segment) override;
    ZVCGLayerPicture Place(ZVCGLayerPicture picture, double f) override;

    // One of the four arcs offered for "raised".
    struct ArcCandidate {
        double start;
        double sweep;
        QRectF square;
        bool flag;
    };
    // Centres of the two circles of the radius through both points; false when
    // the radius is too small.
    static bool CircleCentres(const QPointF& b, const QPointF& e, double radius, QPointF* c1, QPointF* c2);
    QPainterPath GetPath() const { return m_path; }
    double GetShare() const { return m_share; }

private:
    void BuildPath();

    double m_radius = 0.0;
    int m_raised = 1;
    QPainterPath m_path;
    QPointF m_centre1;
    QPointF m_centre2;
    double m_share = 1.0;
};
