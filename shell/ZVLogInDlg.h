#pragma once
// ZVLogInDlg: the account login dialog of the live-platform service. It performs no network work:
// it loads the stored login settings ("config" group of "config.ini": appkey, account, the
// protected password, remember_password, autologin) into the service session ZvJavaGlobal and, on
// a login click, stores account and password in the session and raises its login request last.
// The session's worker performs the login and answers over the event bus: setLoginDlgEnable
// returns the dialog to idle, LoginErrorMsg shows the service's error, and a successful login
// makes the main window hide this dialog (ending its modal run).
//
// The password is never logged and never written in clear text by the dialog.
//
// GUI thread only. The session's flags are read by the worker thread; the strings are stored
// before the request flag is raised.
#include "shell/ZVBaseDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class ZVLogInDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVLogInDlg(QWidget* parent = nullptr);
    ~ZVLogInDlg() override;

    // The product name after "登录" in the title and the customer-service number in the hint.
    static QString ProductDisplayName();
    static QString ServicePhone();
    // Address of the user-agreement page on the service's host.
    static QString AgreementUrl();

    // The form.
    QWidget* logInDlgChildWidget = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label = nullptr;
    QPushButton* logInDlgClosePushButton = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_UserNameLineEdit = nullptr;
    QLineEdit* m_PwdLineEdit = nullptr;
    QCheckBox* keepPasswordCheckBox = nullptr;
    QCheckBox* autoLogInCheckBox = nullptr;
    QPushButton* m_LoginButton = nullptr;
    QLabel* label_4 = nullptr;
    QPushButton* pushButton = nullptr;
    QLabel* label_6 = nullptr;

public slots:
    void SlotGetUserInfo();
    void slotsAgree();
    void slotLoginErrorMsg(QString text);
    void SetBtnEnabled(bool enabled);
    void slotCheckRemember();
    void slotCheckAutoLogin();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void LoadLoginSettings();

    QString m_strUserName;
    QString m_strPassword;
};
