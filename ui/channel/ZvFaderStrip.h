#pragma once
// Pieces shared by the channel and programme fader strips: the big fader, the rule under it and
// the area the level meters are put in.
//
// GUI thread only.

class QFrame;
class QSlider;
class QString;
class QVBoxLayout;
class QWidget;

namespace ZvFaderParts {

// The strip's fader: vertical, -50 .. 20 starting at 0, 136 x 216, with the big track and knob.
QSlider* MakeFader(QWidget* parent);
// The thin dark line between the fader and the meters.
QFrame* MakeRule(QWidget* parent);
// The meter area "tuneSubChildwidget" (at least 40 high, styled by `styleSheet`) and its layout
// "v_layout", in which the meter rows go.
QWidget* MakeMeterArea(QWidget* parent, const QString& styleSheet, QVBoxLayout** rows);

} // namespace ZvFaderParts
