#pragma once
// ZVCGItemWindow: the window of one CG layer on its page's canvas, and the
// renderer of that layer for the outputs: it takes the layer's own picture,
// scales it to the layer's size (aspect ratio ignored), fades it by the layer's
// transparency (every byte times 1 - T/100) and turns it by the layer's angle
// (360 - angle degrees, smooth), and keeps the result. A page on air draws the
// layer from CopyImage at PicturePos. One subclass per layer kind adds what it
// compares before re-rendering (UpdateGeometry).
//
// Editing: a left press selects the layer; on the edges and corners of a
// picture, sequence, GIF, channel or ticker layer it resizes the layer, in the
// middle it is left to the canvas, which moves windows by drag and drop. A
// right press opens "复制" (copy to the CG clipboard) and "删除" (delete).
//
// The window stands at its layer's position when made; every later move of the
// window is written into the layer (SetPos) and announced on the CG event bus.
// It does not follow position changes made elsewhere.
//
// Threads:
// - Widget state (pixmap, size, position, visibility, focus) changes only on the
//   GUI thread.
// - CopyImage runs on the threads that draw pages (the mixers' frame threads)
//   as well as on the GUI thread. m_mutex (not recursive) guards the rendered
//   picture and the position copy; UpdateImage holds it for its whole run and
//   CopyImage runs UpdateImage before it takes it. A picture rendered on
//   another thread reaches the label through a queued call to the GUI thread.
// - Lock order: m_mutex, then the layer's item lock.
#include "cg/ZvCGLayerView.h"

#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QPoint>
#include <QSize>

class QMenu;
class ZVCGSubItem;

class ZVCGItemWindow : public QLabel, public ZvCGLayerView {
    Q_OBJECT
public:
    ZVCGItemWindow(QWidget* parent, ZVCGSubItem* layer);
    ~ZVCGItemWindow() override;

    QWidget* GetWidget() override { return this; }
    // Re-renders when needed, then returns the rendered picture.
    QImage CopyImage() override;
    // The layer's selection changed: announce it and take the focus, or drop
    // back to the arrow cursor.
    void OnChoose(bool chosen) override;
    // Shown when the layer is shown, hidden otherwise.
    void UpdateVisible() override;
    // Rebuilds the picture when UpdateGeometry reports a change; true when it did.
    virtual bool UpdateImage();
    // Compares the layer's properties with the cached copies, refreshes them and
    // reports whether any changed (base: size, transparency, angle).
    virtual bool UpdateGeometry();

    // For every kind but text, countdown and clock (sized by their text): sets
    // the layer's width or height and repaints.
    void SetLayerWidth(float width);
    void SetLayerHeight(float height);

    ZVCGSubItem* GetLayer() const { return m_layer; }
    // Where the picture stands on the canvas; safe from any thread.
    QPoint PicturePos() const override;

    // The grab zone of a point in a window of `size`: 10 x row + column, rows
    // and columns 1..3 (left/top bands 5 pixels, right/bottom bands 4).
    static int Zone(const QPoint& point, const QSize& size);
    // The resize cursor of a zone.
    static Qt::CursorShape ZoneCursor(int zone);

    // The layer's picture scaled, faded and turned by the layer's settings.
    static QImage Transform(const QImage& source, const QSizeF& layerSize, double transparency, double angle);

signals:
    void signalChoose(int iLayerIndex);
    void signalDelLayer(int iLayerIndex);

public slots:
    void slotDel();
    void slotCopy();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Renders the layer into m_picture; the caller holds m_mutex.
    void RenderLocked();
    // Puts the picture on the label and sizes the window to it, on the GUI thread.
    void ShowPicture(const QImage& picture);

    ZVCGSubItem* m_layer;
    QMenu* m_menu = nullptr;
    bool m_chosen = false;
    int m_frameWidth = 2;
    QSize m_cachedSize = QSize(-1, -1);
    double m_cachedTransparency = 0.0;
    double m_cachedAngle = 0.0;
    bool m_pressed = false;
    QPoint m_lastGlobal;
    int m_pressZone = 22;
    int m_cursorShape = Qt::ArrowCursor;
    QImage m_picture;
    mutable QMutex m_mutex;

private:
    QPoint m_picturePos;
};
