#pragma once
// CGEffectMoveDamp: drops the picture onto the end point from 300 pixels above
// with an elastic settle. No segment reader makes one; it is kept for effects
// built in code.
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

class CGEffectMoveDamp : public CGEffectBase {
public:
    CGEffectMoveDamp();
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;

private:
    int m_bx = 0;
    int m_by = 0;
    int m_ex = 0;
    int m_ey = 0;
};
