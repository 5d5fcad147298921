#pragma once
// ZVSlider: a ZVDoubleSlider with a line edit beside it, kept in step both ways. A slider move
// shows the value with two decimals and emits valueChanged_s; a number entered in the line edit
// moves the slider (and so emits too). "-" or an empty field is taken back (five undo steps).
// setValue is ignored while the line edit has the keyboard focus, so the operator's typing is not
// overwritten. Callers install their validator on lineEdit(); text that is no number counts as 0.
//
// Layout: spacing 5: the slider, then "ZVSlider_frame" (margins 0, 0, 2, 0) holding the line edit
// (style property "type" = "ZVSlider_m_lineEdit", first text "0").
//
// GUI thread only.
#include <QFrame>

class ZVDoubleSlider;
class ZVLineEdit;

class ZVSlider : public QFrame
{
    Q_OBJECT

public:
    ZVSlider(int minimum, int maximum, QWidget* parent = nullptr);
    ~ZVSlider() override;

    void setValue(double value);
    double value() const;
    ZVLineEdit* lineEdit() const { return m_lineEdit; }
    ZVDoubleSlider* slider() const { return m_slider; }

public slots:
    void valueChanged(double value);
    void editingFinished();

signals:
    void valueChanged_s(double value);

private:
    ZVDoubleSlider* m_slider;
    ZVLineEdit* m_lineEdit;
};
