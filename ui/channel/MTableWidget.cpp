#include "ui/channel/MTableWidget.h"

#include "core/EventManager.h"

#include <QDragEnterEvent>
#include <QDropEvent>

MTableWidget::MTableWidget(int channel, QWidget* parent) : QTableWidget(parent), m_nChannel(channel) {}

MTableWidget::~MTableWidget() = default;

void MTableWidget::dragEnterEvent(QDragEnterEvent* event)
{
    m_nDragRow = currentRow();
    m_nDragColumn = currentColumn();
    QTableWidgetItem* current = currentItem();
    m_pDragItem.reset(current ? current->clone() : nullptr);
    QTableWidget::dragEnterEvent(event);
}

void MTableWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A drag that ends outside the list leaves nothing behind.
    m_pDragItem.reset();
    QTableWidget::dragLeaveEvent(event);
}

void MTableWidget::dropEvent(QDropEvent* event)
{
    QTableWidgetItem* target = itemAt(event->pos());
    if (!target || !m_pDragItem) {
        m_pDragItem.reset();
        event->ignore();
        return;
    }
    m_nDropRow = target->row();
    m_nDropColumn = target->column();
    QTableWidgetItem* targetCopy = target->clone();
    setItem(m_nDropRow, m_nDropColumn, m_pDragItem.release());
    setItem(m_nDragRow, m_nDragColumn, targetCopy);
    // Copy, not move: the view that started the drag must not remove the dragged row afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit EventManager::instance()->inputListChange(m_nChannel);
}
