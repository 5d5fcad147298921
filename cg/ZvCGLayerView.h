#pragma once
// ZvCGLayerView: what the CG engine needs of a layer's window on the editing canvas.
// The engine never includes a window: the window library implements this view (one
// window per layer kind) and makes it through the registered ZvCGViewFactory. A layer
// with a view draws through it: the view's picture at the view's position.
//
// Threads: CopyImage and PicturePos run on the threads that draw pages (the mixers'
// frame threads) and guard themselves; everything else runs on the GUI thread.
#include <QImage>
#include <QPoint>

class QWidget;

class ZvCGLayerView {
public:
    virtual ~ZvCGLayerView() = default;

    // The window itself, owned by the canvas it sits on.
    virtual QWidget* GetWidget() = 0;
    // A copy of the picture the outputs draw for the layer.
    virtual QImage CopyImage() = 0;
    // Where that picture sits on the page.
    virtual QPoint PicturePos() const = 0;
    // The layer was selected (true) or deselected.
    virtual void OnChoose(bool chosen) = 0;
    // The layer's shown flag changed.
    virtual void UpdateVisible() = 0;
};
