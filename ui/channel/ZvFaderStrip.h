#pragma once
// ZvFaderStrip: what the channel strips and the programme strip of the audio console have in
// common: the headset button, the big gain fader, the thin rule under it and the meter area with
// the left and right level rows. Each strip builds the rest of its form (its name label too, which
// differs between the two) and connects these to its own handlers.
//
// A strip is laid into the console row: mouse and key events on it are passed to its parent, so
// it is neither dragged nor closed like other dialogs.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class ZVWidget;

class ZvFaderStrip : public ZVBaseDlg
{
    Q_OBJECT

public:
    QLabel* tuneSubWidgetNameLabel = nullptr;
    QPushButton* headsetPushButton = nullptr;
    QSlider* verticalSlider = nullptr;
    QFrame* line_3 = nullptr;
    QWidget* tuneSubChildwidget = nullptr;
    QVBoxLayout* v_layout = nullptr;
    ZVWidget* m_leftBalance = nullptr;
    ZVWidget* m_rightBalance = nullptr;

protected:
    explicit ZvFaderStrip(QWidget* parent);

    // Names the strip `name`, gives it the console's grey panel look and returns its column.
    QVBoxLayout* BeginForm(const QString& name);
    // The checkable headset button "headsetPushButton" (30 x 30), kept in headsetPushButton.
    QPushButton* MakeHeadsetButton();
    // Adds the fader "verticalSlider" (vertical, -50 .. 20 starting at 0, 136 x 216), the rule
    // "line_3" and the meter area "tuneSubChildwidget" (at least 40 high, styled by `meterStyle`)
    // with its row layout "v_layout" to the end of `column`, and a stretch below them.
    void AddFaderSection(QVBoxLayout* column, const QString& meterStyle);
    // Puts the level rows "左声道" and "右声道" into the meter area, evenly spaced.
    void AddLevelRows();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
