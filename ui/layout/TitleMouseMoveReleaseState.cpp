/*
 * Lets a move made without a held button pass on to the window unchanged.
 */
#include "ui/layout/TitleMouseMoveReleaseState.h"

TitleMouseMoveReleaseState* TitleMouseMoveReleaseState::instance()
{
    static TitleMouseMoveReleaseState* state = new TitleMouseMoveReleaseState;
    return state;
}

bool TitleMouseMoveReleaseState::onMouseMove(QWidget*, QMouseEvent*)
{
    return true;
}
