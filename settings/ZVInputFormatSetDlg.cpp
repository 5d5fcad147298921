#include "settings/ZVInputFormatSetDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

ZVInputFormatSetDlg::ZVInputFormatSetDlg(const ZvInputSourceInfo& info, QWidget* parent)
    : QDialog(parent), m_stSourceInfo(info)
{
    setObjectName(QStringLiteral("ZVInputFormatSetDlg"));
    setWindowTitle(QStringLiteral("输入源配置"));
    auto* form = new QFormLayout(this);
    m_pDeinterlace = new QCheckBox(QStringLiteral("去隔行"), this);
    m_pDeinterlace->setObjectName(QStringLiteral("deinterlaceCheckBox"));
    m_pDeinterlace->setChecked(info.m_bDeinterlace);
    form->addRow(m_pDeinterlace);
    m_pWidth = new QSpinBox(this);
    m_pHeight = new QSpinBox(this);
    for (QSpinBox* box : {m_pWidth, m_pHeight}) {
        box->setRange(0, 8192);
        box->setSpecialValueText(QStringLiteral("自动"));
    }
    m_pWidth->setValue(info.m_iWidth);
    m_pHeight->setValue(info.m_iHeight);
    if (info.m_iSourceType == ZV_SOURCE_DEVICE) {
        form->addRow(QStringLiteral("宽"), m_pWidth);
        form->addRow(QStringLiteral("高"), m_pHeight);
    } else {
        m_pWidth->hide();
        m_pHeight->hide();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        SlotApply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ZVInputFormatSetDlg::SlotApply()
{
    bool changed = m_pDeinterlace->isChecked() != m_stSourceInfo.m_bDeinterlace;
    m_stSourceInfo.m_bDeinterlace = m_pDeinterlace->isChecked();
    if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_DEVICE
        && (m_pWidth->value() != m_stSourceInfo.m_iWidth || m_pHeight->value() != m_stSourceInfo.m_iHeight)) {
        m_stSourceInfo.m_iWidth = m_pWidth->value();
        m_stSourceInfo.m_iHeight = m_pHeight->value();
        changed = true;
    }
    if (changed)
        m_bApplied = true;
}
