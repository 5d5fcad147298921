#pragma once
// ZVXDataWindow: the item window of a data-source ticker. The ticker moves with
// every tick, so every refresh re-renders (UpdateGeometry is always true), and
// each tick of the layer (signalOnTimer) redraws the window.
//
// Threads: as ZVCGWordWindow; the layer's ticks arrive queued when the layer
// lives on another thread.
#include "ui/cg/ZVCGWordWindow.h"

class ZVXData;

class ZVXDataWindow : public ZVCGWordWindow {
    Q_OBJECT
public:
    ZVXDataWindow(QWidget* parent, ZVXData* layer);
    ~ZVXDataWindow() override;

    bool UpdateGeometry() override;

public slots:
    void showTicker();

private:
    ZVXData* m_ticker;
};
