/*
 * Paints a frameless dialog as a white rectangle ringed by fading outlines, and moves the window
 * while the left button is held. The three mouse handlers share a pressed flag and a pointer
 * offset, and pass their events on to QWidget afterwards.
 */
#include "shell/ZVBaseDlgEX.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr int kShadow = 3;

} // namespace

ZVBaseDlgEX::ZVBaseDlgEX(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // Keeps the ring of kShadow pixels around the body see-through; on an opaque window the
    // half-transparent outlines would blend into a background instead.
    setAttribute(Qt::WA_TranslucentBackground);
}

ZVBaseDlgEX::~ZVBaseDlgEX() = default;

void ZVBaseDlgEX::mousePressEvent(QMouseEvent* event)
{
    m_dragOffset = event->globalPos() - pos();
    if (event->button() == Qt::LeftButton)
        m_bPressed = true;
    QWidget::mousePressEvent(event);
}

void ZVBaseDlgEX::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bPressed)
        move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void ZVBaseDlgEX::mouseReleaseEvent(QMouseEvent* event)
{
    m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void ZVBaseDlgEX::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const int w = width(), h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    body.addRect(kShadow, kShadow, w - 2 * kShadow, h - 2 * kShadow);
    painter.fillPath(body, QBrush(Qt::white));

    // Outlines fading outwards: alpha 150, 79, 50.
    QColor colour(0, 0, 0);
    for (int i = 0; i < kShadow; ++i) {
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        // Each pass grows the rectangle by one pixel per side: for a width of 100 the outlines
        // start at x 3, 2 and 1 and are 94, 96 and 98 wide.
        outline.addRect(kShadow - i, kShadow - i, w - 2 * kShadow + 2 * i, h - 2 * kShadow + 2 * i);
        colour.setAlpha(int(150 - 50 * qSqrt(2.0 * i)));
        painter.setPen(colour);
        painter.drawPath(outline);
    }
}
