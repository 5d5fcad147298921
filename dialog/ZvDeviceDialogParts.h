#pragma once
// Widgets shared by the source and device dialogs: the orange confirm button and the grey cancel
// button (72 x 30), the grey form label, the dark combo box with its arrow image and plain list
// pop-up, and the sunken separator line.
//
// GUI thread only.
#include <QString>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ZvDeviceDialogParts {

QPushButton* MakeConfirmButton(QWidget* parent, const char* objectName);
QPushButton* MakeCancelButton(QWidget* parent, const char* objectName);
// #cbcbcb 12 pt label, 32 px high.
QLabel* MakeFormLabel(QWidget* parent, const char* objectName, const QString& text);
// A 30 px combo box at least `minWidth` wide, with a plain list view as pop-up.
QComboBox* MakeCombo(QWidget* parent, const char* objectName, int minWidth, bool editable);
QFrame* MakeLine(QWidget* parent, const char* objectName);
// The dialogs' grey (#636363) behind a page, so it looks the same on its own as in its owner.
void PaintPageBackground(QWidget* page);
// The buttons at the right end of a row.
QHBoxLayout* MakeButtonRow(QPushButton* confirm, QPushButton* cancel);

} // namespace ZvDeviceDialogParts
