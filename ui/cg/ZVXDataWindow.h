#pragma once
// ZVXDataWindow: the item window of a data-source ticker. The ticker moves with
// every tick, so every refresh re-renders (UpdateGeometry is always true), and
// each tick of the layer (signalOnTimer) redraws the window.
//
// Editing in place works as for text, but the typed text becomes the ticker's
// shown text (ZVXData::SetDisplayText), not its format. The context menu carries
// an "插入" submenu (empty) above "复制" and "删除" while it is open.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void CommitEdit(const QString& text) override;

private:
    ZVXData* m_ticker;
};
