#pragma once
// CGEffectMove: the base of the moves. A move puts the centre of the layer
// picture on a point of the canvas; only the current rectangle changes. When
// begin and end point coincide (within 1e-12) the centre stays on that point;
// otherwise the subclass places it for the fraction ms / duration (0 without
// duration).
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

#include <QPointF>

class CGEffectMove : public CGEffectBase {
public:
    explicit CGEffectMove(const QString& name);
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;
    // Places the picture's centre for a linear fraction f of the segment.
    virtual ZVCGLayerPicture Place(ZVCGLayerPicture picture, double f) = 0;

protected:
    // Moves the current rectangle so that its centre is `centre`.
    static void CentreOn(ZVCGLayerPicture& picture, const QPointF& centre);

    double m_bx = 0.0;
    double m_by = 0.0;
    double m_ex = 0.0;
    double m_ey = 0.0;
};
