#include "dialog/mp4_config/selectcoderdialog.h"

#include "core/ZvProjectModel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

selectcoderdialog::selectcoderdialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("selectcoderdialog"));
    setWindowTitle(QStringLiteral("选择编码器"));
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        m_settings = model->GetEncoderSettings();
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("coderListWidget"));
    for (const ZvEncoderSetting& s : m_settings)
        m_list->addItem(s.showname.isEmpty() ? s.codername : s.showname);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okPushButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelPushButton"));
    connect(ok, &QPushButton::clicked, this, &selectcoderdialog::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void selectcoderdialog::ChooseRow(int row)
{
    m_list->setCurrentRow(row);
}

void selectcoderdialog::Confirm()
{
    const int row = m_list->currentRow();
    m_bChosen = row >= 0 && row < m_settings.size();
    if (m_bChosen) {
        m_chosen = ZvEncoderSetting(m_settings.at(row));
        m_chosen.bEnableA = true;
        m_chosen.bEnableB = true;
    }
    accept();
}
