/*
 * Presents an integer slider as one with double values, scaled by kScale. Movements of the integer
 * slider arrive in setValue(int), which passes them on as the double valueChanged signal.
 */
#include "ui/layout/ZVDoubleSlider.h"

ZVDoubleSlider::ZVDoubleSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("ZVDoubleSlider"));
    setSingleStep(1);
    setFocusPolicy(Qt::NoFocus);
    connect(this, qOverload<int>(&QSlider::valueChanged), this, qOverload<int>(&ZVDoubleSlider::setValue));
}

ZVDoubleSlider::~ZVDoubleSlider() = default;

int ZVDoubleSlider::ToPosition(double value)
{
    // The conversion cuts off towards zero, so a value between two positions is not rounded.
    return int(value * kScale);
}

double ZVDoubleSlider::value() const
{
    return QSlider::value() / kScale;
}

double ZVDoubleSlider::minimum() const
{
    return QSlider::minimum() / kScale;
}

double ZVDoubleSlider::maximum() const
{
    return QSlider::maximum() / kScale;
}

void ZVDoubleSlider::setMinimum(double value)
{
    QSlider::setMinimum(ToPosition(value));
    emit rangeChanged(minimum(), maximum());
}

void ZVDoubleSlider::setMaximum(double value)
{
    QSlider::setMaximum(ToPosition(value));
    emit rangeChanged(minimum(), maximum());
}

void ZVDoubleSlider::setRange(double min, double max)
{
    QSlider::setRange(ToPosition(min), ToPosition(max));
    // Reports the limits as given, whereas setMinimum and setMaximum report them as read back from
    // the positions.
    emit rangeChanged(min, max);
}

// Does not move the slider, unlike the double overloads.
void ZVDoubleSlider::setValue(int value)
{
    emit valueChanged(value / kScale);
}

void ZVDoubleSlider::setValue(double value, bool block)
{
    blockSignals(block);
    QSlider::setValue(ToPosition(value));
    // Reports the exact value given, even when the position did not change.
    if (!block)
        emit valueChanged(value);
    blockSignals(false);
}

void ZVDoubleSlider::setValue(double value)
{
    setValue(value, false);
}
