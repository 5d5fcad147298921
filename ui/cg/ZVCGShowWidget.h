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
// A left press in the middle of an item window and a move beyond the drag
// distance drag the window ("application/x-childinfo": the grab point inside
// the window and the window's address); a drop that still overlaps the canvas
// moves it there. Only drags started by this canvas, naming one of its own item
// windows, are accepted: the address is never trusted otherwise.
//
// Threads: GUI thread only.
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class ZVCGItemWindow;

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

public:
    static const char* MimeType() { return "application/x-childinfo"; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The item window at a canvas point, or null.
    ZVCGItemWindow* ItemWindowAt(const QPoint& point) const;
    // The item window a payload names, when it is one of this canvas's own.
    ZVCGItemWindow* OwnWindow(qint64 address) const;

    QPixmap m_cursor;
    QPoint m_dragStart;
};
