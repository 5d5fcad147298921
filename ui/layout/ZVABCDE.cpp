/*
 * Builds a thumbnail with four labelled cells in its corners, while the widget itself stands for
 * the full-frame picture E. Stretches between the cells push them outwards, and roles 1 to 5 are
 * then tied to the cells and the widget.
 */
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
    // Made without a parent; addLayout below hands the row and its labels to this widget.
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
    ServeRole(1, m_labelA, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
    ServeRole(3, m_labelC, QStringLiteral("C"));
    ServeRole(4, m_labelD, QStringLiteral("D"));
    ServeRole(5, this, QStringLiteral("E"));
}

ZVABCDE::~ZVABCDE() = default;

void ZVABCDE::showEvent(QShowEvent* event)
{
    // Outside the layout, so it is placed by hand, its left edge 20 px from the right border, and
    // raised above the cells.
    m_pSetupButton->move(width() - 20, 0);
    m_pSetupButton->raise();
    ZVPictureWidget::showEvent(event);
}
