#pragma once
// Form pieces shared by the columns of the guest-link panel (guest rows, mic rows and the
// slider guest row): the column frame, the title bar with its name label and headset button,
// and the vertical volume slider. GUI thread only.
#include <QSize>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QHBoxLayout;
class QWidget;

namespace ZvConnectRowForm {

// Names the column, sets its frame style and returns the column layout "verticalLayout_4"
// inside the outer "verticalLayout_5".
QVBoxLayout* BuildColumn(QWidget* row, const char* objectName, const QSize& initial);
// The title bar "horizontalLayout_3": the name label and the checkable headset button.
void BuildTitleBar(QWidget* row, QVBoxLayout* column, QLabel*& nameLabel, QPushButton*& headset);
// The slider area "horizontalLayout_4" holding "horizontalLayout_2" with a vertical slider;
// returns "horizontalLayout_2" so a caller can add a scale beside the slider.
QHBoxLayout* BuildSliderArea(QWidget* row, QVBoxLayout* column, QSlider*& slider, int minimum,
                             const QString& grooveImage);
// The button area "verticalLayout" (spacing 6, side margins 4, the given top margin): a
// 20 x 40 spacer, the widgets, another spacer.
void BuildButtonArea(QVBoxLayout* column, int topMargin, const QList<QWidget*>& widgets);
// Shows the name as the label's text and tool tip.
void ShowName(QLabel* label, const QString& name);

}  // namespace ZvConnectRowForm
