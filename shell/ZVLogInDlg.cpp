/*
 * Turns stored settings and typed credentials into session state, and session events back into
 * form state. Construction builds the widgets, copies the ini values into ZvJavaGlobal, fills the
 * fields from that session and only then connects the signals. A login, whether clicked or
 * automatic, locks the form through SetBtnEnabled, and the event bus drives the same slot to
 * change it again. The two check boxes write their ini entries as soon as they are clicked, apart
 * from any login.
 */
#include "shell/ZVLogInDlg.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "core/ZvProtectedIni.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Shared by both check boxes, so the pair keeps one look; the indicator is drawn from two images,
// one for each state.
const char kCheckStyle[] =
    "QCheckBox{color:#cbcbcb;font:12pt \"宋体\";}"
    "QCheckBox::indicator{width:15px;height:15px;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}";

// One input row: icon, separator and line edit on #3a3a3a.
QWidget* InputRow(QWidget* parent, const QString& rowName, const QString& iconName, const QString& icon,
                  const QString& lineName, QLineEdit* edit)
{
    // The row belongs to the dialog; the label, separator and edit become its children, so the
    // whole row is deleted with its parent.
    auto* row = new QWidget(parent);
    row->setObjectName(rowName);
    row->setMinimumSize(260, 42);
    // Makes the plain QWidget paint the background that its style sheet names.
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The selector carries the row's own object name, so the colour applies to this widget and not
    // to the labels inside it. With rowName "widget" it reads QWidget#widget.
    row->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#3a3a3a;}").arg(rowName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* iconLabel = new QLabel(row);
    iconLabel->setObjectName(iconName);
    iconLabel->setFixedSize(42, 42);
    iconLabel->setPixmap(QPixmap(icon));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel);
    auto* line = new QFrame(row);
    line->setObjectName(lineName);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // The separator is capped at 30 pixels; in a row 42 high the layout centres it with 6 pixels
    // free above and below.
    line->setMaximumSize(1, 30);
    layout->addWidget(line);
    // The caller creates the edit without a parent; from here on the row owns it.
    edit->setParent(row);
    edit->setFixedHeight(42);
    // A right click no longer opens the edit's own copy and paste menu.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QStringLiteral("QLineEdit{color:white;font:12pt \"宋体\";background-color:#3a3a3a;border:none;}"));
    layout->addWidget(edit);
    return row;
}

} // namespace

// The order matters: the widget pointers are null until BuildForm has run, and the session holds
// the stored values only after LoadLoginSettings.
ZVLogInDlg::ZVLogInDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    LoadLoginSettings();
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    autoLogInCheckBox->setChecked(session->IsAutoLogin());
    keepPasswordCheckBox->setChecked(session->IsRememberPassword());
    m_UserNameLineEdit->setText(session->GetAccount());
    // The password reaches the field only when it is to be remembered; a password the session may
    // still hold otherwise stays out of the form.
    if (session->IsRememberPassword())
        m_PwdLineEdit->setText(session->GetPassword());
    else
        keepPasswordCheckBox->setChecked(false);
    // LoadLoginSettings has already raised the login request in this case, so the form starts
    // locked, just as it is after a click on the login button.
    if (session->IsAutoLogin())
        SetBtnEnabled(false);
    // Typing starts in the first empty field: the account, or the password of a stored account.
    (m_UserNameLineEdit->text().isEmpty() ? m_UserNameLineEdit : m_PwdLineEdit)->setFocus();

    EventManager* bus = EventManager::instance();
    connect(bus, &EventManager::LoginErrorMsg, this, &ZVLogInDlg::slotLoginErrorMsg);
    connect(m_LoginButton, &QPushButton::clicked, this, &ZVLogInDlg::SlotGetUserInfo);
    connect(pushButton, &QPushButton::clicked, this, &ZVLogInDlg::slotsAgree);
    // clicked fires for the user's clicks but not for setChecked, so showing the stored states
    // above does not write them back to the ini.
    connect(keepPasswordCheckBox, &QCheckBox::clicked, this, &ZVLogInDlg::slotCheckRemember);
    connect(autoLogInCheckBox, &QCheckBox::clicked, this, &ZVLogInDlg::slotCheckAutoLogin);
    connect(bus, &EventManager::setLoginDlgEnable, this, &ZVLogInDlg::SetBtnEnabled);
    connect(logInDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
}

