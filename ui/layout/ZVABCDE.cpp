#include "ui/layout/ZVABCDE.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVABCDE::ZVABCDE(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent),
      m_labelA(MakeCell(QStringLiteral("ZVABCDE_m_labelA"), "A", {34, 20})),
      m_labelB(MakeCell(QStringLiteral("ZVABCDE_m_labelB"), "B", {34, 20})),
      m_labelC(MakeCell(QStringLiteral("ZVABCDE_m_labelC"), "C", {34, 20})),
      m_labelD(MakeCell(QStringLiteral("ZVABCDE_m_labelD"), "D", {34, 20}))
{
    m_style = 8;
    setText(QStringLiteral("E"));
    auto* rows = new VNsNmLayout(this);
    rows->setContentsMargins(10, 10, 10, 10);
    auto* top = new HNsNmLayout();
    top->addWidget(m_labelA);
    top->addStretch();
    top->addWidget(m_labelB);
    auto* bottom = new HNsNmLayout();
    bottom->addWidget(m_labelC);
    bottom->addStretch();
    bottom->addWidget(m_labelD);
    rows->addLayout(top);
    rows->addStretch();
    rows->addLayout(bottom);
    m_pSetupButton->setParent(this);
    m_pSetupButton->hide();
}

ZVABCDE::~ZVABCDE() = default;

void ZVABCDE::showEvent(QShowEvent* event)
{
    m_pSetupButton->move(width() - 20, 0);
    m_pSetupButton->raise();
    ZVPictureWidget::showEvent(event);
}

void ZVABCDE::SetPictureText(int role, QString text)
{
    if (role == 1)
        ShowText(m_labelA, QStringLiteral("A"), text);
    else if (role == 2)
        ShowText(m_labelB, QStringLiteral("B"), text);
    else if (role == 3)
        ShowText(m_labelC, QStringLiteral("C"), text);
    else if (role == 4)
        ShowText(m_labelD, QStringLiteral("D"), text);
    else if (role == 5)
        ShowText(this, QStringLiteral("E"), text);
}
