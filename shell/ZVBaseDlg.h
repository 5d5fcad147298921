#pragma once
// ZVBaseDlg: base of nearly every dialog of the console. A frameless top-level dialog (it keeps
// the system menu of the task bar) that the operator drags by any point of its own surface and
// resizes from 3 x 3-pixel zones in its four corners; the edges between the corners are not
// resize zones. A maximised dialog is not dragged.
//
// Hot regions under the pointer: 4 top-left, 5 bottom-left, 6 bottom-right, 7 top-right corner,
// 8 anywhere else (move). While the left button is held the region stays what it was at the
// press. Corner drags set the dialog's geometry from the pointer: the top-left corner stops at
// the minimum size; the bottom-left and top-right corners have no minimum test on their free
// edge, so past the minimum the dialog slides instead of shrinking (setGeometry keeps the
// minimum size); right and bottom land one pixel before the pointer.
//
// Subclasses build their own title bar and close button. A subclass that overrides
// mouseMoveEvent must call this one, or it loses dragging and resizing.
//
// GUI thread only.
#include <QDialog>
#include <QPoint>

class ZVBaseDlg : public QDialog
{
    Q_OBJECT

public:
    enum HotRegion { kTopLeft = 4, kBottomLeft = 5, kBottomRight = 6, kTopRight = 7, kMove = 8 };

    explicit ZVBaseDlg(QWidget* parent = nullptr);
    ~ZVBaseDlg() override;

    int HotRegionCode() const { return m_nHotRegion; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void UpdateHotRegion(const QPoint& globalPos);
    void ResizeFromCorner(const QPoint& globalPos);

    bool m_bPressed = false;
    QPoint m_dragOffset;
    int m_nHotRegion = kMove;
};
