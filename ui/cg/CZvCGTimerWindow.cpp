/*
 * Redraws a countdown on its layer's ticks and adds start value and type to the text comparison of
 * ZVCGWordWindow.
 */
#include "ui/cg/CZvCGTimerWindow.h"

#include "cg/ZVCGTimer.h"

#include <QMouseEvent>

CZvCGTimerWindow::CZvCGTimerWindow(QWidget* parent, ZVCGTimer* layer)
    : ZVCGWordWindow(parent, layer)
    , m_timer(layer)
{
    UpdateImage();
    connect(layer, &ZVCGTimer::signalOnTimer, this, &CZvCGTimerWindow::onTimer);
}

CZvCGTimerWindow::~CZvCGTimerWindow()
{
    // Cuts the ticks before the base parts are destroyed; the layer must still exist here.
    disconnect(m_timer, &ZVCGTimer::signalOnTimer, this, &CZvCGTimerWindow::onTimer);
}

bool CZvCGTimerWindow::UpdateGeometry()
{
    bool changed = false;
    const int start = m_timer->GetTimerStart();
    const int type = m_timer->GetTimerType();
    if (start != m_cachedStart || type != m_cachedType) {
        m_cachedStart = start;
        m_cachedType = type;
        changed = true;
    }
    // Runs regardless of changed, so the text caches are brought up to date in the same call.
    if (ZVCGWordWindow::UpdateGeometry())
        changed = true;
    return changed;
}

void CZvCGTimerWindow::onTimer()
{
    UpdateImage();
}

void CZvCGTimerWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept(); // a countdown is not edited in place
}
