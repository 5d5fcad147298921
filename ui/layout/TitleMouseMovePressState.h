#pragma once
// The title bars' state while the button is held: the window follows the pointer with the grab
// point (the press position in the window's coordinates) kept under it.
//
// A maximised window is first restored: the first move records where across the maximised bar
// it was grabbed (as a fraction of its width) and restores the window; the next move grabs the
// narrower window at the same fraction, so the pointer stays at the same relative place on the
// title bar. Those two moves stop at the title bar; every other move goes on to the window.
//
// One instance for the whole process, made on first use and kept until the process ends; so one
// drag at a time across all title bars. GUI thread only.
#include "ui/layout/ITitleMouseMoveState.h"

#include <QPoint>

#include <memory>

class TitleMouseMovePressState : public ITitleMouseMoveState
{
public:
    static TitleMouseMovePressState* instance();

    void setGrabPoint(const QPoint& point) { m_grabPoint = point; }

    bool onMouseMove(QWidget* window, QMouseEvent* event) override;

private:
    // Where a maximised window was grabbed: the grab x over the maximised width, and that width.
    struct PullOut {
        float ratio;
        int width;
    };

    TitleMouseMovePressState() = default;

    QPoint m_grabPoint;
    std::unique_ptr<PullOut> m_pullOut;
};
