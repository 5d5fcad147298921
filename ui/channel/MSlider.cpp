/*
 * Maps a click's position to a value between -1 and 1 and snaps it.
 */
#include "ui/channel/MSlider.h"

#include <QMouseEvent>

MSlider::MSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFixedHeight(18);
    setRange(-1, 1);
    setPageStep(1);
}

void MSlider::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (width() <= 0)
        return;
    // With width 300, x = 60 gives -1 + 2 * 60 / 300 = -0.6, so the slider goes to -1.
    const double d = minimum() + double(maximum() - minimum()) * event->pos().x() / double(width());
    if (d < -0.5)
        setValue(-1);
    else if (d > -0.2 && d < 0.2)
        setValue(0);
    else if (d > 0.5)
        setValue(1);
}
