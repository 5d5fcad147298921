#include "settings/ZVUserDefineLiveDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ZVUserDefineLiveDlg::ZVUserDefineLiveDlg(const QString& password, const QString& user, const QString& name,
                                         const QString& address, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ZVUserDefineLiveDlg"));
    setWindowTitle(QStringLiteral("自定义推流"));
    m_user = new QLineEdit(user, this);
    m_password = new QLineEdit(password, this);
    m_password->setEchoMode(QLineEdit::Password);
    m_name = new QLineEdit(name, this);
    m_name->setEnabled(name.isEmpty());
    m_address = new QLineEdit(address, this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名"), m_user);
    form->addRow(QStringLiteral("密码"), m_password);
    form->addRow(QStringLiteral("推流名称"), m_name);
    form->addRow(QStringLiteral("推流地址"), m_address);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
}

QString ZVUserDefineLiveDlg::GetUser() const { return m_user->text(); }
QString ZVUserDefineLiveDlg::GetPassword() const { return m_password->text(); }
QString ZVUserDefineLiveDlg::GetName() const { return m_name->text(); }
QString ZVUserDefineLiveDlg::GetAddress() const { return m_address->text().trimmed(); }

void ZVUserDefineLiveDlg::SetTexts(const QString& user, const QString& password, const QString& name,
                                   const QString& address)
{
    m_user->setText(user);
    m_password->setText(password);
    if (m_name->isEnabled())
        m_name->setText(name);
    m_address->setText(address);
}
