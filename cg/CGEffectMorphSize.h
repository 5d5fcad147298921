#pragma once
// CGEffectMorphSize: scales the layer picture to (size begin + other end x
// progress) percent of the layer's own size (the base rectangle), keeping its
// centre.
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

class CGEffectMorphSize : public CGEffectBase {
public:
    CGEffectMorphSize();
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;

private:
    double m_sizeBegin = 0.0;
    double m_otherEnd = 200.0;
};
