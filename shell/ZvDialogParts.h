#pragma once
// Small builders shared by the shell's hand-written dialog forms: the dark title strip with its
// title label and close button, and the styled combo box with a plain list view as pop-up.
//
// GUI thread only.
#include <QString>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ZvDialogParts {

struct TitleStrip {
    QWidget* strip = nullptr;
    QHBoxLayout* layout = nullptr;
    QLabel* title = nullptr;
    QPushButton* close = nullptr;
};

// A title strip named `stripName` of `height` pixels (background #535353) holding the title label
// (white 12 pt) named `titleName`, a spacer and a 26 x 26 close button named `closeName` whose
// clicked() closes `dialog`.
TitleStrip MakeTitleStrip(QDialog* dialog, const QString& stripName, int height, const QString& titleName,
                          const QString& title, const QString& closeName);
// Gives `box` a plain QListView pop-up (items 30 px, orange selection).
void UseListView(QComboBox* box);

} // namespace ZvDialogParts
