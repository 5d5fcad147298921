#pragma once
// ZVDoubleSlider: a horizontal slider that works in doubles: its integer position is the value
// times 10000 (truncated toward zero), so it moves in steps of 1/10000. It takes no keyboard
// focus.
//
// Every change of the integer position (mouse, wheel, code) emits valueChanged(position / 10000).
// setValue(x) also emits the exact x afterwards, so a listener that is not blocked hears the
// quantised value first and then the exact one; setValue(x, true) moves the slider silently.
// setValue(int) does not move the slider: it is the slot that turns the integer position into the
// double signal (the slider's own valueChanged(int) is connected to it).
//
// GUI thread only.
#include <QSlider>

class ZVDoubleSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr double kScale = 10000.0;

    explicit ZVDoubleSlider(QWidget* parent = nullptr);
    ~ZVDoubleSlider() override;

    double value() const;
    double minimum() const;
    double maximum() const;
    void setMinimum(double value);
    void setMaximum(double value);
    void setRange(double min, double max);

public slots:
    void setValue(int value);
    void setValue(double value, bool blockSignals);
    void setValue(double value);

signals:
    void valueChanged(double value);
    void rangeChanged(double min, double max);

private:
    static int ToPosition(double value);
};
