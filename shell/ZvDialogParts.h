#pragma once
// Small builders shared by the shell's hand-written dialog forms: the dark title strip with its
// title label and close button, the styled combo box with a plain list view as pop-up, the
// fields of a new project and the choice of its folder.
//
// GUI thread only.
#include <QString>

class QBoxLayout;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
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
// The dialogs' 72 x 30 buttons with a 1 px #434343 border of radius 3: a confirm button (white on
// orange) or a cancel button (#cbcbcb on #787878, lighter under the pointer). No auto-default.
QPushButton* MakeDialogButton(QWidget* parent, const QString& name, const QString& text, bool confirm);
// A 26 x 26 borderless title-bar close button with the close pictures (normal, hover, pressed and
// checked) centred as its background. Not connected.
QPushButton* MakeCloseButton(QWidget* parent, const QString& name);
// Gives `box` a plain QListView pop-up (items 30 px, orange selection).
void UseListView(QComboBox* box);

struct ProjectFields {
    QLineEdit* name = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* frameRate = nullptr;
    QLineEdit* folder = nullptr;
    QPushButton* folderButton = nullptr;
};

// Adds to `into` the fields of a new project, one under the other: the name, the resolution
// (entries joined with `resolutionSeparator`), the frame rate, and the folder with its button.
ProjectFields MakeProjectFields(QDialog* dialog, QBoxLayout* into, const QString& resolutionSeparator);

// Asks for a folder to save a project in and makes it when it does not exist. Empty when the
// user cancelled; `failed` is set when the folder could not be made.
QString ChooseProjectFolder(QWidget* parent, bool* failed);

} // namespace ZvDialogParts
