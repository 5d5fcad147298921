#pragma once
// ZVClipingDlg: the translucent blue rectangle of the crop dialog. A plain child widget of the
// paint area (frameless, translucent); its geometry in the paint area is the rectangle being
// edited. It handles no mouse events, so presses and drags over it reach the paint area.
//
// GUI thread only.
#include <QDialog>

class ZVClipingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ZVClipingDlg(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
