/*
 * Creates styled widgets and a button row, so that dialogs using them look alike. Each widget
 * belongs to the parent passed in and gets an object name, by which style sheets and lookups can
 * find it. The two button makers differ in text and colours and share one helper.
 */
#include "dialog/ZvDeviceDialogParts.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>

namespace ZvDeviceDialogParts {

namespace {

const char kConfirmStyle[] =
    "QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;color:#ffffff;"
    "background-color:rgb(255,100,32);border:1px solid #434343;border-radius:3px;font:12pt \"宋体\";}";
const char kCancelStyle[] =
    "QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;color:rgb(203,203,203);"
    "background-color:#787878;border:1px solid #434343;border-radius:3px;font:12pt \"宋体\";}"
    "QPushButton:hover{background-color:rgb(115,115,115);}"
    "QPushButton:pressed{background-color:#3a3a3a;}";
// %1 is filled with the minimum width by MakeCombo, so 104 gives "min-width:104px". Another
// percent sign followed by a digit would be taken as a placeholder too.
const char kComboStyle[] =
    "QComboBox{min-height:30px;max-height:30px;min-width:%1px;color:#ffffff;font:12pt \"宋体\";"
    "background-color:rgb(58,58,58);border:1px solid #434343;border-radius:3px;padding-left:5px;}"
    "QComboBox::drop-down{border:none;width:20px;}"
    "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
    "QComboBox QAbstractItemView{color:#000000;background-color:#ffffff;outline:none;}"
    "QComboBox QAbstractItemView::item{min-height:30px;}"
    "QComboBox QAbstractItemView::item:selected,QComboBox QAbstractItemView::item:hover{"
    "background-color:#ff6420;}";

QPushButton* MakeButton(QWidget* parent, const char* objectName, const QString& text, const char* style)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    // The sheets hold a Chinese font name, so they must be read as UTF-8; read as Latin-1 the name
    // would be garbled.
    button->setStyleSheet(QString::fromUtf8(style));
    // Inside a QDialog push buttons are auto-default, and Enter in an edit field could then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QPushButton* MakeConfirmButton(QWidget* parent, const char* objectName)
{
    return MakeButton(parent, objectName, QStringLiteral("确定"), kConfirmStyle);
}

QPushButton* MakeCancelButton(QWidget* parent, const char* objectName)
{
    return MakeButton(parent, objectName, QStringLiteral("取消"), kCancelStyle);
}

QLabel* MakeFormLabel(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFixedHeight(32);
    label->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background:transparent;"));
    return label;
}

QComboBox* MakeCombo(QWidget* parent, const char* objectName, int minWidth, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setEditable(editable);
    // By default Qt adds a typed text to the list on Enter; this keeps the list to the entries the
    // dialog put there.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    // The item rules of the style sheet, such as the 30 px row height, take effect on an explicit
    // list view, while Qt's default pop-up may ignore them.
    box->setView(new QListView(box));
    box->setStyleSheet(QString::fromUtf8(kComboStyle).arg(minWidth));
    return box;
}

QFrame* MakeLine(QWidget* parent, const char* objectName)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background:#636363;"));
    return line;
}

void PaintPageBackground(QWidget* page)
{
    // The object name is read now, so it must be set before the call and not change later. The
    // page must be a QDialog for the selector to match, and the name keeps the colour off dialogs
    // nested in the page.
    page->setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;}").arg(page->objectName()));
}

QHBoxLayout* MakeButtonRow(QPushButton* confirm, QPushButton* cancel)
{
    // The row has no parent yet: the caller must add it to a layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(confirm);
    row->addWidget(cancel);
    return row;
}

} // namespace ZvDeviceDialogParts
