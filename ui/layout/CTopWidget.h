#pragma once
// CTopWidget: a frameless, transparent tool window that floats over a target widget (a video
// preview) and shows a red outline. The operator moves it by dragging inside and resizes it by
// its edges and corners (within 10 px of an edge); a resize never goes past the target's
// rectangle, and on release it reports the corners in the target's coordinates with
// selectBoxPoint. A plain move reports nothing. In eyedropper mode the window neither tracks the
// pointer nor moves nor resizes.
//
// Edge regions: 0 none, 1 top, 2 bottom, 4 left, 8 right, 5 top-left, 9 top-right, 6 bottom-left,
// 10 bottom-right; the region is chosen while hovering and kept for the whole drag.
//
// GUI thread only.
#include <QPoint>
#include <QWidget>

class CTopWidget : public QWidget
{
    Q_OBJECT

public:
    enum EdgeRegion { kNone = 0, kTop = 1, kBottom = 2, kLeft = 4, kRight = 8 };

    CTopWidget(QWidget* target, QWidget* parent = nullptr);
    ~CTopWidget() override;

    int edgeRegion() const { return m_edgeRegion; }

signals:
    void selectBoxPoint(QPoint topLeft, QPoint bottomRight);

public slots:
    void setInhalerColorFlag(bool flag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateEdgeRegion(const QPoint& globalPos);
    void ResizeTo(const QPoint& globalPos);

    int m_edgeRegion = kNone;
    QPoint m_dragOffset;
    int m_edgeMargin = 10;
    bool m_bInhalerColor = false;
    QWidget* m_pTarget; // not owned
    QPoint m_topLeftPoint;
    QPoint m_bottomRightPoint;
};
