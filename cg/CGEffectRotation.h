#pragma once
// CGEffectRotation: turns the layer picture by begin + change x progress degrees
// (clockwise on screen, smooth); the picture becomes the bounding box of the
// turned one and keeps its centre. A change of 0 leaves the picture as it is.
//
// Threads: as CGEffectBase.
#include "cg/CGEffectBase.h"

class CGEffectRotation : public CGEffectBase {
public:
    CGEffectRotation();
    ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) override;
    void Load(const QJsonObject& segment) override;

private:
    int m_begin = 0;
    int m_change = 360;
    bool m_smooth = false; // stored only
};
