#pragma once
// MSlider: a horizontal three-position slider (-1, 0, 1) that jumps to the position clicked:
// the outer thirds and the middle band snap, the gaps between them keep what the ordinary
// press handling chose.
//
// GUI thread only.
#include <QSlider>

class MSlider : public QSlider
{
    Q_OBJECT

public:
    explicit MSlider(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
