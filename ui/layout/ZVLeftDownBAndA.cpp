/*
 * Places B and the set-up button on the inline label, which itself fills the widget up to a margin
 * of 12 pixels.
 */
#include "ui/layout/ZVLeftDownBAndA.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVLeftDownBAndA::ZVLeftDownBAndA(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent), m_labelB(MakeCell(QStringLiteral("ZVLeftDownBAndA_m_labelB"), "B", {30, 16}))
{
    m_style = 3;
    m_pInlineLabel->setText(QStringLiteral("PGM"));
    auto* cells = new HNsNmLayout(m_pInlineLabel);
    auto* left = new VNsNmLayout();
    // The stretch above B pushes it to the bottom, while the one below the set-up button in the
    // other column holds that at the top.
    left->addStretch();
    left->addWidget(m_labelB);
    cells->addLayout(left);
    cells->addStretch();
    auto* right = new VNsNmLayout();
    right->addWidget(m_pSetupButton);
    right->addStretch();
    cells->addLayout(right);
    auto* outer = new HNsNmLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(m_pInlineLabel);
    ServeRole(1, m_pInlineLabel, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
}

ZVLeftDownBAndA::~ZVLeftDownBAndA() = default;
