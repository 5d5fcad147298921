#pragma once
// ZVRightTopBAndA: the thumbnail of layout template 2: the programme full frame (A, the inline label)
// with picture B small at its top right.
// SetPictureText writes the roles 1 the full frame, 2 B.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVRightTopBAndA : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVRightTopBAndA(int setupAllowed, QWidget* parent = nullptr);
    ~ZVRightTopBAndA() override;

private:
    ZVLabel* m_labelB;
};
