/*
 * Carries out the press, move and release sequence for one attached widget. A press records which
 * edges and whether the caption was hit, moves then resize or drag either the widget or its rubber
 * band, and the release clears that state and applies the band's geometry. With no button down,
 * moves and hovers only update the cursor. Edge tests work in global coordinates against the
 * widget's frame.
 */
#include "shell/ZVFramelessWidgetState.h"

#include "shell/ZVFramelessHelper.h"

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>

void ZVEdgeHit::Clear()
{
    onEdges = onLeftEdge = onRightEdge = onTopEdge = onBottomEdge = false;
    onTopLeftEdge = onBottomLeftEdge = onTopRightEdge = onBottomRightEdge = false;
}

ZVEdgeHit ZVEdgeHit::Test(const QRect& frame, const QPoint& point, int edge)
{
    const int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    ZVEdgeHit hit;
    // Both ends are included, so with edge 5, x = 100 and width 200 the left zone is 100..105 and
    // the right zone 295..300, though the last frame pixel is 299.
    hit.onLeftEdge = x <= point.x() && point.x() <= x + edge;
    hit.onRightEdge = x + w - edge <= point.x() && point.x() <= x + w;
    hit.onTopEdge = y <= point.y() && point.y() <= y + edge;
    hit.onBottomEdge = y + h - edge <= point.y() && point.y() <= y + h;
    // A corner hit leaves its two side flags set as well, so callers must test corners before
    // sides.
    hit.onTopLeftEdge = hit.onTopEdge && hit.onLeftEdge;
    hit.onBottomLeftEdge = hit.onBottomEdge && hit.onLeftEdge;
    hit.onTopRightEdge = hit.onTopEdge && hit.onRightEdge;
    hit.onBottomRightEdge = hit.onBottomEdge && hit.onRightEdge;
    hit.onEdges = hit.onLeftEdge || hit.onRightEdge || hit.onTopEdge || hit.onBottomEdge;
    return hit;
}

ZVFramelessWidgetState::ZVFramelessWidgetState(ZVFramelessHelperPrivate* owner, QWidget* widget)
    : m_owner(owner), m_widget(widget), m_savedFlags(widget->windowFlags())
{
    // Mouse tracking delivers moves with no button down, and the hover attribute delivers
    // HoverMove; the cursor update depends on them.
    widget->setAttribute(Qt::WA_MouseTracking);
    widget->setAttribute(Qt::WA_Hover);
    UpdateOutline();
}

ZVFramelessWidgetState::~ZVFramelessWidgetState()
{
    // A null m_widget means the widget went first, so there is nothing to restore.
    if (m_widget) {
        m_widget->setAttribute(Qt::WA_MouseTracking, false);
        // Qt hides a window when its flags are changed, so matching flags are left alone.
        if (m_widget->windowFlags() != m_savedFlags)
            m_widget->setWindowFlags(m_savedFlags);
        m_widget->setAttribute(Qt::WA_Hover, false);
    }
}

void ZVFramelessWidgetState::UpdateOutline()
{
    // One band serves both moving and resizing, so it stays until both switches are off.
    if (m_owner->moveOutline || m_owner->resizeOutline) {
        if (!m_outline) {
            m_outline = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
            // An outline, never a decorated window: its geometry is its frame.
            m_outline->setWindowFlags(m_outline->windowFlags() | Qt::FramelessWindowHint);
        }
    } else {
        m_outline.reset();
    }
}

bool ZVFramelessWidgetState::HandleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return HandlePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        HandleRelease(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        HandleMove(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Leave:
        // During a drag the pointer may leave the widget, and the resize cursor should stay until
        // the button is released.
        if (!m_leftPressed)
            m_widget->unsetCursor();
        return true;
    case QEvent::HoverMove:
        // Hover positions are relative to the widget, while the edge test needs global ones.
        if (m_owner->edgeResize)
            UpdateCursor(m_widget->mapToGlobal(static_cast<QHoverEvent*>(event)->pos()));
        return true;
    default:
        return false;
    }
}

bool ZVFramelessWidgetState::HandlePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return true;
    m_leftPressed = true;
    // A press can be on the caption and on an edge at once, for example at y = 3 with height 30.
    // HandleMove then prefers resizing, and falls back to moving when edge resize is off.
    m_captionPressed = event->pos().y() < ZVFramelessHelper::CaptionHeight();
    const QRect frame = m_widget->frameGeometry();
    m_pressHit = ZVEdgeHit::Test(frame, event->globalPos(), ZVFramelessHelper::EdgeWidth());
    // Keeps the grabbed point under the pointer: pressing at (150, 110) on a frame at (100, 100)
    // stores (50, 10), and moving to (170, 130) puts the frame at (120, 120).
    m_dragOffset = event->globalPos() - frame.topLeft();

    if (m_pressHit.onEdges) {
        if (m_owner->resizeOutline && m_outline) {
            m_outline->setGeometry(frame);
            m_outline->show();
        }
        return true;
    }
    if (m_owner->moveOutline && m_captionPressed && m_outline) {
        m_outline->setGeometry(frame);
        m_outline->show();
        return true;
    }
    // The widget still gets this press, so its child-free areas and own handlers work; a caption
    // drag without outline goes on from the flags set above.
    return false;
}

