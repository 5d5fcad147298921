#pragma once
// ZVRightDownBAndA: the thumbnail of layout template 4: the programme full frame (A, the inline label)
// with picture B small at its bottom right.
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

    // Roles: 1 the full frame, 2 B.
    void SetPictureText(int role, QString text) override;

private:
    ZVLabel* m_labelB;
};
