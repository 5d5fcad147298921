/*
 * Edits a crop rectangle with the mouse on an area sized to the channel resolution. Mouse handlers
 * and public setters change the geometry of one child widget, which is the sole store of the
 * rectangle, and paintEvent reports that geometry by signal. The press point and two drag flags
 * carry a drag from press to release.
 */
#include "ui/layout/ZVPaintWidget.h"

#include "ui/layout/ZVClipingDlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// The channel placeholder; drawn here when the resource is missing.
QPixmap Placeholder()
{
    QPixmap picture(QStringLiteral(":/ZVLive_Studio/Resources/channel.png"));
    if (!picture.isNull())
        return picture;
    picture = QPixmap(320, 180);
    picture.fill(QColor(60, 60, 60));
    QPainter painter(&picture);
    painter.setPen(QColor(110, 110, 110));
    for (int x = 0; x < 320; x += 20)
        painter.drawLine(x, 0, x, 180);
    for (int y = 0; y < 180; y += 20)
        painter.drawLine(0, y, 320, y);
    return picture;
}

} // namespace

ZVPaintWidget::ZVPaintWidget(QWidget* parent) : QWidget(parent), m_background(Placeholder())
{
    // Without this Qt would not fill the area with the palette's window brush, where SetResolution
    // puts the picture.
    setAutoFillBackground(true);
    m_pClipingDlg = new ZVClipingDlg(this);
    m_pClipingDlg->show();
}

ZVPaintWidget::~ZVPaintWidget()
{
    delete m_pClipingDlg;
}

void ZVPaintWidget::SetResolution(const QSize& size, const QRect& clip)
{
    // Taken before the resize, because a crop counts as full when it equals the old area: a full
    // 1920 x 1080 crop shrinks with the area to 1280 x 720, a partial one keeps its geometry.
    const QRect old(0, 0, width(), height());
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window,
                 QBrush(m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    setPalette(pal);
    setFixedSize(size);
    if (m_pClipingDlg->geometry() == old) {
        m_pClipingDlg->move(0, 0);
        m_pClipingDlg->resize(size);
        update();
    }
    // An empty or default rectangle is not valid, so passing one leaves the crop as decided above.
    if (clip.isValid()) {
        m_pClipingDlg->resize(clip.size());
        m_pClipingDlg->move(clip.topLeft());
    }
}

void ZVPaintWidget::SetClipingEnabled(bool enabled)
{
    m_bCliping = enabled;
}

QRect ZVPaintWidget::GetSelectRect() const
{
    return m_pClipingDlg->geometry();
}

void ZVPaintWidget::ResetRect()
{
    m_pClipingDlg->move(0, 0);
    m_pClipingDlg->resize(size());
    update();
}

void ZVPaintWidget::MoveRect(int x, int y)
{
    m_pClipingDlg->move(x, y);
    update();
}

void ZVPaintWidget::ResizeRect(int w, int h)
{
    m_pClipingDlg->resize(w, h);
    update();
}

void ZVPaintWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_bCliping)
        return;
    if (event->button() == Qt::LeftButton && m_pClipingDlg->geometry().contains(event->pos()))
        m_bMoving = true;
    else
        m_bDrawing = true;
    m_pressPos = event->pos();
}

void ZVPaintWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bCliping)
        return;
    if (m_bDrawing) {
        // Drawn from the press point towards the bottom right; a drag up or left gives an
        // empty rectangle.
        const QPoint extent = event->pos() - m_pressPos;
        m_pClipingDlg->resize(qMax(0, extent.x()), qMax(0, extent.y()));
        m_pClipingDlg->move(m_pressPos);
    } else if (m_bMoving) {
        // The press point follows the pointer, so a step adds just the new distance: going from x
        // 100 to 110 to 115 moves the crop by 10, then by 5.
        m_pClipingDlg->move(m_pClipingDlg->pos() + (event->pos() - m_pressPos));
        m_pressPos = event->pos();
    }
    update();
}

void ZVPaintWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bCliping)
        return;
    m_bDrawing = false;
    m_bMoving = false;
}

void ZVPaintWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    emit signalClipingRect(m_pClipingDlg->geometry());
}
