#pragma once
// ZVFramelessHelper: the moving and resizing a window frame would give, for frameless top-level
// widgets, as an event filter on each widget attached to it:
//  - a left press in the caption strip (the top CaptionHeight() pixels) and a drag moves the
//    widget;
//  - a left press on an edge zone (EdgeWidth() + 1 pixels wide, the right and bottom zones
//    reaching one pixel past the frame) and a drag resizes it, never below its minimum size;
//    hovering an edge shows the matching size cursor (none while maximised or full screen);
//  - with an outline switch on, a rubber band follows the pointer instead of the widget and the
//    widget takes the band's geometry on release.
// Presses of other buttons are swallowed. Presses elsewhere reach the widget as usual.
//
// Edge width (5) and caption height (30) are shared by every helper of the process; setting 0
// keeps the value. The switches belong to each helper: drag move and edge resize start on,
// both outlines off.
//
// Detaching a widget (or destroying the helper) gives it back its window flags as they were
// when it was attached, turns mouse tracking and hover events off and deletes its rubber band.
// A widget destroyed while attached is forgotten without being touched.
//
// GUI thread only.
#include <QObject>

#include <memory>

class QWidget;
class ZVFramelessWidgetState;
struct ZVFramelessHelperPrivate;

class ZVFramelessHelper : public QObject
{
    Q_OBJECT

public:
    explicit ZVFramelessHelper(QObject* parent = nullptr);
    ~ZVFramelessHelper() override;

    void AttachTo(QWidget* widget);
    void DetachFrom(QWidget* widget);

    void EnableDragMove(bool enable);
    void EnableEdgeResize(bool enable);
    void EnableMoveOutline(bool enable);
    void EnableResizeOutline(bool enable);
    void SetEdgeWidth(int width);
    void SetCaptionHeight(int height);

    bool IsDragMoveEnabled() const;
    bool IsEdgeResizeEnabled() const;
    bool IsMoveOutlineEnabled() const;
    bool IsResizeOutlineEnabled() const;
    static int EdgeWidth();
    static int CaptionHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateOutlines();

    std::unique_ptr<ZVFramelessHelperPrivate> d;
};

