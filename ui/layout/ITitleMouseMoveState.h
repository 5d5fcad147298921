#pragma once
// What a title bar does with a mouse move, by the state of its button: released (nothing) or
// pressed (drag the window). onMouseMove returns true when the title bar should also hand the
// move to QWidget, so that it goes on to the window (the settings window places its preview
// from it).
//
// GUI thread only.
class QMouseEvent;
class QWidget;

class ITitleMouseMoveState
{
public:
    virtual ~ITitleMouseMoveState() = default;
    virtual bool onMouseMove(QWidget* window, QMouseEvent* event) = 0;
};
