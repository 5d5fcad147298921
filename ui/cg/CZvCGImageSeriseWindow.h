#pragma once
// CZvCGImageSeriseWindow: the item window of a picture, image-sequence or GIF
// layer. The layer supplies its current frame on its own, so the window never
// asks it to redraw: a change of size, transparency or angle re-renders the
// picture and the label; a new frame index or a new set of files re-renders
// only the picture the outputs draw (CopyImage), the label keeps its frame.
//
// Material over 62,914,560 bytes (the layer keeps only part of it) is reported
// when the window is made, with a modal message box. The box is opened without
// a nested event loop: the window is made while a page goes on air, and that
// must not wait for the operator.
//
// The context menu of a layer with two frames or more offers the speed:
// "修改播放速率（N张每秒）" with one checkable entry per whole number of frames
// per second, from 1 to the CG frame rate; the layer's own rate is checked.
//
// Threads: as ZVCGItemWindow (UpdateImage under the window mutex); the menu
// and the message box on the GUI thread.
#include "ui/cg/ZVCGItemWindow.h"

#include <QDateTime>

class QMenu;
class ZVCGImageSerise;

class CZvCGImageSeriseWindow : public ZVCGItemWindow {
    Q_OBJECT
public:
    CZvCGImageSeriseWindow(QWidget* parent, ZVCGImageSerise* layer);
    ~CZvCGImageSeriseWindow() override;

    bool UpdateImage() override;
    // Frame index and material stamp only.
    bool UpdateGeometry() override;

    // The speed submenu for the layer as it is now (no parent; the caller owns it), or null for
    // a layer of fewer than two frames.
    QMenu* CreateSpeedMenu();

    static constexpr int kMaterialLimit = 62914560;
    static const char* const kMaterialWarning;

public slots:
    // The triggering action's text, read as a whole number, becomes the layer's frame rate.
    void slotChangeSpeed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void WarnOfMaterialSize();

    ZVCGImageSerise* m_sequence;
    int m_cachedIndex = -2;
    QDateTime m_cachedStamp;
};
