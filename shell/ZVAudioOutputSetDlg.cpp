/*
 * Lays out a static form in one constructor: a title strip, then a body with a device box, a table
 * and a centred pair of buttons. The widgets are exposed as public members under the same object
 * names. The cancel button is the one connected explicitly here, and it goes through
 * QDialog::close.
 */
#include "shell/ZVAudioOutputSetDlg.h"

#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ZVAudioOutputSetDlg::ZVAudioOutputSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    setObjectName(QStringLiteral("ZVAudioOutputSetDlg"));
    setWindowTitle(QStringLiteral("ZVAudioOutputSetDlg"));
    resize(394, 374);
    setAttribute(Qt::WA_StyledBackground, true);
    // Limited to this object by its name, so the border and background do not spread to the box,
    // the table or the buttons.
    setStyleSheet(QStringLiteral("QWidget#ZVAudioOutputSetDlg{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("audioOutputSetDlgChildWidget"), 32, QStringLiteral("audioOutputSetLabel"),
        QStringLiteral("音频输出设置"), QStringLiteral("audioOutputSetDlgClosePushButton"));
    outer->addWidget(title.strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 16);
    body->setSpacing(10);
    outer->addLayout(body);

    auto* deviceLabel = new QLabel(QStringLiteral("选择音频输出设备："), this);
    deviceLabel->setObjectName(QStringLiteral("audioOutputDeviceLabel"));
    deviceLabel->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    body->addWidget(deviceLabel);
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedHeight(30);
    ZvDialogParts::UseListView(comboBox);
    body->addWidget(comboBox);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setStyleSheet(QStringLiteral("QTableWidget{background-color:#343434;border:none;}"));
    // The stretch factor gives the table the spare height when the dialog is resized; the label
    // and the box keep theirs.
    body->addWidget(tableWidget, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    audioOutputSetDlgConfirmPushButton = new QPushButton(QStringLiteral("确定"), this);
    audioOutputSetDlgConfirmPushButton->setObjectName(QStringLiteral("audioOutputSetDlgConfirmPushButton"));
    audioOutputSetDlgConfirmPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font:12pt \"宋体\";border-radius:3px;background-color:rgb(255,100,32);}"));
    audioOutputSetDlgCancelPushButton = new QPushButton(QStringLiteral("取消"), this);
    audioOutputSetDlgCancelPushButton->setObjectName(QStringLiteral("audioOutputSetDlgCancelPushButton"));
    audioOutputSetDlgCancelPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:#cbcbcb;font:12pt \"宋体\";border-radius:3px;background-color:#535353;}"
        "QPushButton:hover{background-color:rgb(255,100,32);}"));
    // Settings common to both buttons. Without auto-default, Enter elsewhere in the dialog does
    // not press either of them.
    for (QPushButton* button : {audioOutputSetDlgConfirmPushButton, audioOutputSetDlgCancelPushButton}) {
        button->setFixedSize(72, 30);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // At this point the row holds the stretch at index 0, confirm at 1 and cancel at 2. Inserting
    // at 2 therefore puts the 20 pixels between the buttons, and the stretch added next balances
    // the first one to centre them.
    buttons->insertSpacing(2, 20);
    buttons->addStretch(1);
    body->addLayout(buttons);
    connect(audioOutputSetDlgCancelPushButton, &QPushButton::clicked, this, &QDialog::close);
    // Looks up child widgets by object name for slots named on_<object>_<signal>, so it must
    // follow the creation and naming of the children. This class declares no such slot, so its own
    // widgets gain no connection here.
    QMetaObject::connectSlotsByName(this);
}
