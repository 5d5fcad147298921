/*
 * Nests two layouts: the outer one sets the inline label into the widget with a margin of 12
 * pixels, and the inner one places A, B and the set-up button on top of that label. The roles are
 * registered last.
 */
#include "ui/layout/ZVLeftARightBAndC.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVLeftARightBAndC::ZVLeftARightBAndC(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent),
      m_labelA(MakeCell(QStringLiteral("ZVLeftARightBAndC_m_labelA"), "A", {36, 20})),
      m_labelB(MakeCell(QStringLiteral("ZVLeftARightBAndC_m_labelB"), "B", {36, 20}))
{
    m_style = 5;
    m_pInlineLabel->setText(QStringLiteral("PGM"));
    // The full-frame name stays above the two pictures side by side.
    m_pInlineLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label is the layout's parent, so the cells become its children and are drawn over it.
    auto* cells = new HNsNmLayout(m_pInlineLabel);
    cells->addSpacing(10);
    auto* left = new VNsNmLayout();
    left->addStretch();
    left->addWidget(m_labelA);
    left->addSpacing(8);
    cells->addLayout(left);
    cells->addStretch();
    auto* right = new VNsNmLayout();
    right->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    right->addStretch();
    right->addWidget(m_labelB);
    // The same 8 pixels as under A; with a stretch above each cell, this keeps the two level.
    right->addSpacing(8);
    cells->addLayout(right);
    cells->addSpacing(10);
    auto* outer = new HNsNmLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(m_pInlineLabel);
    ServeRole(1, m_labelA, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
    ServeRole(3, m_pInlineLabel, QStringLiteral("C"));
}

ZVLeftARightBAndC::~ZVLeftARightBAndC() = default;
