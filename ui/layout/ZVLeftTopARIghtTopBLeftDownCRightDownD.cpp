/*
 * Splits the widget into two rows of two cells and lays the set-up button over cell B. The four
 * cells cover the area between them, so the inline label is not used here and each role belongs to
 * a cell.
 */
#include "ui/layout/ZVLeftTopARIghtTopBLeftDownCRightDownD.h"

#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

ZVLeftTopARIghtTopBLeftDownCRightDownD::ZVLeftTopARIghtTopBLeftDownCRightDownD(int setupAllowed, QWidget* parent)
    : ZVPictureWidget(setupAllowed, parent),
      m_labelA(MakeCell(QStringLiteral("ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelA"), "A")),
      m_labelB(MakeCell(QStringLiteral("ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelB"), "B")),
      m_labelC(MakeCell(QStringLiteral("ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelC"), "C")),
      m_labelD(MakeCell(QStringLiteral("ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelD"), "D"))
{
    m_style = 7;
    // With an ignored size policy the cells' text does not affect the layout, so a long name
    // cannot widen its quadrant at a neighbour's cost. The casts give the braced list one common
    // element type.
    for (QLabel* cell : {static_cast<QLabel*>(m_labelA), static_cast<QLabel*>(m_labelB),
                         static_cast<QLabel*>(m_labelC), static_cast<QLabel*>(m_labelD)})
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* rows = new VNsNmLayout(this);
    auto* top = new HNsNmLayout();
    top->addWidget(m_labelA);
    top->addWidget(m_labelB);
    auto* bottom = new HNsNmLayout();
    bottom->addWidget(m_labelC);
    bottom->addWidget(m_labelD);
    rows->addLayout(top, 1);
    // Equal stretch factors give both rows the same height.
    rows->addLayout(bottom, 1);
    // The set-up button sits inside cell B, at its top right.
    auto* inB = new VNsNmLayout(m_labelB);
    inB->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    // Takes up the height below the button, which holds it at the top.
    inB->addStretch();
    ServeRole(1, m_labelA, QStringLiteral("A"));
    ServeRole(2, m_labelB, QStringLiteral("B"));
    ServeRole(3, m_labelC, QStringLiteral("C"));
    ServeRole(4, m_labelD, QStringLiteral("D"));
}

ZVLeftTopARIghtTopBLeftDownCRightDownD::~ZVLeftTopARIghtTopBLeftDownCRightDownD() = default;