void ZVFramelessWidgetState::HandleMove(QMouseEvent* event)
{
    const QPoint global = event->globalPos();
    if (m_leftPressed && m_owner->edgeResize && m_pressHit.onEdges) {
        ResizeTo(global);
    } else if (m_leftPressed && m_owner->dragMove && m_captionPressed) {
        if (m_owner->moveOutline && m_outline)
            m_outline->move(global - m_dragOffset);
        else
            m_widget->move(global - m_dragOffset);
    } else if (!m_leftPressed && m_owner->edgeResize) {
        UpdateCursor(global);
    }
}

void ZVFramelessWidgetState::ResizeTo(const QPoint& global)
{
    // With the outline on, the band is resized, but the minimum size still comes from the widget.
    QWidget* target = (m_owner->resizeOutline && m_outline) ? static_cast<QWidget*>(m_outline.get())
                                                             : m_widget.data();
    // Each move starts from the target's current frame, and only the grabbed edges are replaced by
    // the pointer position.
    const QRect old = target->frameGeometry();
    int left = old.left(), top = old.top(), right = old.right(), bottom = old.bottom();
    const QSize minimum = m_widget->minimumSize();

    const ZVEdgeHit& hit = m_pressHit;
    if (hit.onTopLeftEdge) {
        left = global.x();
        top = global.y();
    } else if (hit.onBottomLeftEdge) {
        left = global.x();
        bottom = global.y();
    } else if (hit.onTopRightEdge) {
        right = global.x();
        top = global.y();
    } else if (hit.onBottomRightEdge) {
        right = global.x();
        bottom = global.y();
    } else if (hit.onLeftEdge) {
        left = global.x();
    } else if (hit.onRightEdge) {
        right = global.x();
    } else if (hit.onTopEdge) {
        top = global.y();
    } else if (hit.onBottomEdge) {
        bottom = global.y();
    }
    // A pointer dragged past the opposite edge is ignored, so the rectangle never turns inside
    // out.
    if (left > right || top > bottom)
        return;

    // Below the minimum the moved edge goes back, so the widget stops instead of shrinking.
    if (right - left + 1 < minimum.width()) {
        // At most one side per axis has moved, so comparing with the old value tells which to put
        // back. With a minimum of 150 and right at 299, moving left from 140 to 200 would give
        // width 100, so left returns to 140, the last accepted place.
        if (left != old.left())
            left = old.left();
        else
            right = old.right();
    }
    if (bottom - top + 1 < minimum.height()) {
        if (top != old.top())
            top = old.top();
        else
            bottom = old.bottom();
    }
    // Frame coordinates are passed to setGeometry, which is right only while the target has no
    // window decoration.
    target->setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void ZVFramelessWidgetState::HandleRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_leftPressed = false;
    m_captionPressed = false;
    m_pressHit.Clear();
    // A visible band means the press started an outline drag; the widget jumps to the band's final
    // place only now.
    if (m_outline && m_outline->isVisible()) {
        m_outline->hide();
        m_widget->setGeometry(m_outline->geometry());
    }
}

void ZVFramelessWidgetState::UpdateCursor(const QPoint& global)
{
    if (m_widget->isFullScreen() || m_widget->isMaximized()) {
        if (m_cursorChanged)
            m_widget->unsetCursor();
        return;
    }
    m_hoverHit = ZVEdgeHit::Test(m_widget->frameGeometry(), global, ZVFramelessHelper::EdgeWidth());
    // Corners come first because their side flags are set too, and would otherwise give a plain
    // horizontal or vertical cursor.
    if (m_hoverHit.onTopLeftEdge || m_hoverHit.onBottomRightEdge) {
        m_widget->setCursor(Qt::SizeFDiagCursor);
        m_cursorChanged = true;
    } else if (m_hoverHit.onTopRightEdge || m_hoverHit.onBottomLeftEdge) {
        m_widget->setCursor(Qt::SizeBDiagCursor);
        m_cursorChanged = true;
    } else if (m_hoverHit.onLeftEdge || m_hoverHit.onRightEdge) {
        m_widget->setCursor(Qt::SizeHorCursor);
        m_cursorChanged = true;
    } else if (m_hoverHit.onTopEdge || m_hoverHit.onBottomEdge) {
        m_widget->setCursor(Qt::SizeVerCursor);
        m_cursorChanged = true;
    } else if (m_cursorChanged) {
        m_widget->unsetCursor();
        m_cursorChanged = false;
    }
}
