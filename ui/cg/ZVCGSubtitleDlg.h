#pragma once
// ZVCGSubtitleDlg: the remote CG link page of the system settings window: the TCP port of the
// remote title server ("CG_PORT") and the password a remote client must give at login ("CG_PWD",
// group "config" of "config.ini"). The page reads both when it is built and writes them on
// Confirm; the password is stored protected, shown only masked and never logged. A new password
// applies from the next login, a new port from the next start of the server.
//
// Storing the page (its Confirm, or a Save of another page while it holds edits; see
// ZvSettingsPage) writes both. Confirm and Cancel close the settings window (the page's
// grandparent); the window opened anew drops unsaved edits.
//
// GUI thread only.
#include "settings/ZvSettingsPage.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVCGSubtitleDlg : public ZvSettingsPage
{
    Q_OBJECT

public:
    explicit ZVCGSubtitleDlg(QWidget* parent = nullptr);
    ~ZVCGSubtitleDlg() override;

    bool HasEditsToStore() const override;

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
    void ShowStored() override;
    void StoreEdits(bool own) override;

private:
    void BuildForm();

    QString m_strIniPath;
    QString m_strPort;
    QString m_strPassword;
};
