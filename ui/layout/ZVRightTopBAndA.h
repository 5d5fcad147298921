#pragma once
// ZVRightTopBAndA: the thumbnail of layout template 2: the programme full frame (A, the inline label)
// with picture B small at its top right.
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

    // Roles: 1 the full frame, 2 B.
    void SetPictureText(int role, QString text) override;

private:
    ZVLabel* m_labelB;
};
