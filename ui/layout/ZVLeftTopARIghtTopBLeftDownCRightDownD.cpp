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
    rows->addLayout(bottom, 1);
    // The set-up button sits inside cell B, at its top right.
    auto* inB = new VNsNmLayout(m_labelB);
    inB->addWidget(m_pSetupButton, 0, Qt::AlignRight);
    inB->addStretch();
}

ZVLeftTopARIghtTopBLeftDownCRightDownD::~ZVLeftTopARIghtTopBLeftDownCRightDownD() = default;

void ZVLeftTopARIghtTopBLeftDownCRightDownD::SetPictureText(int role, QString text)
{
    if (role == 1)
        ShowText(m_labelA, QStringLiteral("A"), text);
    else if (role == 2)
        ShowText(m_labelB, QStringLiteral("B"), text);
    else if (role == 3)
        ShowText(m_labelC, QStringLiteral("C"), text);
    else if (role == 4)
        ShowText(m_labelD, QStringLiteral("D"), text);
}
