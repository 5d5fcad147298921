/*
 * Edits two values of an ini file through a pair of line edits. The strings read at construction
 * serve as the baseline: HasEditsToStore compares the fields with them, ShowStored copies them
 * back into the fields, and StoreEdits replaces them with the fields' text before writing the
 * file. The two buttons only call the base page's save and cancel, which drive these overrides.
 */
#include "ui/cg/ZVCGSubtitleDlg.h"

#include "cg/ZvCGRemoteServer.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProtectedIni.h"
#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reading and writing share these names; a renamed key would no longer find the value already
// stored under the old one.
const QString kGroup = QStringLiteral("config");
const QString kPortKey = QStringLiteral("CG_PORT");
const QString kPasswordKey = QStringLiteral("CG_PWD");

// The selectors with # match the object names set in BuildForm, so a widget renamed there loses
// its style. Equal minimum and maximum heights pin the labels to 32 pixels and the edits to 30.
const char kPageStyle[] =
    "QGroupBox#groupBox{color:#cbcbcb;font:12pt;border:1px solid #434343;border-radius:8px;margin-top:3ex;}"
    "QGroupBox#groupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;}"
    "QLabel{color:#cbcbcb;font:12pt;min-height:32px;max-height:32px;}"
    "QLineEdit{color:white;font:12pt;background-color:#404040;border:1px solid #434343;"
    "min-height:30px;max-height:30px;min-width:72px;}"
    "QCheckBox{color:#cbcbcb;font:12pt;min-height:32px;}"
    "QFrame#line{background-color:rgb(99,99,99);}";

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// BuildForm has to run first, because it creates the fields and buttons used below. The strings
// are read before the fields are filled, so a new page starts with no edits.
ZVCGSubtitleDlg::ZVCGSubtitleDlg(QWidget* parent) : ZvSettingsPage(parent)
{
    BuildForm();
    m_strIniPath = ZvCGRemoteServer::ConfigPath();
    m_strPort = ReadIniValue(m_strIniPath, kGroup, kPortKey);
    // A missing key leaves the field empty: the server's built-in default is never shown.
    m_strPassword = ReadProtectedIniValue(m_strIniPath, kGroup, kPasswordKey);
    m_pLinkPort->setText(m_strPort);
    m_pPassword->setText(m_strPassword);
    connect(m_pSave, &QPushButton::clicked, this, &ZVCGSubtitleDlg::slotsSave);
    connect(m_pCancel, &QPushButton::clicked, this, &ZVCGSubtitleDlg::slotsCancel);
}

ZVCGSubtitleDlg::~ZVCGSubtitleDlg() = default;

void ZVCGSubtitleDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVCGSubtitleDlg"));
    setWindowTitle(QStringLiteral("ZVCGSubtitleDlg"));
    resize(724, 318);
    setStyleSheet(QString::fromUtf8(kPageStyle));

    auto* top = new QVBoxLayout(this);
    groupBox = new QGroupBox(QStringLiteral("CG连接设置"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(groupBox);
    grid->setContentsMargins(30, 24, 30, 16);
    m_pLinkPort = new QLineEdit(groupBox);
    m_pLinkPort->setObjectName(QStringLiteral("m_pLinkPort"));
    m_pPassword = new QLineEdit(groupBox);
    m_pPassword->setObjectName(QStringLiteral("m_pPassword"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(MakeLabel(groupBox, "label_4", QStringLiteral("端口设置：")), 0, 0);
    grid->addWidget(m_pLinkPort, 0, 1);
    grid->addWidget(MakeLabel(groupBox, "label_6", QStringLiteral("密码设置：")), 1, 0);
    grid->addWidget(m_pPassword, 1, 1);
    auto* line = new QFrame(groupBox);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The line spans all three columns, because the row below it uses columns 0 to 2.
    grid->addWidget(line, 2, 0, 1, 3);
    grid->addWidget(MakeLabel(groupBox, "label_7", QStringLiteral("CG页在T杆操作时：")), 3, 0);
    m_pFollowTPoleCheckBox = new QCheckBox(QStringLiteral("跟随T杆"), groupBox);
    m_pFollowTPoleCheckBox->setObjectName(QStringLiteral("m_pFollowTPoleCheckBox"));
    m_pUnfollowTPoleCheckBox = new QCheckBox(QStringLiteral("不跟随T杆"), groupBox);
    m_pUnfollowTPoleCheckBox->setObjectName(QStringLiteral("m_pUnfollowTPoleCheckBox"));
    m_pUnfollowTPoleCheckBox->setChecked(true);
    for (QCheckBox* box : {m_pFollowTPoleCheckBox, m_pUnfollowTPoleCheckBox})
        box->setEnabled(false);
    grid->addWidget(m_pFollowTPoleCheckBox, 3, 1);
    grid->addWidget(m_pUnfollowTPoleCheckBox, 3, 2);
    // Spare width goes to the middle column, which holds the edits.
    grid->setColumnStretch(1, 1);
    top->addWidget(groupBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pSave = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pSave"), QStringLiteral("确定"), true);
    m_pCancel = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pCancel"), QStringLiteral("取消"), false);
    buttons->addWidget(m_pSave);
    buttons->addWidget(m_pCancel);
    top->addLayout(buttons);
    // Takes the spare height, which keeps the group and the buttons at the top.
    top->addStretch();
}

// Compares contents and keeps no record of typing: a port changed from 8080 to 8081 and back again
// counts as no edit.
bool ZVCGSubtitleDlg::HasEditsToStore() const
{
    return m_pLinkPort->text() != m_strPort || m_pPassword->text() != m_strPassword;
}

// The flag makes no difference here: both values are written, even when one of them is unchanged.
// Taking the fields into the baseline first makes HasEditsToStore false afterwards.
void ZVCGSubtitleDlg::StoreEdits(bool)
{
    m_strPort = m_pLinkPort->text();
    m_strPassword = m_pPassword->text();
    WriteIniValue(m_strIniPath, kGroup, kPortKey, m_strPort);
    WriteProtectedIniValue(m_strIniPath, kGroup, kPasswordKey, m_strPassword);
}

void ZVCGSubtitleDlg::slotsSave()
{
    SaveWindow();
}

void ZVCGSubtitleDlg::slotsCancel()
{
    CancelWindow();
}

// Works from the strings in memory and does not read the file again, so typed text is dropped and
// the last read or stored values return.
void ZVCGSubtitleDlg::ShowStored()
{
    m_pLinkPort->setText(m_strPort);
    m_pPassword->setText(m_strPassword);
}
