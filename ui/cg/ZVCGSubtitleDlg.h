#pragma once
// ZVCGSubtitleDlg: the remote CG link page of the system settings window: the TCP port of the
// remote title server ("CG_PORT") and the password a remote client must give at login ("CG_PWD",
// group "config" of "config.ini"). The page reads both when it is built and writes them on
// Confirm; the password is stored protected, shown only masked and never logged. A new password
// applies from the next login, a new port from the next start of the server.
//
// Confirm and Cancel close the settings window (the page's grandparent); showing the page again
// drops unsaved edits.
//
// GUI thread only.
#include <QString>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVCGSubtitleDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGSubtitleDlg(QWidget* parent = nullptr);
    ~ZVCGSubtitleDlg() override;

    QGroupBox* groupBox = nullptr;
    QLineEdit* m_pLinkPort = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pFollowTPoleCheckBox = nullptr;
    QCheckBox* m_pUnfollowTPoleCheckBox = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pCancel = nullptr;

public slots:
    void slotsSave();
    void slotsCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void CloseHost();

    QString m_strIniPath;
    QString m_strPort;
    QString m_strPassword;
};
