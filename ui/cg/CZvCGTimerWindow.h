#pragma once
// CZvCGTimerWindow: the item window of a countdown layer. It redraws on every
// tick of its layer (signalOnTimer) and re-renders when the start value, the
// direction or any text property changed.
//
// Threads: as ZVCGWordWindow; the layer's ticks arrive queued when the layer
// lives on another thread.
#include "ui/cg/ZVCGWordWindow.h"

class ZVCGTimer;

class CZvCGTimerWindow : public ZVCGWordWindow {
    Q_OBJECT
public:
    CZvCGTimerWindow(QWidget* parent, ZVCGTimer* layer);
    ~CZvCGTimerWindow() override;

    bool UpdateGeometry() override;

public slots:
    void onTimer();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ZVCGTimer* m_timer;
    int m_cachedStart = -1;
    int m_cachedType = -1;
};