// Cuts these links before the members go; the remaining ones, such as setLoginDlgEnable, are
// dropped by QObject's own destructor.
ZVLogInDlg::~ZVLogInDlg()
{
    EventManager* bus = EventManager::instance();
    disconnect(bus, &EventManager::LoginErrorMsg, this, &ZVLogInDlg::slotLoginErrorMsg);
    disconnect(m_LoginButton, &QPushButton::clicked, this, &ZVLogInDlg::SlotGetUserInfo);
    disconnect(pushButton, &QPushButton::clicked, this, &ZVLogInDlg::slotsAgree);
}

QString ZVLogInDlg::ProductDisplayName()
{
    return QStringLiteral("ZVCorvanta");
}

QString ZVLogInDlg::ServicePhone()
{
    return QStringLiteral("400-000-0000");
}

// An empty host gives an empty address, which slotsAgree takes as nothing to open. The scheme is
// part of the template, so the session has to supply a bare host name.
QString ZVLogInDlg::AgreementUrl()
{
    QString host = ZvJavaGlobal::instance()->GetServerHost();
    if (host.isEmpty())
        return QString();
    return QStringLiteral("https://%1/html/user_protocol.htm").arg(host);
}

// Sets all the public widget pointers, so it has to run before anything touches the fields. Object
// names are set along the way because the dialog and row style sheets select by them.
void ZVLogInDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVLogInDlg"));
    setWindowTitle(QStringLiteral("ZVLogInDlg"));
    resize(314, 439);
    // The maximum equals the initial size: the dialog cannot grow beyond 314 by 439.
    setMaximumSize(314, 439);
    setStyleSheet(QStringLiteral("QWidget#ZVLogInDlg{background-color:#636363;border:2px solid #4d4d4d;}"));
    auto* outer = new QVBoxLayout(this);
    // The margin matches the 2-pixel border of the dialog's sheet, so the children do not cover
    // it.
    outer->setContentsMargins(2, 2, 2, 2);
    const ZvDialogParts::TitleStrip t = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("logInDlgChildWidget"), 30, QStringLiteral("label"),
        QStringLiteral("登录") + ProductDisplayName(), QStringLiteral("logInDlgClosePushButton"));
    logInDlgChildWidget = t.strip;
    label = t.title;
    label->setFixedHeight(30);
    logInDlgClosePushButton = t.close;
    label_5 = new QLabel(t.strip);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setFixedSize(20, 20);
    label_5->setPixmap(QPixmap(QStringLiteral(":/ZVCorvanta/Resources/logo.png")));
    label_5->setScaledContents(true);
    // Index 0 puts the logo in front of what the strip already holds, so it stands left of the
    // title.
    t.layout->insertWidget(0, label_5);
    outer->addWidget(t.strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(25, 10, 25, 10);
    body->setSpacing(12);
    label_2 = new QLabel(QStringLiteral("登录您的泽沃云账号"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setStyleSheet(QStringLiteral("color:#cbcbcb;font:bold 18pt \"宋体\";"));
    body->addWidget(label_2);

    m_UserNameLineEdit = new QLineEdit;
    m_UserNameLineEdit->setObjectName(QStringLiteral("m_UserNameLineEdit"));
    m_UserNameLineEdit->setPlaceholderText(QStringLiteral("请输入您的泽沃云账户名"));
    // InputRow takes over the edit, so the member pointer stays valid as long as the row lives.
    body->addWidget(InputRow(this, QStringLiteral("widget"), QStringLiteral("label_3"),
                             QStringLiteral(":/ZVCorvanta/Resources/studio473.png"), QStringLiteral("line"),
                             m_UserNameLineEdit));
    m_PwdLineEdit = new QLineEdit;
    m_PwdLineEdit->setObjectName(QStringLiteral("m_PwdLineEdit"));
    m_PwdLineEdit->setPlaceholderText(QStringLiteral("请输入您的登录密码"));
    m_PwdLineEdit->setEchoMode(QLineEdit::Password);
    body->addWidget(InputRow(this, QStringLiteral("widget_2"), QStringLiteral("label_9"),
                             QStringLiteral(":/ZVCorvanta/Resources/studio476.png"), QStringLiteral("line_5"),
                             m_PwdLineEdit));

    auto* checks = new QHBoxLayout;
    keepPasswordCheckBox = new QCheckBox(QStringLiteral("记住密码"), this);
    keepPasswordCheckBox->setObjectName(QStringLiteral("keepPasswordCheckBox"));
    keepPasswordCheckBox->setFixedSize(104, 32);
    keepPasswordCheckBox->setStyleSheet(QString::fromUtf8(kCheckStyle));
    checks->addWidget(keepPasswordCheckBox);
    checks->addStretch();
    autoLogInCheckBox = new QCheckBox(QStringLiteral("自动登录"), this);
    autoLogInCheckBox->setObjectName(QStringLiteral("autoLogInCheckBox"));
    autoLogInCheckBox->setFixedSize(88, 32);
    autoLogInCheckBox->setStyleSheet(QString::fromUtf8(kCheckStyle));
    checks->addWidget(autoLogInCheckBox);
    body->addLayout(checks);

    m_LoginButton = new QPushButton(QStringLiteral("登录"), this);
    m_LoginButton->setObjectName(QStringLiteral("m_LoginButton"));
    m_LoginButton->setMinimumSize(260, 40);
    // Keeps QDialog from picking this button as its automatic default, so Return in a field does
    // not press it on that ground.
    m_LoginButton->setAutoDefault(false);
    m_LoginButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font:bold 12pt \"宋体\";background-color:#ff6420;border-radius:3px;}"
        "QPushButton:hover{background-color:rgb(221,86,27);}"));
    body->addWidget(m_LoginButton);

    auto* agree = new QHBoxLayout;
    label_4 = new QLabel(QStringLiteral("登录即代表您已阅读并同意"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setStyleSheet(QStringLiteral("color:#cbcbcb;font:9pt \"宋体\";"));
    agree->addWidget(label_4);
    pushButton = new QPushButton(QStringLiteral("《泽沃用户使用协议》"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMaximumWidth(120);
    pushButton->setMinimumHeight(20);
    pushButton->setAutoDefault(false);
    pushButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;color:#ff6420;text-decoration:underline;background:transparent;}"));
    agree->addWidget(pushButton);
    agree->addStretch();
    body->addLayout(agree);

    label_6 = new QLabel(QStringLiteral("温馨提示：\n账号开通需要泽沃官方审核，如需开通账户或找\n密码，请联系泽沃客服：") +
                             ServicePhone() + QStringLiteral("。"),
                         this);
    label_6->setObjectName(QStringLiteral("label_6"));
    // Plain text keeps the line breaks in the hint and shows the phone number as it stands.
    label_6->setTextFormat(Qt::PlainText);
    label_6->setStyleSheet(QStringLiteral("color:#cbcbcb;background-color:#636363;"));
    body->addWidget(label_6);
    outer->addLayout(body);

    // Each call places its second widget right after its first, so the pairs must be linked in
    // this sequence. Without the chain the order would follow creation, where the title strip's
    // close button comes before the fields.
    setTabOrder(m_UserNameLineEdit, m_PwdLineEdit);
    setTabOrder(m_PwdLineEdit, keepPasswordCheckBox);
    setTabOrder(keepPasswordCheckBox, autoLogInCheckBox);
    setTabOrder(autoLogInCheckBox, m_LoginButton);
    setTabOrder(m_LoginButton, pushButton);
    setTabOrder(pushButton, logInDlgClosePushButton);
}

// Copies the "config" group into the session and starts an automatic login when one is stored. The
// constructor reads the values back from the session, not from the ini.
void ZVLogInDlg::LoadLoginSettings()
{
    const QString ini = ZvProjectModel::ConfigIniPath();
    const QString group = QStringLiteral("config");
    // Text that is not an integer converts to 0 and so counts as off: "1" gives true, "0" and
    // "yes" give false.
    const bool autoLogin = ReadIniValue(ini, group, QStringLiteral("autologin")).toInt() != 0;
    const bool remember = ReadIniValue(ini, group, QStringLiteral("remember_password")).toInt() != 0;
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetAppKey(ReadIniValue(ini, group, QStringLiteral("appkey")));
    session->SetAccount(ReadIniValue(ini, group, QStringLiteral("account")));
    session->SetRememberPassword(remember);
    // With remembering off, the stored password is not read and the session's password is left as
    // it was.
    if (remember)
        session->SetPassword(ReadProtectedIniValue(ini, group, QStringLiteral("password")));
    session->SetAutoLogin(autoLogin);
    // The request goes last: the worker may look at it at any moment.
    session->SetLoginRequested(autoLogin);
}

// Checks the fields, locks the form and hands the login to the session. The slot returns without
// waiting for a result, and it writes nothing to the ini.
void ZVLogInDlg::SlotGetUserInfo()
{
    // Only a truly empty field is refused; the text is not trimmed, so a name made of spaces
    // passes. The early return leaves the session and the form's enabled state untouched.
    if (m_UserNameLineEdit->text().isEmpty() || m_PwdLineEdit->text().isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("用户名，密码都不能为空，请输入"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    m_strUserName = m_UserNameLineEdit->text();
    m_strPassword = m_PwdLineEdit->text();
    // Locked before the request is raised, so a second click cannot start another login while this
    // one is pending.
    SetBtnEnabled(false);
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetManualLogin(true);
    session->SetAutoLogin(true);
    session->SetAccount(m_strUserName);
    session->SetPassword(m_strPassword);
    session->SetLoginRequested(true);
}

void ZVLogInDlg::slotsAgree()
{
    const QString url = AgreementUrl();
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

// Blocks in a modal box until the user dismisses it; the answer is not used. The form is not
// unlocked here, since that comes with the setLoginDlgEnable signal.
void ZVLogInDlg::slotLoginErrorMsg(QString text)
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Yes, QDialogButtonBox::Yes);
}

// Switches all the login inputs together, so the form is either fully editable or fully locked.
// The close button and the agreement link are left out and stay usable during a login. The button
// text shows the same state.
void ZVLogInDlg::SetBtnEnabled(bool enabled)
{
    m_UserNameLineEdit->setEnabled(enabled);
    m_PwdLineEdit->setEnabled(enabled);
    keepPasswordCheckBox->setEnabled(enabled);
    autoLogInCheckBox->setEnabled(enabled);
    m_LoginButton->setEnabled(enabled);
    m_LoginButton->setText(enabled ? QStringLiteral("登录") : QStringLiteral("登录中"));
}

// Updates the running session as well as the ini. The stored flag decides whether
// LoadLoginSettings reads the password next time.
void ZVLogInDlg::slotCheckRemember()
{
    const bool on = keepPasswordCheckBox->isChecked();
    ZvJavaGlobal::instance()->SetRememberPassword(on);
    WriteIniValue(ZvProjectModel::ConfigIniPath(), QStringLiteral("config"), QStringLiteral("remember_password"),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Unlike slotCheckRemember, this changes the ini alone; the session's flag stays as it is and the
// choice counts from the next LoadLoginSettings.
void ZVLogInDlg::slotCheckAutoLogin()
{
    WriteIniValue(ZvProjectModel::ConfigIniPath(), QStringLiteral("config"), QStringLiteral("autologin"),
                  autoLogInCheckBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Accepts without calling the base handler, so no reject() is issued from here; close() then hides
// the dialog, which ends a running exec().
void ZVLogInDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
}
