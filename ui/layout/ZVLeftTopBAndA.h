#pragma once
// ZVLeftTopBAndA: the thumbnail of layout template 1: the programme full frame (A, the inline label)
// with picture B small at its top left.
// SetPictureText writes the roles 1 the full frame, 2 B.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVLeftTopBAndA : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVLeftTopBAndA(int setupAllowed, QWidget* parent = nullptr);
    ~ZVLeftTopBAndA() override;

private:
    ZVLabel* m_labelB;
};
