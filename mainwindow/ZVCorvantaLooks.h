#pragma once
// The recurring looks of the main window's controls as style sheets: dark grey faces, light
// grey text, orange for hover, pressed and checked. Image names are below
// ":/ZVCorvanta/Resources/".
//
// A look that fixes a size in its style sheet fixes the contents: a 1-pixel border adds to it
// (the 72 x 30 action buttons are 74 x 32 widgets). Other sizes are set by the form itself.
#include <QString>

namespace ZVCorvantaLooks {

QString Image(const QString& name);  // "url(:/ZVCorvanta/Resources/<name>)"

QString MenuText();
QString ToolIcon26(const QString& normal, const QString& hover, const QString& pressed);
QString BusIcon24(const QString& normal, const QString& hover, const QString& pressed);
QString Action72(const QString& image, const QString& checkedImage);
QString Info92(const QString& image);  // empty image: a text button in white 12 pt
QString Settings62();
QString Dialog62(const QString& image);
QString ComboField(bool openLeft, int visibleItemHeight = 30);
QString LabelField(bool openLeft);
QString LineEditField();
QString PageTab();
QString ListButton();
QString GroupBox();
QString LevelSlider(const QString& levelColour);
QString Label(const QString& colour, int points, const QString& family);
// The scroll bars of the window's form on a screen smaller than the form: thin, dark grey.
QString FormScrollBar();
// A top-bar tool tip: rich text at 10 pt.
QString RichTip(const QString& text);

} // namespace ZVCorvantaLooks
