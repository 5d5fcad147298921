#pragma once
// ZVLeftDownBAndA: the thumbnail of layout template 3: the programme full frame (A, the inline label)
// with picture B small at its bottom left.
// SetPictureText writes the roles 1 the full frame, 2 B.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVLeftDownBAndA : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVLeftDownBAndA(int setupAllowed, QWidget* parent = nullptr);
    ~ZVLeftDownBAndA() override;

private:
    ZVLabel* m_labelB;
};
