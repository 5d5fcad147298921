/*
 * Builds Qt style sheets, and one rich-text tool tip, as plain strings. The functions keep no
 * state: each fills any placeholders of a fixed template and returns the text for the caller to
 * set. Picture names go through Image to become resource URLs, and the square icon looks share
 * IconButton. Most sheets carry a selector, but LabelField and Label return bare declarations, so
 * the two sorts cannot simply be joined.
 */
#include "mainwindow/ZVCorvantaLooks.h"

namespace ZVCorvantaLooks {

namespace {

// The drop-down list of every combo box of the form.
const char* const kComboList =
    "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;border:none;"
    "background:transparent;width:24px;}"
    "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
    "QComboBox QAbstractItemView{color:#000000;font:12pt \"宋体\";background-color:#ffffff;"
    "selection-background-color:#ff6420;selection-color:#000000;outline:0px;}"
    "QComboBox QAbstractItemView::item{height:%1px;}"
    "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}";

// Equal minimum and maximum pin the button to `side` pixels, with no border to add to it. The
// pressed and checked rule must follow the hover rule: the later of equally specific rules wins,
// so a checked button keeps its picture under the mouse.
QString IconButton(int side, const QString& normal, const QString& hover, const QString& pressed)
{
    // The first arg fills every %1; the three-string arg then fills %2 to %4 in one pass, so a
    // percent sign in a picture name is not taken for a placeholder.
    return QStringLiteral("QPushButton{min-width:%1px;max-width:%1px;min-height:%1px;max-height:%1px;border:none;"
                          "background-image:%2;background-position:center;background-repeat:no-repeat;}"
                          "QPushButton:hover{background-image:%3;}"
                          "QPushButton:pressed,QPushButton:checked{background-image:%4;}")
        .arg(side)
        .arg(Image(normal), Image(hover), Image(pressed));
}

} // namespace

QString Image(const QString& name)
{
    // The name goes in as it stands, without quotes, so it must not hold a closing bracket. An
    // empty name would give the bare folder; Info92 tests for that first.
    return QStringLiteral("url(:/ZVCorvanta/Resources/") + name + QLatin1Char(')');
}

QString MenuText()
{
    // An indicator with no image and no width keeps Qt from drawing its arrow on a button that has
    // a menu.
    return QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"新宋体\";border:none;min-width:64px;min-height:32px;}"
                          "QPushButton:hover,QPushButton:pressed,QPushButton:checked{color:rgb(255,100,32);"
                          "background-color:rgb(58,58,58);}"
                          "QPushButton::menu-indicator{image:none;width:0px;}");
}

QString ToolIcon26(const QString& normal, const QString& hover, const QString& pressed)
{
    return IconButton(26, normal, hover, pressed);
}

QString BusIcon24(const QString& normal, const QString& hover, const QString& pressed)
{
    return IconButton(24, QStringLiteral("channel/") + normal, QStringLiteral("channel/") + hover,
                      QStringLiteral("channel/") + pressed);
}

QString Action72(const QString& image, const QString& checkedImage)
{
    // Hover changes only the colour and checked only the picture, so a checked button under the
    // mouse shows both.
    return QStringLiteral("QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;"
                          "background-image:%1;background-position:center;background-repeat:no-repeat;"
                          "background-color:rgb(103,103,103);border:1px solid #434343;border-radius:3px;}"
                          "QPushButton:hover{background-color:#7e7e7e;}"
                          "QPushButton:checked{background-image:%2;}")
        .arg(Image(image), Image(checkedImage));
}

QString Info92(const QString& image)
{
    // Either text must end with its own semicolon, since the template puts the next property
    // straight after %1.
    const QString content = image.isEmpty() ? QStringLiteral("color:#ffffff;font:12pt \"宋体\";")
                                            : QStringLiteral("image:%1;").arg(Image(image));
    return QStringLiteral("QPushButton{%1background-color:rgb(103,103,103);border:1px groove rgb(67,67,67);"
                          "border-left:none;}"
                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                          "QPushButton:pressed,QPushButton:checked{background-color:rgb(58,58,58);}")
        .arg(content);
}

QString Settings62()
{
    return QStringLiteral("QPushButton{background-image:%1;background-position:center;background-repeat:no-repeat;"
                          "background-color:rgb(103,103,103);border:1px groove #434343;border-left:none;}"
                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                          "QPushButton:pressed,QPushButton:checked{background-color:rgb(58,58,58);}")
        .arg(Image(QStringLiteral("studio83.png")));
}

