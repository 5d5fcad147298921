/*
 * Gives frameless dialogs moving and corner resizing through three mouse handlers. Moves without
 * the left button held classify the pointer into m_nHotRegion; a press freezes that region, and
 * later moves either shift or resize the window by it. The release ends the drag.
 */
#include "shell/ZVBaseDlg.h"

#include <QMouseEvent>

namespace {

constexpr int kCornerZone = 2;  // a corner zone reaches 2 pixels in from the corner pixel

} // namespace

ZVBaseDlg::ZVBaseDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // Without tracking, moves arrive only while a button is held, and the region would not be
    // known before the press.
    setAttribute(Qt::WA_MouseTracking);
}

ZVBaseDlg::~ZVBaseDlg() = default;

void ZVBaseDlg::UpdateHotRegion(const QPoint& globalPos)
{
    const QPoint tl = mapToGlobal(rect().topLeft());
    const QPoint br = mapToGlobal(rect().bottomRight());
    const int x = globalPos.x(), y = globalPos.y();
    // Both ends count, so with the left edge at 100 the zone is x = 100, 101 and 102.
    const bool left = tl.x() <= x && x <= tl.x() + kCornerZone;
    const bool right = br.x() - kCornerZone <= x && x <= br.x();
    const bool top = tl.y() <= y && y <= tl.y() + kCornerZone;
    const bool bottom = br.y() - kCornerZone <= y && y <= br.y();

    if (left && top) {
        m_nHotRegion = kTopLeft;
        setCursor(Qt::SizeFDiagCursor);
    } else if (right && bottom) {
        m_nHotRegion = kBottomRight;
        setCursor(Qt::SizeFDiagCursor);
    } else if (left && bottom) {
        m_nHotRegion = kBottomLeft;
        setCursor(Qt::SizeBDiagCursor);
    } else if (right && top) {
        m_nHotRegion = kTopRight;
        setCursor(Qt::SizeBDiagCursor);
    } else {
        m_nHotRegion = kMove;
        setCursor(Qt::ArrowCursor);
    }
}

void ZVBaseDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bPressed = true;
    // Remembers where the window was gripped. Pressed at (150,130) with the frame at (100,100),
    // the offset is (50,30); a move to (170,135) then puts the frame at (120,105).
    if (m_nHotRegion == kMove)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    else
        grabMouse();
}

void ZVBaseDlg::ResizeFromCorner(const QPoint& globalPos)
{
    const QPoint tl = mapToGlobal(rect().topLeft());
    const QPoint br = mapToGlobal(rect().bottomRight());
    const int x = globalPos.x(), y = globalPos.y();
    QRect r(tl, br);
    switch (m_nHotRegion) {
    case kTopLeft:
        // Each axis is tested alone, so one edge can stop while the other follows. With the right
        // edge at 499 and a minimum width of 300, x = 198 is accepted (301) and x = 199 is not
        // (300).
        if (br.x() - x > minimumWidth())
            r.setLeft(x);
        if (br.y() - y > minimumHeight())
            r.setTop(y);
        break;
    case kBottomLeft:
        r.setLeft(x);
        r.setBottom(y - 1);
        break;
    case kBottomRight:
        r.setRight(x - 1);
        r.setBottom(y - 1);
        break;
    case kTopRight:
        r.setTop(y);
        r.setRight(x - 1);
        break;
    default:
        return;
    }
    setGeometry(r);
}

void ZVBaseDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPressed) {
        UpdateHotRegion(event->globalPos());
    } else if (m_nHotRegion == kMove) {
        if (!isMaximized())
            move(event->globalPos() - m_dragOffset);
    } else {
        ResizeFromCorner(event->globalPos());
    }
    QWidget::mouseMoveEvent(event);
}

void ZVBaseDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    if (m_nHotRegion != kMove) {
        // Pairs with the grabMouse of a corner press; a move drag takes no grab. The region keeps
        // its value until the next move classifies the pointer again.
        releaseMouse();
        setCursor(Qt::ArrowCursor);
    }
}
