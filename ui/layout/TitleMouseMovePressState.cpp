/*
 * Moves a window with the pointer during a title bar drag, restoring a maximised one first.
 */
#include "ui/layout/TitleMouseMovePressState.h"

#include <QMouseEvent>
#include <QWidget>

TitleMouseMovePressState* TitleMouseMovePressState::instance()
{
    static TitleMouseMovePressState* state = new TitleMouseMovePressState;
    return state;
}

bool TitleMouseMovePressState::onMouseMove(QWidget* window, QMouseEvent* event)
{
    if (window->isMaximized()) {
        const int width = window->width();
        m_pullOut = std::make_unique<PullOut>(PullOut{float(event->x()) / float(width), width});
        window->showNormal();
        return false;
    }
    if (!m_pullOut) {
        window->move(event->globalPos() - m_grabPoint);
        return true;
    }
    // Grabbed at 960 of 1920, the ratio is 0.5; restored to 800 wide, the grab x becomes 400. The
    // grab y is kept.
    m_grabPoint.setX(int(float(window->width()) * m_pullOut->ratio));
    window->move(event->globalPos() - m_grabPoint);
    m_pullOut.reset();
    return false;
}
