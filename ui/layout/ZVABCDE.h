#pragma once
// ZVABCDE: the thumbnail of layout template 8: pictures A, B, C and D two by two over the full frame E
// (the thumbnail's own text).
// SetPictureText writes the roles 1 A, 2 B, 3 C, 4 D, 5 the full frame.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

class ZVLabel;

class ZVABCDE : public ZVPictureWidget
{
    Q_OBJECT

public:
    ZVABCDE(int setupAllowed, QWidget* parent = nullptr);
    ~ZVABCDE() override;

private:
    ZVLabel* m_labelA;
    ZVLabel* m_labelB;
    ZVLabel* m_labelC;
    ZVLabel* m_labelD;

protected:
    // The set-up button sits in the top-right corner, placed each time the thumbnail is shown.
    void showEvent(QShowEvent* event) override;
};
