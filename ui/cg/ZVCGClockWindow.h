#pragma once
// ZVCGClockWindow: the item window of a clock layer. It redraws on every tick of
// its layer (signalOnTimer) and re-renders when the clock type or any text
// property changed.
//
// Threads: as ZVCGWordWindow; the layer's ticks arrive queued when the layer
// lives on another thread.
#include "ui/cg/ZVCGWordWindow.h"

class ZVCGClock;

class ZVCGClockWindow : public ZVCGWordWindow {
    Q_OBJECT
public:
    ZVCGClockWindow(QWidget* parent, ZVCGClock* layer);
    ~ZVCGClockWindow() override;

    bool UpdateGeometry() override;

public slots:
    void onTimer();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ZVCGClock* m_clock;
    int m_cachedClockType = -1;
};
