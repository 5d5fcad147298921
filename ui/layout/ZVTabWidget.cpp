/*
 * Switches stacked pages with a row of checkable buttons. The button at position i in the row
 * belongs to page i in the stack, so addTab appends to both together. Clicks and setCurrentIndex
 * both end in Select, which treats the last item of the row as the stretch: add the tabs first,
 * then call addStretch once.
 */
#include "ui/layout/ZVTabWidget.h"

#include "ui/layout/ZvStyleType.h"
#include "ui/widgets/ZVButton.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

ZVTabWidget::ZVTabWidget(QWidget* parent)
    : QFrame(parent), m_pButtonsFrame(new QFrame(this)), m_pButtons(new QHBoxLayout(m_pButtonsFrame)),
      m_pStack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("ZVTabWidget"));
    m_pButtonsFrame->setObjectName(QStringLiteral("ZVTabWidget_buttonsFrame"));
    m_pButtons->setSpacing(0);
    m_pButtons->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pButtonsFrame);
    layout->addWidget(m_pStack);
}

ZVTabWidget::~ZVTabWidget() = default;

ZVButton* ZVTabWidget::addTab(const QString& text, QWidget* page)
{
    auto* button = new ZVButton(QStringLiteral("ZVTabWidget_button"), m_pButtonsFrame);
    button->setText(text);
    button->setCheckable(true);
    connect(button, &ZVButton::clicked, this, &ZVTabWidget::showWidget);
    // With three tabs the types end as first, center, last: adding the third finds two buttons and
    // turns the second from last to center.
    const int before = m_pButtons->count();
    button->setProperty("type", before == 0 ? QStringLiteral("ZVTabWidget_button_first")
                                            : QStringLiteral("ZVTabWidget_button_last"));
    // The button that was last moves into the middle.
    if (before >= 2)
        ZvStyleType::Set(m_pButtons->itemAt(before - 1)->widget(), QStringLiteral("ZVTabWidget_button_center"));
    m_pButtons->addWidget(button);
    m_pStack->addWidget(page);
    return button;
}

void ZVTabWidget::addStretch()
{
    m_pButtons->addStretch();
}

void ZVTabWidget::setButtonsFrameType(const QString& suffix)
{
    ZvStyleType::Set(m_pButtonsFrame, QStringLiteral("%1_%2").arg(m_pButtonsFrame->objectName(), suffix));
}

void ZVTabWidget::setCurrentIndex(int index)
{
    Select(index, nullptr);
}

void ZVTabWidget::showWidget()
{
    // -1 matches no position, so only the clicked button counts.
    Select(-1, sender());
}

void ZVTabWidget::Select(int index, QObject* clicked)
{
    const int items = m_pButtons->count();
    if (items < 2)
        return;
    // Stops before the trailing stretch: three tabs and a stretch make four items, and i runs from
    // 0 to 2.
    for (int i = 0; i <= items - 2; ++i) {
        auto* button = qobject_cast<ZVButton*>(m_pButtons->itemAt(i)->widget());
        if (!button)
            continue;
        // A click on the current tab has already toggled its button off, so it must be checked
        // again below.
        button->setChecked(false);
        if (i == index || (clicked && button == clicked)) {
            button->setChecked(true);
            // The page changes before the signal goes out, so listeners see the new one.
            m_pStack->setCurrentIndex(i);
            emit currentIndex(i);
        }
    }
}

QWidget* ZVTabWidget::currentWidget() const
{
    return m_pStack->count() > 0 ? m_pStack->currentWidget() : nullptr;
}

int ZVTabWidget::currentPageIndex() const
{
    return m_pStack->currentIndex();
}

int ZVTabWidget::count() const
{
    return m_pStack->count();
}

ZVButton* ZVTabWidget::button(int index) const
{
    // Bounded by the number of pages, not of row items, so the trailing stretch is not reached.
    if (index < 0 || index >= m_pStack->count())
        return nullptr;
    return qobject_cast<ZVButton*>(m_pButtons->itemAt(index)->widget());
}
