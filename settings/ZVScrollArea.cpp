/*
 * Turns mouse and wheel events into steps of the horizontal scroll bar, which keeps its range and
 * value while hidden; press, move and release share one drag flag.
 */
#include "settings/ZVScrollArea.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

ZVScrollArea::ZVScrollArea(QWidget* parent) : QScrollArea(parent), m_widget(new QWidget(this))
{
    m_widget->setObjectName(QStringLiteral("m_widget"));
    m_widget->setStyleSheet(QStringLiteral("QWidget#m_widget{background: #343434;}"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ZVScrollArea::~ZVScrollArea()
{
    // Deleting the panel here takes it out of its parent's child list, so the base destructor does
    // not delete it again.
    delete m_widget;
}

void ZVScrollArea::mousePressEvent(QMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    if (event->button() == Qt::LeftButton) {
        m_dragging = 1;
        m_pressX = event->x();
    } else {
        // Another button pressed during a left drag ends the drag.
        m_dragging = 0;
    }
}

void ZVScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging != 1)
        return;
    QScrollBar* bar = horizontalScrollBar();
    // After a press at x 100, moves to 110 and 120 add 10 and then 20; setValue clamps the sum to
    // the bar's range.
    bar->setValue(bar->value() + (event->x() - m_pressX));
}

void ZVScrollArea::mouseReleaseEvent(QMouseEvent*)
{
    unsetCursor();
    m_dragging = 0;
}

void ZVScrollArea::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A wheel event is vertical unless it turns more sideways than up or down (a tilt wheel).
    if (std::abs(delta.x()) <= std::abs(delta.y())) {
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() + delta.y());
    }
    event->accept();
}
