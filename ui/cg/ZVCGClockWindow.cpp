/*
 * Keeps the window of a clock layer current: each tick of the layer asks for a new picture, and a
 * new clock type counts as a geometry change.
 */
#include "ui/cg/ZVCGClockWindow.h"

#include "cg/ZVCGClock.h"

#include <QMouseEvent>

ZVCGClockWindow::ZVCGClockWindow(QWidget* parent, ZVCGClock* layer)
    : ZVCGWordWindow(parent, layer)
    , m_clock(layer)
{
    UpdateImage();
    connect(layer, &ZVCGClock::signalOnTimer, this, &ZVCGClockWindow::onTimer);
}

ZVCGClockWindow::~ZVCGClockWindow() = default;

bool ZVCGClockWindow::UpdateGeometry()
{
    bool changed = false;
    const int type = m_clock->GetClockType();
    if (type != m_cachedClockType) {
        m_cachedClockType = type;
        changed = true;
    }
    // Called even when the type has changed, so that the base class's own check is not skipped.
    if (ZVCGWordWindow::UpdateGeometry())
        changed = true;
    return changed;
}

void ZVCGClockWindow::onTimer()
{
    UpdateImage();
}

void ZVCGClockWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept(); // a clock is not edited in place
}
