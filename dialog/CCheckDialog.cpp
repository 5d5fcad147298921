/*
 * Asks a yes-or-no question and keeps the answer in m_bSure. Both buttons end the modal run
 * through close(), which QDialog turns into a rejection, so the result of exec() is the same for
 * either answer and the opener has to read IsSure().
 */
#include "dialog/CCheckDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CCheckDialog::CCheckDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CCheckDialog"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* outer = new QVBoxLayout(this);
    auto* texts = new QVBoxLayout;
    label = new QLabel(QStringLiteral("是否覆盖已经存在的xml文件"), this);
    label->setObjectName(QStringLiteral("label"));
    label_2 = new QLabel(QStringLiteral("单击确认覆盖，则覆盖以前的文件"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_3 = new QLabel(QStringLiteral("单击取消覆盖，请重新命名xml文件"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    for (QLabel* l : {label, label_2, label_3})
        texts->addWidget(l);
    outer->addLayout(texts);

    auto* buttons = new QHBoxLayout;
    m_pSureButton = new QPushButton(QStringLiteral("确认覆盖"), this);
    m_pSureButton->setObjectName(QStringLiteral("m_pSureButton"));
    m_pCancleButton = new QPushButton(QStringLiteral("取消覆盖"), this);
    m_pCancleButton->setObjectName(QStringLiteral("m_pCancleButton"));
    buttons->addWidget(m_pSureButton);
    buttons->addWidget(m_pCancleButton);
    outer->addLayout(buttons);

    connect(m_pSureButton, &QPushButton::clicked, this, &CCheckDialog::OnSure);
    connect(m_pCancleButton, &QPushButton::clicked, this, &CCheckDialog::OnCancle);
}

void CCheckDialog::OnSure()
{
    // Set before close(), since the opener reads it once the modal run ends. The flag starts false
    // in a new dialog and showing does not reset it, so use a new instance per question.
    m_bSure = true;
    close();
}

void CCheckDialog::OnCancle()
{
    m_bSure = false;
    close();
}
