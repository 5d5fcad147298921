/*
 * Builds a row of numbered buttons over a stack of playlist pages. The constructor makes both in
 * one loop, so button name n, channel n and stack index n - 1 stay matched. A click reaches
 * pushButtonSlot, which reads the number from the sender's object name and changes the page and
 * m_nCurrentChannel together.
 */
#include "ui/channel/ZVDDR2TabChildWidget.h"

#include "ui/channel/ZVDDR2TabPlayControlWidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ZVDDR2TabChildWidget::ZVDDR2TabChildWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVDDR2TabChildWidget"));
    resize(989, 472);
    // A plain QWidget subclass paints no style sheet background without this attribute. The sheet
    // selects by object name so the colour does not spread to the children.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVDDR2TabChildWidget{background-color:rgb(52, 52, 52);}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QVBoxLayout;
    inner->setSpacing(20);
    inner->setContentsMargins(0, 26, 0, 0);
    outer->addLayout(inner);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedHeight(30);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#535353;border:none;}"));
    auto* bar = new QHBoxLayout(widget);
    bar->setContentsMargins(12, 0, 12, 0);
    DDR2TabButtonHorizontalLayout = new QHBoxLayout;
    DDR2TabButtonHorizontalLayout->setObjectName(QStringLiteral("DDR2TabButtonHorizontalLayout"));
    DDR2TabButtonHorizontalLayout->setSpacing(0);
    bar->addLayout(DDR2TabButtonHorizontalLayout);
    bar->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addWidget(widget);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    inner->addWidget(stackedWidget, 1);

    for (int i = 1; i <= 4; ++i) {
        auto* button = new QPushButton(QString::number(i), this);
        // The name is data: pushButtonSlot turns it back into the channel number.
        button->setObjectName(QString::number(i));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFixedHeight(30);
        button->setMinimumWidth(42);
        button->setStyleSheet(QStringLiteral(
            "QPushButton{color:#cbcbcb;font:12pt \"宋体\";background-color:#535353;border:1px solid #434343;}"
            "QPushButton:checked{color:white;background-color:#ff6420;}"));
        DDR2TabButtonHorizontalLayout->addWidget(button);
        m_channelButtons.push_back(button);
        connect(button, &QPushButton::clicked, this, &ZVDDR2TabChildWidget::pushButtonSlot);
        stackedWidget->insertWidget(i - 1, new ZVDDR2TabPlayControlWidget(i, this));
    }
    // setChecked does not emit clicked, so the page and the channel number are set by hand to
    // agree with the first button.
    m_channelButtons.front()->setChecked(true);
    stackedWidget->setCurrentIndex(0);
    m_nCurrentChannel = 1;
}

// Takes a channel from 1 to 4. Outside that range the stack has no such widget and the result is
// null.
ZVDDR2TabPlayControlWidget* ZVDDR2TabChildWidget::Page(int channel) const
{
    return qobject_cast<ZVDDR2TabPlayControlWidget*>(stackedWidget->widget(channel - 1));
}

void ZVDDR2TabChildWidget::pushButtonSlot()
{
    bool ok = false;
    // sender() is null when the slot is called directly; ok then stays false and the page does not
    // change.
    const int n = sender() ? sender()->objectName().toInt(&ok) : 0;
    if (!ok || n < 1 || n > stackedWidget->count())
        return;
    m_nCurrentChannel = n;
    stackedWidget->setCurrentIndex(n - 1);
}
