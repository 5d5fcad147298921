#pragma once
// ZVRightDownBAndA: the thumbnail of layout template 4: the programme full frame (A, the inline label)
// with picture B small at its bottom right.
// SetPictureText writes the roles 1 the full frame, 2 B.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVRightDownBAndA : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVRightDownBAndA(int setupAllowed, QWidget* parent = nullptr);
    ~ZVRightDownBAndA() override;

private:
    ZVLabel* m_labelB;
};
