#pragma once
// ZvFormParts: the pieces the small frameless settings forms share: the title bar with its
// caption and close button, spacers, and the looks of the orange confirm and grey cancel
// buttons, the dark drop-down lists and fields. Each form still names its own widgets.
//
// GUI thread only.
#include <QString>
#include <Qt>

class QDialog;
class QLabel;
class QPushButton;
class QSpacerItem;
class QWidget;

namespace ZvFormParts {

// An expanding spacer along `along` (40 x 20 or 20 x 40).
QSpacerItem* Spacer(Qt::Orientation along);

struct TitleBar {
    QWidget* bar = nullptr;
    QLabel* caption = nullptr;
    QPushButton* close = nullptr;
};

// The dark bar `barName` of `height` pixels with the white 12 pt caption `captionName` / `text`
// at the left and the 26 x 26 close button `closeName` at the right, wired to the dialog's
// close(). `barStyle` is the bar's own rule body (background and borders). The bar's layout is
// named `layoutName` and holds the row "horizontalLayout" (margins 14 left and right).
TitleBar MakeTitleBar(QDialog* dialog, const QString& barName, const QString& layoutName, const QString& captionName,
                      const QString& text, const QString& closeName, int height, const QString& barStyle);

// A 72 x 30 push button named `name` showing `text` with the rule set `style`.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QString& style);

// White 12 pt text on orange, 1 px #434343 border of `borderKind` ("solid" or "groove").
QString ConfirmButtonStyle(const char* borderKind = "solid");
// Grey text on #787878, hover rgb(115, 115, 115), pressed as `pressedRule`.
QString CancelButtonStyle(const char* pressedRule = "color:#ffffff;background-color:rgb(255,100,32);");
// The dark drop-down list with the arrow image and a white pop-up list, 12 or 10 point text.
QString ComboStyle(int pointSize = 12, const QString& arrowImage = QStringLiteral(":/ZVCorvanta/Resources/studio260.png"));
// The caption look: #cbcbcb 12 pt "宋体".
QString CaptionStyle();
// The dark field look: white 12 pt text on #3a3a3a, 1 px inset #434343 border of radius 3.
QString FieldStyle();

} // namespace ZvFormParts
