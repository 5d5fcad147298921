#pragma once
// ZVUserDefineLiveDlg: a push target typed in by the operator: user name, password, push name
// and push address. A preset push name cannot be changed; the address is trimmed of blanks.
//
// Threads: GUI thread.
#include <QDialog>

class QLineEdit;

class ZVUserDefineLiveDlg : public QDialog {
    Q_OBJECT
public:
    ZVUserDefineLiveDlg(const QString& password, const QString& user, const QString& name, const QString& address,
                        QWidget* parent = nullptr);

    QString GetUser() const;
    QString GetPassword() const;
    QString GetName() const;
    QString GetAddress() const;

    // Fills the four fields (tests and pasting).
    void SetTexts(const QString& user, const QString& password, const QString& name, const QString& address);

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
};
