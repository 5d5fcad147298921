#include "settings/ZVNetFlowInputDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

ZVNetFlowInputDlg::ZVNetFlowInputDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZVNetFlowInputDlg"));
    setWindowTitle(QStringLiteral("网络流输入"));
    auto* form = new QFormLayout(this);
    m_pUrl = new QLineEdit(this);
    m_pUrl->setObjectName(QStringLiteral("urlLineEdit"));
    m_pType = new QComboBox(this);
    m_pType->setObjectName(QStringLiteral("streamTypeComboBox"));
    m_pType->addItems({QStringLiteral("质量优先"), QStringLiteral("速度优先")});
    m_pBuffer = new QSpinBox(this);
    m_pBuffer->setObjectName(QStringLiteral("bufferSpinBox"));
    m_pBuffer->setRange(kMinBufferMs, 60000);
    m_pBuffer->setSingleStep(100);
    m_pBuffer->setSuffix(QStringLiteral(" ms"));
    SetStreamType(1);
    SetBufferTime(1500);
    form->addRow(QStringLiteral("地址"), m_pUrl);
    form->addRow(QStringLiteral("类型"), m_pType);
    form->addRow(QStringLiteral("缓冲"), m_pBuffer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ZVNetFlowInputDlg::SetUrl(const QString& url)
{
    m_pUrl->setText(url);
}

void ZVNetFlowInputDlg::SetStreamType(int type)
{
    m_pType->setCurrentIndex(type == 1 ? 1 : 0);
}

void ZVNetFlowInputDlg::SetBufferTime(int ms)
{
    m_pBuffer->setValue(std::max(ms, kMinBufferMs));
}

QString ZVNetFlowInputDlg::GetUrl() const
{
    return m_pUrl->text().trimmed();
}

int ZVNetFlowInputDlg::GetStreamType() const
{
    return m_pType->currentIndex();
}

int ZVNetFlowInputDlg::GetBufferTime() const
{
    return m_pBuffer->value();
}
