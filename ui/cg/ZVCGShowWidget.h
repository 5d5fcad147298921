#pragma once
// ZVCGShowWidget: the editing canvas of one CG page, the parent of the page's
// item windows (one per layer). Canvas coordinates are page coordinates: an
// item window stands at its layer's x, y with its layer's size, unscaled.
//
// The page creates the canvas without a parent and never shows it: it is the
// off-screen parent whose item windows render the layers. When a window does
// show it, it turns key presses into layer commands (always meaning the current
// layer, -1) and draws the guide rectangle of the CG settings store.
//
//   Control+C copy (then the base key handling)   Control+V paste (no base)
//   Up / Down      signalUpdataYPos -1 / +1        Delete  signalDelteLayer(-1)
//   Left / Right   signalUpdataXPos -1 / +1
// "Control" means exactly Control; arrows and Delete ignore the modifiers.
//
// Threads: GUI thread only.
#include <QWidget>

class ZVCGShowWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZVCGShowWidget(QWidget* parent = nullptr);
    ~ZVCGShowWidget() override;

signals:
    void signalCopyLayer(int iIndex = -1);
    void signalPasteLayer();
    void signalDelteLayer(int iIndex = -1);
    void signalUpdataYPos(int step);
    void signalUpdataXPos(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
