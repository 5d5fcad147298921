#pragma once
// FlowLayout: places its items left to right in the order they were added and starts a new row
// when the next item would pass the right edge; each row is as high as its highest item. An item
// wider than the whole width still gets a row of its own. Hidden widgets take no place.
//
//   FlowLayout(margin, horizontal spacing, vertical spacing): a negative margin keeps the
//   style's margins; a negative spacing takes the style's layout spacing of the parent widget.
//
// The layout owns its items (takeAt hands one back to the caller). GUI thread only.
#include <QLayout>
#include <QList>
#include <QStyle>

class FlowLayout : public QLayout
{
public:
    FlowLayout(int margin, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures when `place` is false); returns the height used.
    int Arrange(const QRect& rect, bool place) const;
    int StyleSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
