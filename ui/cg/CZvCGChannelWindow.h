#pragma once
// CZvCGChannelWindow: the item window of a live-channel layer. Its picture for
// the outputs is computed afresh on every CopyImage from the layer's current
// (live, cropped) picture, so each programme frame shows the channel's latest
// picture; the label itself re-renders only when the crop, the resolution or
// the base properties change.
//
// The window keeps the layer's crop dialog ("通道设置" in its context menu); an
// applied crop resizes the layer to the cropped rectangle.
//
// Threads: as ZVCGItemWindow. CopyImage takes no window lock: it relies on the
// layer's item lock and the channel picture's mutex.
#include "ui/cg/ZVCGItemWindow.h"

#include <QRect>
#include <QSize>

class ZVCGChannel;
class ZVScreenClipingDlg;

class CZvCGChannelWindow : public ZVCGItemWindow {
    Q_OBJECT
public:
    CZvCGChannelWindow(QWidget* parent, ZVCGChannel* layer);
    ~CZvCGChannelWindow() override;

    QImage CopyImage() override;
    bool UpdateGeometry() override;

    ZVScreenClipingDlg* ClipingDialog() const { return m_pClipingDlg; }

private:
    ZVCGChannel* m_channel;
    ZVScreenClipingDlg* m_pClipingDlg = nullptr;  // owned; no parent (a frameless top-level dialog)
    QRect m_cachedCrop;
    QSize m_cachedResolution = QSize(-1, -1);
};
