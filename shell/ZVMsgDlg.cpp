/*
 * Builds a small box with a title bar, a text and up to three answer buttons, and turns the
 * clicked button into a result. The constructor lays out the form, sets the text, hides the
 * buttons the count rules out and wires the rest to three slots. Each slot stores its code in
 * m_nResult before it ends the dialog, so the code is ready when exec() returns. 否 and 取消 both end
 * in reject(), which leaves m_nResult as the way to tell them apart.
 */
#include "shell/ZVMsgDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The ID selector must match the dialog's object name, or the grey background and the border are
// lost.
const char* const kDialogStyle =
    "QDialog#ZVMsgDlg{background-color:rgb(99,99,99);color:rgb(183,183,183);border:1px outset black;outline:none;}";
const char* const kTitleBarStyle =
    "QWidget#m_pTitleBar{background-color:rgb(83,83,83);color:rgb(183,183,183);"
    "border-top:1px solid rgb(20,20,20);border-bottom:1px solid rgb(20,20,20);outline:none;}";
// The close images are sprites: the offset picks the state's cell.
const char* const kCloseStyle =
    "QPushButton{min-width:26px;min-height:26px;border:none;"
    "background-image:url(:/ZVLive_Studio/Resources/common/Close_1.png);background-position:-60px 0px;}"
    "QPushButton:hover{background-image:url(:/ZVLive_Studio/Resources/common/Close_2.png);"
    "background-position:0px 0px;}"
    "QPushButton:pressed{background-image:url(:/ZVLive_Studio/Resources/common/Close_3.png);"
    "background-position:-120px 0px;}";
// Bare declarations without a selector, which Qt applies to the widget carrying the sheet; enough
// for a label, which has no hover or pressed look.
const char* const kMessageStyle =
    "color:rgb(183,183,183);padding-left:10px;padding-top:10px;font:14px \"宋体\";";
// Pressing swaps the outset border for an inset one, so the button looks pushed in. 取消 and 否 share
// this grey sheet.
const char* const kRefuseStyle =
    "QPushButton{color:#ffffff;background-color:#7A7A7A;border:2px outset #424242;font:14px \"宋体\";padding:5px;}"
    "QPushButton:hover{background-color:rgb(78,78,78);}"
    "QPushButton:pressed{background-color:rgb(55,55,55);border-style:inset;}";
const char* const kConfirmStyle =
    "QPushButton{color:#ffffff;background-color:#ff5500;border:2px outset #424242;font:14px \"宋体\";padding:5px;}"
    "QPushButton:hover{background-color:rgb(244,131,0);}"
    "QPushButton:pressed{background-color:rgb(255,116,35);border-style:inset;}";

} // namespace

ZVMsgDlg::ZVMsgDlg(QString text, int buttons) : ZVCGBaseDlg(nullptr, 1), m_nButtonCount(buttons)
{
    // The form comes first: the widget pointers are null until BuildForm assigns them, and the
    // rest of the constructor uses them.
    BuildForm();
    m_uiMsg->setText(text);
    // Hidden buttons give up their place in the layout. The title bar's close button stays
    // whatever the count, so m_nResult can be 2 even when 取消 is not shown.
    if (buttons < 2)
        m_pCancle->hide();
    if (buttons < 1)
        m_pNo->hide();
    SetTitleBar(m_pTitleBar);

    connect(m_pClose, &QPushButton::clicked, this, &ZVMsgDlg::slotCancel);
    connect(m_pCancle, &QPushButton::clicked, this, &ZVMsgDlg::slotCancel);
    connect(m_pYes, &QPushButton::clicked, this, &ZVMsgDlg::slotYes);
    connect(m_pNo, &QPushButton::clicked, this, &ZVMsgDlg::slotNo);
}

ZVMsgDlg::~ZVMsgDlg() = default;

void ZVMsgDlg::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMsgDlg"));
    resize(318, 158);
    setWindowTitle(QStringLiteral("提示"));
    setStyleSheet(QString::fromUtf8(kDialogStyle));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // One pixel left and right keeps the child widgets off the dialog's side borders.
    verticalLayout->setContentsMargins(1, 0, 1, 0);

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setMinimumSize(50, 32);
    m_pTitleBar->setMaximumHeight(30);
    m_pTitleBar->setStyleSheet(QString::fromUtf8(kTitleBarStyle));
    horizontalLayout = new QHBoxLayout(m_pTitleBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(5, 0, 0, 0);
    label = new QLabel(m_pTitleBar);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("color:rgb(183,183,183);"));
    label->setText(QStringLiteral("提示"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addItem(new QSpacerItem(255, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pClose = new QPushButton(m_pTitleBar);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setFocusPolicy(Qt::NoFocus);
    m_pClose->setStyleSheet(QString::fromUtf8(kCloseStyle));
    horizontalLayout->addWidget(m_pClose);
    verticalLayout->addWidget(m_pTitleBar);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    // -1 leaves the top and bottom margins to the widget style.
    verticalLayout_2->setContentsMargins(20, -1, 20, -1);
    verticalLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    m_uiMsg = new QLabel(widget);
    m_uiMsg->setObjectName(QStringLiteral("m_uiMsg"));
    m_uiMsg->setTextFormat(Qt::PlainText);
    m_uiMsg->setStyleSheet(QString::fromUtf8(kMessageStyle));
    // A placeholder: the constructor overwrites it even with an empty text, which then shows as an
    // empty label.
    m_uiMsg->setText(QStringLiteral("没有提示！"));
    verticalLayout_2->addWidget(m_uiMsg);
    verticalLayout_2->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout->addWidget(widget);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(-1, 10, 10, 10);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Row order is screen order, left to right. Each row holds the address of a member pointer,
    // which the loop fills; a new button needs both a member and a row.
    const struct { QPushButton** button; const char* name; const char* text; const char* style; bool focus; } buttons[] = {
        {&m_pCancle, "m_pCancle", "取消", kRefuseStyle, false},
        {&m_pNo, "m_pNo", "否", kRefuseStyle, false},
        {&m_pYes, "m_pYes", "是", kConfirmStyle, true},
    };
    for (const auto& b : buttons) {
        *b.button = new QPushButton(this);
        (*b.button)->setObjectName(QString::fromLatin1(b.name));
        (*b.button)->setFixedSize(80, 30);
        // Only 是 accepts the keyboard focus; the others, like the close button, never take it.
        if (!b.focus)
            (*b.button)->setFocusPolicy(Qt::NoFocus);
        (*b.button)->setStyleSheet(QString::fromUtf8(b.style));
        (*b.button)->setText(QString::fromUtf8(b.text));
        horizontalLayout_2->addWidget(*b.button);
    }
    verticalLayout->addLayout(horizontalLayout_2);
}

void ZVMsgDlg::slotYes()
{
    // These codes are not QDialog's: 是 stores 0 while accept() makes exec() return 1. The code is
    // set before the dialog ends so that whoever reacts to the end finds it in place.
    m_nResult = 0;
    accept();
}

void ZVMsgDlg::slotNo()
{
    m_nResult = 1;
    reject();
}

void ZVMsgDlg::slotCancel()
{
    // Shared by 取消 and the close button; exec() returns 0, just as after 否.
    m_nResult = 2;
    reject();
}
