/*
 * Sketches a full frame with a small cell B in its lower right corner by nesting layouts inside
 * the inline label, which itself serves as cell A.
 */
#include "ui/layout/ZVRightDownBAndA.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVRightDownBAndA::ZVRightDownBAndA(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent), m_labelB(MakeCell(QStringLiteral("ZVRightDownBAndA_m_labelB"), "B", {30, 16}))
{
    m_style = 4;
    m_pInlineLabel->setText(QStringLiteral("PGM"));
    auto* cells = new HNsNmLayout(m_pInlineLabel);
    cells->addStretch();
    auto* right = new VNsNmLayout();
    right->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    // This stretch takes the spare height, holding the button at the top and B at the bottom.
    right->addStretch();
    right->addWidget(m_labelB);
    cells->addLayout(right);
    auto* outer = new HNsNmLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(m_pInlineLabel);
    ServeRole(1, m_pInlineLabel, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
}

ZVRightDownBAndA::~ZVRightDownBAndA() = default;
