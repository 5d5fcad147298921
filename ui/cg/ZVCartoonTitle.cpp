/*
 * Routes a click on the button, a left press on the rest of the row and SetChecked through the
 * checked state of m_uiHide, whose toggled signal reaches slotShowOrHide, which adds the index and
 * emits signalClicked.
 */
#include "ui/cg/ZVCartoonTitle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

ZVCartoonTitle::ZVCartoonTitle(int cartoonIndex, QWidget* parent)
    : QWidget(parent)
    , m_cartoonIndex(cartoonIndex)
{
    setObjectName(QStringLiteral("ZVCartoonTitle"));
    resize(230, 26);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setStyleSheet(QStringLiteral("QWidget#ZVCartoonTitle{background-color:#535353;color:rgb(183,183,183);"
                                 "border:none;border-bottom:1px solid rgb(20,20,20);}"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_uiHide = new QPushButton(this);
    m_uiHide->setObjectName(QStringLiteral("m_uiHide"));
    m_uiHide->setMinimumSize(26, 26);
    m_uiHide->setCheckable(true);
    m_uiHide->setChecked(false);
    m_uiCartoonName = new QLabel(QStringLiteral("动画%1").arg(cartoonIndex), this);
    m_uiCartoonName->setObjectName(QStringLiteral("m_uiCartoonName"));
    m_uiCartoonName->setFixedWidth(80);
    m_uiCartoonName->setStyleSheet(QStringLiteral("color:rgb(183,183,183);"));
    layout->addWidget(m_uiHide);
    layout->addWidget(m_uiCartoonName);
    layout->addStretch();
    // This fixed height of 30 replaces the 26 given to resize above.
    setFixedHeight(30);
    connect(m_uiHide, &QPushButton::toggled, this, &ZVCartoonTitle::slotShowOrHide);
}

ZVCartoonTitle::~ZVCartoonTitle() = default;

void ZVCartoonTitle::SetChecked(bool checked)
{
    m_uiHide->setChecked(checked);
}

bool ZVCartoonTitle::IsChecked() const
{
    return m_uiHide->isChecked();
}

void ZVCartoonTitle::slotShowOrHide(bool shown)
{
    emit signalClicked(m_cartoonIndex, shown);
}

// A left press on the button is handled by the button itself. This method gets presses on the
// label and the empty part of the row, because a plain QLabel lets them through to its parent.
void ZVCartoonTitle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_uiHide->toggle();
        return;
    }
    QWidget::mousePressEvent(event);
}
