#pragma once
// CGEffectMoveDirect: moves the centre in a straight line from the begin to the
// end point, the horizontal motion on the segment's curve and the vertical one
// on a curve of its own. The distances are whole pixels (truncated).
//
// Threads: as CGEffectBase.
#include "cg/CGEffectMove.h"

class CGEffectMoveDirect : public CGEffectMove {
public:
    CGEffectMoveDirect();
    void Load(const QJsonObject& segment) override;
    ZVCGLayerPicture Place(ZVCGLayerPicture picture, double f) override;

private:
    int m_yCurve = 0;
    double m_yAmplitude = 0.0;
    double m_yPeriod = 0.0;
};
