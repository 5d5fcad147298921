#pragma once
// CZvCGImageSeriseWindow: the item window of a picture, image-sequence or GIF
// layer. The layer supplies its current frame on its own, so the window never
// asks it to redraw: a change of size, transparency or angle re-renders the
// picture and the label; a new frame index or a new set of files re-renders
// only the picture the outputs draw (CopyImage), the label keeps its frame.
//
// Material over 62,914,560 bytes is reported once with a log line when the
// window is made.
//
// Threads: as ZVCGItemWindow (UpdateImage under the window mutex).
#include "ui/cg/ZVCGItemWindow.h"

#include <QDateTime>

class ZVCGImageSerise;

class CZvCGImageSeriseWindow : public ZVCGItemWindow {
    Q_OBJECT
public:
    CZvCGImageSeriseWindow(QWidget* parent, ZVCGImageSerise* layer);
    ~CZvCGImageSeriseWindow() override;

    bool UpdateImage() override;
    // Frame index and material stamp only.
    bool UpdateGeometry() override;

    static constexpr int kMaterialLimit = 62914560;

private:
    ZVCGImageSerise* m_sequence;
    int m_cachedIndex = -2;
    QDateTime m_cachedStamp;
};
