/*
 * Builds a settings page around one check box and keeps two states apart: the box holds the edit
 * in progress, m_bAgcEnabled the confirmed choice. ShowStored copies the choice into the box,
 * HasEditsToStore compares the two, and StoreEdits copies the box back and passes the result on.
 * The button slots hold no logic of their own; they hand over to the base page's SaveWindow and
 * CancelWindow.
 */
#include "ui/channel/ZVTuneDlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ZVTuneDlg::ZVTuneDlg(QWidget* parent) : ZvSettingsPage(parent)
{
    // The buttons are null until BuildForm has run, so it must come before the connects.
    BuildForm();
    // The form leaves the box ticked while this is false, so HasEditsToStore would report an edit
    // until ShowStored has brought the two together.
    m_bAgcEnabled = false;
    connect(soundConsoleTabConfirmPushButton, &QPushButton::clicked, this, &ZVTuneDlg::canfirmPushButtonSlot);
    connect(soundConsoleTabCancelPushButton, &QPushButton::clicked, this, &ZVTuneDlg::cancelPushButtonSlot);
}

void ZVTuneDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVTuneDlg"));
    resize(652, 336);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(20);

    groupBox_2 = new QGroupBox(QStringLiteral("调音台设置"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setMinimumSize(614, 228);
    // The title is placed in the group box's margin, so margin-top leaves room for it above the
    // frame.
    groupBox_2->setStyleSheet(QStringLiteral(
        "QGroupBox{font:12pt \"宋体\";color:rgb(203, 203, 203);border:1px solid #434343;border-radius:8px;"
        "margin-top:10px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:20px;padding:0px 3px;}"));
    auto* inside = new QVBoxLayout(groupBox_2);
    inside->setContentsMargins(20, 40, 20, 20);
    m_pUsingACGCheckBox = new QCheckBox(QStringLiteral("启用AGC算法"), groupBox_2);
    m_pUsingACGCheckBox->setObjectName(QStringLiteral("m_pUsingACGCheckBox"));
    m_pUsingACGCheckBox->setFixedHeight(32);
    m_pUsingACGCheckBox->setChecked(true); // the form's state; the first showing sets the confirmed one
    m_pUsingACGCheckBox->setStyleSheet(QStringLiteral(
        "QCheckBox{font:12pt \"Consolas\";color:#cbcbcb;}"
        "QCheckBox:checked{color:white;}"
        "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
        "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}"));
    inside->addWidget(m_pUsingACGCheckBox);
    inside->addStretch(1);
    outer->addWidget(groupBox_2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    soundConsoleTabConfirmPushButton = new QPushButton(QStringLiteral("确定"), this);
    soundConsoleTabConfirmPushButton->setObjectName(QStringLiteral("soundConsoleTabConfirmPushButton"));
    soundConsoleTabConfirmPushButton->setFixedSize(72, 30);
    soundConsoleTabConfirmPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{font:12pt \"宋体\";color:white;background-color:rgb(255, 100, 32);border:none;}"));
    soundConsoleTabCancelPushButton = new QPushButton(QStringLiteral("取消"), this);
    soundConsoleTabCancelPushButton->setObjectName(QStringLiteral("soundConsoleTabCancelPushButton"));
    soundConsoleTabCancelPushButton->setFixedSize(72, 30);
    soundConsoleTabCancelPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{font:12pt \"宋体\";color:rgb(203, 203, 203);background-color:#787878;border:none;}"
        "QPushButton:hover{background-color:#737373;}"
        "QPushButton:pressed{background-color:#3a3a3a;}"));
    buttons->addWidget(soundConsoleTabConfirmPushButton);
    buttons->addWidget(soundConsoleTabCancelPushButton);
    outer->addLayout(buttons);
}

void ZVTuneDlg::ShowStored()
{
    // An unconfirmed tick is overwritten here, which is how an abandoned edit disappears.
    m_pUsingACGCheckBox->setChecked(m_bAgcEnabled);
}

bool ZVTuneDlg::HasEditsToStore() const
{
    // Compares states, not clicks: with the choice off, ticking gives true, and unticking again
    // gives false.
    return m_pUsingACGCheckBox->isChecked() != m_bAgcEnabled;
}

void ZVTuneDlg::StoreEdits(bool)
{
    // Once this is updated HasEditsToStore returns false. The configuration is written before the
    // signal, so a directly connected receiver that reads it already sees the new value. Without a
    // configuration the signal still goes out.
    m_bAgcEnabled = m_pUsingACGCheckBox->isChecked();
    if (ZvMainConfiguration* config = main_configuration())
        config->m_programmeAgc.store(m_bAgcEnabled);
    emit EventManager::instance()->inputAGC(0, m_bAgcEnabled);
}

void ZVTuneDlg::canfirmPushButtonSlot()
{
    SaveWindow();
}

void ZVTuneDlg::cancelPushButtonSlot()
{
    CancelWindow();
}
