#pragma once
// ZVLeftARightBAndC: the thumbnail of layout template 5: pictures A and B side by side over the
// programme full frame (C, the inline label).
// SetPictureText writes the roles 1 A, 2 B, 3 the full frame.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVLeftARightBAndC : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVLeftARightBAndC(int setupAllowed, QWidget* parent = nullptr);
    ~ZVLeftARightBAndC() override;

private:
    ZVLabel* m_labelA;
    ZVLabel* m_labelB;
};
