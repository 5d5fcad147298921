#pragma once
// ZVPaintWidget: the paint area of the crop dialog. It is exactly as large as the channel's
// resolution and shows a placeholder picture of that size, so one of its pixels is one pixel of
// the channel picture. It holds the crop rectangle as the geometry of its ZVClipingDlg child;
// while editing is on, a left press inside the rectangle drags it, any other press draws a new
// one from the press point towards the bottom right. Every repaint announces the rectangle.
//
// GUI thread only.
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

class ZVClipingDlg;

class ZVPaintWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVPaintWidget(QWidget* parent = nullptr);
    ~ZVPaintWidget() override;

    // Resizes the area to `size`; a rectangle that covered the whole old area covers the new
    // one; a valid `clip` then becomes the rectangle.
    void SetResolution(const QSize& size, const QRect& clip);
    void SetClipingEnabled(bool enabled);
    QRect GetSelectRect() const;
    void ResetRect();
    void MoveRect(int x, int y);
    void ResizeRect(int w, int h);

signals:
    void signalClipingRect(const QRect& rect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bDrawing = false;
    bool m_bMoving = false;
    QPoint m_pressPos;
    bool m_bCliping = false;
    ZVClipingDlg* m_pClipingDlg = nullptr;
    QPixmap m_background;
};
