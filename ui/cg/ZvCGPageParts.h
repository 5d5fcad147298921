#pragma once
// ZvCGPageParts: the looks the stand-alone CG setting pages share: the grey page, the 12 pt
// captions, the dark list and the 62 x 30 add / delete / clean icon buttons.
//
// GUI thread only.
#include <QString>

class QBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace ZvCGPageParts {

// Object name, title (the class name), size and the grey background of a page.
void SetUpPage(QWidget* page, const QString& className, int width, int height);
// A 32-pixel high 12 pt caption.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment);
// A 62 x 30 icon button without text, named `name`, showing `icon`.
QPushButton* IconButton(QWidget* parent, const QString& name, const QString& icon, const QString& extraRule = {});
// The row of the add, delete and clean buttons, ending in a spacer; the buttons come back in
// that order through the three pointers.
void AddEditRow(QBoxLayout* into, QWidget* parent, QPushButton*& add, QPushButton*& remove, QPushButton*& clean);
// The borderless dark list "listWidget".
QListWidget* List(QWidget* parent);

} // namespace ZvCGPageParts
