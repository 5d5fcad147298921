/*
 * Turns mouse events into moves and resizes of an outline window. Hovering picks the edge region,
 * a left press records where the window was grabbed, and dragging then either moves the window or
 * hands over to ResizeTo, depending on that region. ResizeTo works in global coordinates and
 * stores the resulting corners in the target's coordinates, which the release sends out. The
 * region therefore has to stay unchanged from press to release.
 */
#include "ui/layout/CTopWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

// The target is used by every resize without a null check, so it must be valid and outlive this
// window's dragging.
CTopWidget::CTopWidget(QWidget* target, QWidget* parent) : QWidget(parent), m_pTarget(target)
{
    setAutoFillBackground(false);
    setWindowOpacity(1);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends move events only while a button is down, and the edge region
    // would never be chosen before the press.
    setMouseTracking(true);
}

CTopWidget::~CTopWidget() = default;

void CTopWidget::setInhalerColorFlag(bool flag)
{
    m_bInhalerColor = flag;
}

// The comparison is strict and works on both sides of an edge: with the left edge at 100 and a
// margin of 10, x from 91 to 109 counts as near.
void CTopWidget::UpdateEdgeRegion(const QPoint& globalPos)
{
    const QRect frame = frameGeometry();
    const int x = globalPos.x();
    const int y = globalPos.y();
    const bool nearLeft = std::abs(x - frame.left()) < m_edgeMargin;
    const bool nearRight = std::abs(x - frame.right()) < m_edgeMargin;
    const bool nearTop = std::abs(y - frame.top()) < m_edgeMargin;
    const bool nearBottom = std::abs(y - frame.bottom()) < m_edgeMargin;

    // Top before bottom and left before right: in a window smaller than two margins the top and
    // left edges win.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (nearTop) {
        if (nearLeft) {
            // Regions are bits, so a corner is the sum of two edges (1 + 4 = 5) and ResizeTo can
            // test each edge by itself.
            m_edgeRegion = kTop | kLeft;
            shape = Qt::SizeFDiagCursor;
        } else if (!nearRight) {
            m_edgeRegion = kTop;
            shape = Qt::SizeVerCursor;
        } else {
            m_edgeRegion = kTop | kRight;
            shape = Qt::SizeBDiagCursor;
        }
    } else if (nearBottom) {
        if (nearLeft) {
            m_edgeRegion = kBottom | kLeft;
            shape = Qt::SizeBDiagCursor;
        } else if (!nearRight) {
            m_edgeRegion = kBottom;
            shape = Qt::SizeVerCursor;
        } else {
            m_edgeRegion = kBottom | kRight;
            shape = Qt::SizeFDiagCursor;
        }
    } else if (!nearLeft && !nearRight) {
        m_edgeRegion = kNone;
    } else {
        m_edgeRegion = nearLeft ? kLeft : kRight;
        shape = Qt::SizeHorCursor;
    }
    setCursor(shape);
}

// Remembers the grabbed spot relative to the window. A press at (150,120) on a window at (100,100)
// stores (50,20); dragging to (160,125) then moves the window to (110,105), so the spot stays
// under the pointer.
void CTopWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void CTopWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bInhalerColor) {
        // In a move event Qt reports held buttons through buttons(), while button() is empty. The
        // region is left alone during a drag; otherwise a pointer that outran the edge would turn
        // a resize into a move.
        if (!(event->buttons() & Qt::LeftButton))
            UpdateEdgeRegion(event->globalPos());
        else if (m_edgeRegion == kNone)
            move(event->globalPos() - m_dragOffset);
        else
            ResizeTo(event->globalPos());
    }
    QWidget::mouseMoveEvent(event);
}

// Each dragged edge is first held inside the target, then kept at the minimum distance from the
// opposite edge. The second step comes last, so the minimum size wins where the two conflict.
void CTopWidget::ResizeTo(const QPoint& globalPos)
{
    const QRect limits(m_pTarget->mapToGlobal(QPoint(0, 0)), m_pTarget->size());
    const QRect frame = frameGeometry();
    const int x = globalPos.x();
    const int y = globalPos.y();
    int top = frame.top();
    int bottom = frame.bottom();
    int left = frame.left();
    int right = frame.right();
    // An edge never passes the opposite one: the rectangle keeps at least its minimum size (one
    // pixel), or it would turn inside out and vanish for good.
    const int minHeight = std::max(minimumHeight(), 1);
    const int minWidth = std::max(minimumWidth(), 1);
    const bool atMinHeight = frame.height() <= minHeight;
    const bool atMinWidth = frame.width() <= minWidth;

    if (m_edgeRegion & kTop) {
        const int wanted = std::max(y, limits.top());
        // QRect's bottom is inclusive, hence the + 1: with bottom 299 and a minimum height of 50,
        // top stops at 250, and 299 - 250 + 1 is 50.
        if (!atMinHeight || wanted < top)
            top = std::min(wanted, bottom - minHeight + 1);
    } else if (m_edgeRegion & kBottom) {
        const int wanted = std::min(y, limits.bottom());
        bottom = std::max(wanted, top + minHeight - 1);
    }
    if (m_edgeRegion & kLeft) {
        const int wanted = std::max(x, limits.left());
        if (!atMinWidth || wanted < left)
            left = std::min(wanted, right - minWidth + 1);
    } else if (m_edgeRegion & kRight) {
        const int wanted = std::min(x, limits.right());
        if (!atMinWidth || wanted > right)
            right = std::max(wanted, left + minWidth - 1);
    }
    // The edges came from frameGeometry, while setGeometry expects the rectangle without a frame;
    // the two agree because the window is frameless.
    setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
    m_topLeftPoint = m_pTarget->mapFromGlobal(QPoint(left, top));
    m_bottomRightPoint = m_pTarget->mapFromGlobal(QPoint(right, bottom));
}

void CTopWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested before UpdateEdgeRegion, which may change the region: after a clamped resize the
    // pointer can be far from any edge.
    if (m_edgeRegion == kNone)
        return;
    UpdateEdgeRegion(event->globalPos());
    emit selectBoxPoint(m_topLeftPoint, m_bottomRightPoint);
}

void CTopWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 1));
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    // A one-pixel line along width() would fall outside the widget, so a window 200 wide gets its
    // sides in columns 0 and 199. No brush is set, which leaves the inside transparent.
    outline.addRect(0, 0, width() - 1, height() - 1);
    painter.drawPath(outline);
}
