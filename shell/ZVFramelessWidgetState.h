#pragma once
// ZVEdgeHit and ZVFramelessWidgetState: what ZVFramelessHelper keeps for one attached widget
// (its press, drag and hover state and its rubber band) and the edge test it runs. Internal to
// the helper; see ZVFramelessHelper.h for the behaviour. GUI thread only.
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class QEvent;
class QMouseEvent;
class QRubberBand;
class ZVFramelessWidgetState;

// The helper's switches and its records, one per attached widget (owned).
struct ZVFramelessHelperPrivate
{
    QHash<QWidget*, ZVFramelessWidgetState*> widgets;
    bool dragMove = true;
    bool edgeResize = true;
    bool resizeOutline = false;
    bool moveOutline = false;
};

struct ZVEdgeHit
{
    bool onEdges : 1;
    bool onLeftEdge : 1;
    bool onRightEdge : 1;
    bool onTopEdge : 1;
    bool onBottomEdge : 1;
    bool onTopLeftEdge : 1;
    bool onBottomLeftEdge : 1;
    bool onTopRightEdge : 1;
    bool onBottomRightEdge : 1;

    ZVEdgeHit() { Clear(); }
    void Clear();
    // The zones of `frame` that `point` (screen coordinates) lies in, with edge width `edge`.
    static ZVEdgeHit Test(const QRect& frame, const QPoint& point, int edge);
};

class ZVFramelessWidgetState
{
public:
    ZVFramelessWidgetState(ZVFramelessHelperPrivate* owner, QWidget* widget);
    ~ZVFramelessWidgetState();
    ZVFramelessWidgetState(const ZVFramelessWidgetState&) = delete;
    ZVFramelessWidgetState& operator=(const ZVFramelessWidgetState&) = delete;

    QWidget* Widget() const { return m_widget; }
    // The event filter's answer for the mouse and hover events it handles.
    bool HandleEvent(QEvent* event);
    // Creates the rubber band while an outline switch is on, deletes it when both are off.
    void UpdateOutline();

private:
    bool HandlePress(QMouseEvent* event);
    void HandleMove(QMouseEvent* event);
    void HandleRelease(QMouseEvent* event);
    void ResizeTo(const QPoint& global);
    void UpdateCursor(const QPoint& global);

    ZVFramelessHelperPrivate* m_owner;
    std::unique_ptr<QRubberBand> m_outline;
    QPointer<QWidget> m_widget;
    QPoint m_dragOffset;
    ZVEdgeHit m_pressHit;
    ZVEdgeHit m_hoverHit;
    bool m_leftPressed = false;
    bool m_cursorChanged = false;
    bool m_captionPressed = false;
    Qt::WindowFlags m_savedFlags;
};
