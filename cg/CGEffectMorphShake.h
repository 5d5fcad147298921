#pragma once
// CGEffectMorphShake: tilts the layer picture about its top-left corner, from
// -45 degrees to 90 degrees minus the angle of its diagonal (measured once, at
// the first frame).
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

class CGEffectMorphShake : public CGEffectBase {
public:
    CGEffectMorphShake();
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;

private:
    double m_tilt = 361.0; // 361: not measured yet
    int m_from = -45;
    int m_to = 90;
};
