#pragma once
// QD3DWidget: the preview surface of a channel, bus or output window. It keeps a BGRA picture of
// its own size (the "surface"), draws each frame it is given into it -- fitted with the aspect
// ratio kept, centred on black, optionally deinterlaced -- and paints the surface in paintEvent.
//
// Geometry: ratio = min(surface width / frame width, surface height / frame height); the fitted
// picture is (frame size x ratio) truncated, placed at ((surface - fitted) / 2) in integer halves.
// Scaling uses point sampling; the scaler is kept while surface size, frame size and pixel format
// stay the same.
//
// Threads: Render runs on the owner's render thread (ZvPlayerQueue) or any other; paintEvent and
// resizeEvent on the GUI thread. m_mutex guards the surface, the scaler and its key, and is held
// while the count of pictures drawn goes up. After drawing, Render posts an update() to the GUI
// thread; it never waits for painting.
//
// The widget is opaque and paints only itself: a repaint never reaches its parents (nor their
// style sheets), and nothing is filled behind the surface before it is painted.
#include "framework/CFrameHolder.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>

struct SwsContext;

class QD3DWidget : public QWidget {
public:
    // A child of `parent` with a fixed size equal to the parent's size at this moment.
    explicit QD3DWidget(QWidget* parent);
    ~QD3DWidget() override;

    // Draws one frame into the surface and schedules a repaint. An empty handle only repaints
    // the surface unchanged. A frame that cannot be scaled (unknown format, too little data)
    // leaves the surface black.
    void Render(const ZvFrameHolder& frame);

    // A copy of the surface (tests, diagnostics).
    QImage Surface() const;
    // True from a new or resized (cleared, black) surface until a frame is drawn into it.
    bool NeedsPicture() const { return m_bNeedsPicture.load(); }
    // Frames drawn into the surface so far (empty handles draw nothing). Counted under the
    // surface's lock as the surface changes: whoever sees a picture on the surface sees it
    // counted, and the other way round.
    uint64_t PicturesDrawn() const { return m_ullDrawn.load(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Callers hold m_mutex.
    void InitSurface(int width, int height);
    void FreeScaler();
    bool Scale(const CFrameHolder& frame);
    void Deinterlace();

    mutable std::mutex m_mutex;
    std::atomic<bool> m_bNeedsPicture{true};
    std::atomic<uint64_t> m_ullDrawn{0};  // written under m_mutex, read without it
    int m_iWidth = 1;          // drawing size, at least 1 each
    int m_iHeight = 1;
    QImage m_surface;          // Format_RGB32 (BGRA bytes), drawing size
    // Scaler and its key.
    SwsContext* m_pSws = nullptr;
    int m_iKeyDrawWidth = 0;
    int m_iKeyDrawHeight = 0;
    int m_iKeySrcWidth = 0;
    int m_iKeySrcHeight = 0;
    int m_iKeyPixelFormat = -1;
    QImage m_fitted;           // scaler output, fitted size
};