QString Dialog62(const QString& image)
{
    return QStringLiteral("QPushButton{image:%1;background-color:rgb(103,103,103);border:1px solid #434343;"
                          "border-radius:3px;}"
                          "QPushButton:hover{background-color:#737373;}"
                          "QPushButton:pressed{background-color:#3a3a3a;}")
        .arg(Image(image));
}

QString ComboField(bool openLeft, int visibleItemHeight)
{
    const QString border = openLeft ? QStringLiteral("border-left:none;border-top-right-radius:3px;"
                                                     "border-bottom-right-radius:3px;")
                                    : QStringLiteral("border-radius:3px;");
    // The border is filled in before the list is appended, because both templates use %1: on the
    // joined text, arg(border) would also overwrite the item height. A closed field with 30 gets
    // border-radius:3px and items of height:30px.
    return QStringLiteral("QComboBox{color:#ffffff;font:12pt \"宋体\";background-color:rgb(58,58,58);"
                          "border:1px inset #434343;%1padding-left:6px;}")
               .arg(border)
        + QString::fromUtf8(kComboList).arg(visibleItemHeight);
}

// Border choice, colours and font match ComboField, so change the two together to keep them alike.
// Without a selector the declarations also reach child widgets.
QString LabelField(bool openLeft)
{
    const QString border = openLeft ? QStringLiteral("border-left:none;border-top-right-radius:3px;"
                                                     "border-bottom-right-radius:3px;")
                                    : QStringLiteral("border-radius:3px;");
    return QStringLiteral("color:#ffffff;font:12pt \"宋体\";background-color:rgb(58,58,58);"
                          "border:1px inset #434343;%1")
        .arg(border);
}

QString LineEditField()
{
    return QStringLiteral("QLineEdit{color:#ffffff;font:12pt \"新宋体\";background-color:rgb(58,58,58);"
                          "border:1px inset #434343;border-radius:3px;padding-left:5px;padding-right:5px;}");
}

QString PageTab()
{
    return QStringLiteral("QPushButton{color:#cbcbcb;font:10pt \"宋体\";background-color:#535353;"
                          "border:1px solid #2d2d2d;border-left:none;}"
                          "QPushButton:checked{color:#ff6420;background-color:#3c3c3c;}");
}

QString ListButton()
{
    // Only minimums are set, so the button may grow with its text; the 1-pixel border makes the
    // smallest one 104 x 32.
    return QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"宋体\";background-color:rgb(103,103,103);"
                          "border:1px solid #434343;border-radius:3px;min-width:102px;min-height:30px;}"
                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                          "QPushButton:pressed,QPushButton:checked{background-color:rgb(58,58,58);}");
}

QString GroupBox()
{
    // The top margin keeps a strip free above the frame, and the title's margin origin places it
    // there instead of across the contents.
    return QStringLiteral("QGroupBox{border:1px solid #434343;border-radius:8px;margin-top:3ex;color:#cbcbcb;"
                          "font:12pt \"宋体\";}"
                          "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;"
                          "color:#cbcbcb;}");
}

QString LevelSlider(const QString& levelColour)
{
    // With a handle of no height, the value shows only as the boundary between the coloured page
    // and the dark grey one.
    return QStringLiteral("QSlider::groove:vertical{background:transparent;width:6px;}"
                          "QSlider::add-page:vertical{background:%1;width:15px;}"
                          "QSlider::sub-page:vertical{background:#383838;width:4px;}"
                          "QSlider::handle:vertical{height:0px;}")
        .arg(levelColour);
}

QString Label(const QString& colour, int points, const QString& family)
{
    return QStringLiteral("color:%1;font:%2pt \"%3\";").arg(colour).arg(points).arg(family);
}

QString RichTip(const QString& text)
{
    // Escaping makes markup in the text appear literally. Line breaks are not converted, so the
    // rich text shows them as spaces.
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:10pt;\">%1</span></p></body></html>")
        .arg(text.toHtmlEscaped());
}

QString FormScrollBar()
{
    // Line subcontrols of no size remove the arrow buttons. The 20-pixel minimum leaves a handle
    // to grab on a long range, and the radius of 5, half the bar's thickness, rounds its ends.
    return QStringLiteral("QScrollBar{background:#343434;border:none;}"
                          "QScrollBar:horizontal{height:10px;}QScrollBar:vertical{width:10px;}"
                          "QScrollBar::handle{background:#676767;border-radius:5px;min-width:20px;min-height:20px;}"
                          "QScrollBar::handle:hover{background:#7e7e7e;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:none;}");
}

} // namespace ZVCorvantaLooks
