#pragma once
// The title bars' state while no button is held: a move does nothing and goes on to the window.
// One instance for the whole process, made on first use and kept until the process ends.
//
// GUI thread only.
#include "ui/layout/ITitleMouseMoveState.h"

class TitleMouseMoveReleaseState : public ITitleMouseMoveState
{
public:
    static TitleMouseMoveReleaseState* instance();

    bool onMouseMove(QWidget* window, QMouseEvent* event) override;

private:
    TitleMouseMoveReleaseState() = default;
};
