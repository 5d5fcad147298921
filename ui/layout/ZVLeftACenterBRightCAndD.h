#pragma once
// ZVLeftACenterBRightCAndD: the thumbnail of layout template 6: pictures A, B and C in a row across the
// middle over the full frame D (the thumbnail's own text).
// SetPictureText writes the roles 1 A, 2 B, 3 C, 4 the full frame.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVLeftACenterBRightCAndD : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVLeftACenterBRightCAndD(int setupAllowed, QWidget* parent = nullptr);
    ~ZVLeftACenterBRightCAndD() override;

private:
    ZVLabel* m_labelA;
    ZVLabel* m_labelB;
    ZVLabel* m_labelC;
};
