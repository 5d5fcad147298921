/*
 * Lays A, B and a right-hand column in one row directly on the widget, whose own text serves as D.
 * The column stacks the set-up button above C, and the labels are then registered under their role
 * numbers.
 */
#include "ui/layout/ZVLeftACenterBRightCAndD.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVLeftACenterBRightCAndD::ZVLeftACenterBRightCAndD(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent),
      m_labelA(MakeCell(QStringLiteral("ZVLeftACenterBRightCAndD_m_labelA"), "A", {34, 22})),
      m_labelB(MakeCell(QStringLiteral("ZVLeftACenterBRightCAndD_m_labelB"), "B", {34, 22})),
      m_labelC(MakeCell(QStringLiteral("ZVLeftACenterBRightCAndD_m_labelC"), "C", {34, 22}))
{
    m_style = 6;
    setText(QStringLiteral("D"));
    // The text goes to the top edge so that the row of cells leaves it readable.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* cells = new HNsNmLayout(this);
    cells->addWidget(m_labelA);
    cells->addStretch();
    cells->addWidget(m_labelB);
    // The two equal stretches share the spare width, which keeps B between its neighbours.
    cells->addStretch();
    auto* right = new VNsNmLayout();
    right->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    right->addStretch();
    right->addWidget(m_labelC);
    right->addSpacing(32 - 22);
    cells->addLayout(right);
    ServeRole(1, m_labelA, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
    ServeRole(3, m_labelC, QStringLiteral("C"));
    ServeRole(4, this, QStringLiteral("D"));
}

ZVLeftACenterBRightCAndD::~ZVLeftACenterBRightCAndD() = default;
