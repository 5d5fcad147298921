#pragma once
// ZVUserDefineLiveDlg: a live push target typed in by the operator: push name, push address and
// an optional user name and password for the receiving server. The dialog only collects the
// texts; the opener checks that name and address are filled and keeps the push.
//
//   ZVUserDefineLiveDlg dialog(password, user, name, address, this);   // four empty texts: new
//   if (dialog.exec() == QDialog::Accepted) use(dialog.m_strRtmpPushName, dialog.m_strRtmpPushAddr, ...);
//
// Apply copies the fields as typed, except that spaces (U+0020 only) around the address are
// dropped, and accepts without any check. Until Apply the four members hold the constructor's
// texts, so a cancelled dialog leaves them as they were. A given push name cannot be changed
// (its field is disabled). The password field is masked.
//
// Threads: GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class ZVUserDefineLiveDlg : public ZVBaseDlg {
    Q_OBJECT
public:
    ZVUserDefineLiveDlg(QString password, QString user, QString pushName, QString pushAddress,
                        QWidget* parent = nullptr);
    ~ZVUserDefineLiveDlg() override;

    // The address without the spaces (U+0020) before and after it; other white space stays.
    static QString TrimSpaces(const QString& address);

    QString m_strRtmpPwd;
    QString m_strRtmpUser;
    QString m_strRtmpPushName;
    QString m_strRtmpPushAddr;

    QLineEdit* m_LineRtmpPushName = nullptr;
    QLineEdit* m_LineRtmpPushAddr = nullptr;
    QLineEdit* m_LineRtmpUser = nullptr;
    QLineEdit* m_LineRtmpPwd = nullptr;
    QPushButton* m_pbApply = nullptr;
    QPushButton* m_pbCanle = nullptr;
    QPushButton* userDefineLiveDlgClosePushButton = nullptr;

public slots:
    void SlotApply();
    void SlotCancle();

private:
    void BuildForm();
};
