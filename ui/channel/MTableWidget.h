#pragma once
// MTableWidget: the playlist table of a clip playlist page. Dragging a row onto another exchanges
// the two entries (colours included); nothing is inserted, moved or removed, and the new order is
// announced with inputListChange (the page's channel) on the bus.
//
// GUI thread only.
#include <QTableWidget>

#include <memory>

class MTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    MTableWidget(int channel, QWidget* parent = nullptr);
    ~MTableWidget() override;

    int Channel() const { return m_nChannel; }
    // True between a drag entering the table with a current row and its drop or leaving.
    bool HasDragItem() const { return m_pDragItem != nullptr; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int m_nDragRow = -1;
    int m_nDragColumn = -1;
    int m_nDropRow = -1;
    int m_nDropColumn = -1;
    // Copy of the item that was current when the drag entered.
    std::unique_ptr<QTableWidgetItem> m_pDragItem;
    int m_nChannel;
};
