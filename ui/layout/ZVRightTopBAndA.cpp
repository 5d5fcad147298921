/*
 * Sketches a full frame with a small cell B in its upper right corner by nesting layouts inside
 * the inline label, which itself serves as cell A.
 */
#include "ui/layout/ZVRightTopBAndA.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVRightTopBAndA::ZVRightTopBAndA(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent), m_labelB(MakeCell(QStringLiteral("ZVRightTopBAndA_m_labelB"), "B", {44, 20}))
{
    m_style = 2;
    m_pInlineLabel->setText(QStringLiteral("PGM"));
    auto* cells = new VNsNmLayout(m_pInlineLabel);
    auto* top = new HNsNmLayout();
    // The stretch before B pushes it to the right, and the one under the row pushes the row up.
    top->addStretch();
    top->addWidget(m_labelB);
    cells->addLayout(top);
    cells->addStretch();
    // The set-up button sits inside cell B, at its top right.
    auto* inB = new VNsNmLayout(m_labelB);
    inB->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    inB->addStretch();
    auto* outer = new HNsNmLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(m_pInlineLabel);
    ServeRole(1, m_pInlineLabel, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
}

ZVRightTopBAndA::~ZVRightTopBAndA() = default;
