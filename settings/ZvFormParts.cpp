/*
 * Makes ready-styled widgets and style sheet texts, keeping no state between calls. Widgets belong
 * to the parent passed in, so the pointers returned, including those in TitleBar, are valid only
 * as long as that parent keeps them. The style functions just return text for the caller to apply;
 * fragments passed in are inserted unchecked and must be valid style sheet syntax.
 */
#include "settings/ZvFormParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ZvFormParts {

// The item has no owner until a layout takes it. Along the chosen direction the size is a
// preference that may shrink to nothing; across it the 20 pixels are a minimum.
QSpacerItem* Spacer(Qt::Orientation along)
{
    return along == Qt::Horizontal ? new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)
                                   : new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The bar becomes a child of the dialog but is put in no layout here; placing it is up to the
// caller.
TitleBar MakeTitleBar(QDialog* dialog, const QString& barName, const QString& layoutName, const QString& captionName,
                      const QString& text, const QString& closeName, int height, const QString& barStyle)
{
    TitleBar parts;
    parts.bar = new QWidget(dialog);
    parts.bar->setObjectName(barName);
    parts.bar->setAttribute(Qt::WA_StyledBackground, true);
    parts.bar->setFixedHeight(height);
    // The name selector keeps the bar's background and borders off the caption and button inside
    // it. For example, "titleBar" and "border:none;" give QWidget#titleBar{border:none;}.
    parts.bar->setStyleSheet(QStringLiteral("QWidget#%1{%2}").arg(barName, barStyle));
    auto* column = new QVBoxLayout(parts.bar);
    column->setObjectName(layoutName);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(14, 0, 14, 0);
    column->addLayout(row);

    parts.caption = new QLabel(text, parts.bar);
    parts.caption->setObjectName(captionName);
    parts.caption->setFixedHeight(32);
    parts.caption->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";border:none;"));
    row->addWidget(parts.caption);
    row->addSpacerItem(Spacer(Qt::Horizontal));

    parts.close = new QPushButton(parts.bar);
    parts.close->setObjectName(closeName);
    parts.close->setFixedSize(26, 26);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then close the
    // dialog.
    parts.close->setAutoDefault(false);
    parts.close->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-position:center;"
        "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed,QPushButton:checked{"
        "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    row->addWidget(parts.close);
    // close() passes through the dialog's closeEvent, so a dialog that overrides it can still
    // refuse.
    QObject::connect(parts.close, &QPushButton::clicked, dialog, &QDialog::close);
    return parts;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QString& style)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    button->setAutoDefault(false);
    button->setStyleSheet(style);
    return button;
}

// The pressed rule repeats the normal colours, so the button looks the same while held down.
QString ConfirmButtonStyle(const char* borderKind)
{
    return QStringLiteral("QPushButton{color:#ffffff;font:12pt \"宋体\";background-color:rgb(255,100,32);"
                          "border:1px %1 #434343;border-radius:3px;}"
                          "QPushButton:pressed{color:#ffffff;background-color:rgb(255,100,32);}")
        .arg(QLatin1String(borderKind));
}

// The pressed rule must stay after the hover rule: both match while the mouse holds the button
// down, and the later one wins.
QString CancelButtonStyle(const char* pressedRule)
{
    return QStringLiteral("QPushButton{color:rgb(203,203,203);font:12pt \"宋体\";background-color:#787878;"
                          "border:1px solid #434343;border-radius:3px;}"
                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                          "QPushButton:pressed{%1}")
        .arg(QLatin1String(pressedRule));
}

// The point size applies to the closed box; the pop-up list stays at 12 points.
QString ComboStyle(int pointSize, const QString& arrowImage)
{
    return QStringLiteral("QComboBox{color:#ffffff;font:%1pt \"宋体\";background-color:rgb(58,58,58);"
                          "border:1px inset #434343;border-radius:3px;padding-left:4px;}"
                          "QComboBox::drop-down{border:none;width:24px;}"
                          "QComboBox::down-arrow{image:url(%2);}"
                          "QComboBox QAbstractItemView{color:#000000;font:12pt \"宋体\";background-color:#ffffff;"
                          "selection-background-color:#ff6420;}"
                          "QComboBox QAbstractItemView::item{height:30px;}")
        .arg(pointSize)
        .arg(arrowImage);
}

QString CaptionStyle()
{
    return QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";");
}

// Unlike CaptionStyle(), this names its widget type, so set on a container it styles only the line
// edits inside.
QString FieldStyle()
{
    return QStringLiteral("QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                          "border:1px inset #434343;border-radius:3px;}");
}

} // namespace ZvFormParts
