#pragma once
// ZVLeftTopARIghtTopBLeftDownCRightDownD: the thumbnail of layout template 7: four quadrants A, B, C and
// D; no full frame.
// SetPictureText writes the roles 1 A, 2 B, 3 C, 4 D.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVLeftTopARIghtTopBLeftDownCRightDownD : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVLeftTopARIghtTopBLeftDownCRightDownD(int setupAllowed, QWidget* parent = nullptr);
    ~ZVLeftTopARIghtTopBLeftDownCRightDownD() override;

private:
    ZVLabel* m_labelA;
    ZVLabel* m_labelB;
    ZVLabel* m_labelC;
    ZVLabel* m_labelD;
};
