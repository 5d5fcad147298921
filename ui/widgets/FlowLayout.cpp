/*
 * Flows items into rows that wrap at the available width. Arrange does the work for both uses:
 * heightForWidth runs it as a measurement and setGeometry runs it to place the items, so the
 * reported height and the real arrangement cannot drift apart. Spacings are looked up on each
 * pass, which lets a style-dependent spacing follow the parent's current style.
 */
#include "ui/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing) : m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // QLayout does not delete the items of a subclass. takeAt(0) returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpacing >= 0 ? m_hSpacing : StyleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : StyleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // Room for the widest and the highest single item, not for a full row; the height needed for
    // wrapped rows comes from heightForWidth.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    // The base class has to record the rectangle, otherwise geometry() would stay out of date.
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int hSpace = horizontalSpacing();
    const int vSpace = verticalSpacing();
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // With width 100, no margins, spacing 10 and three items of 40x20, the first two start at x 0
    // and 50. The third would end at 140, so it moves to y 30 and the result is 50.
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A new row when this item would end past the right edge, unless the row is still empty.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + vSpace;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hSpace;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The top margin is already in y, which started at the inner area, so only the bottom one is
    // added.
    return y + rowHeight - rect.y() + m.bottom();
}

int FlowLayout::StyleSpacing(QStyle::PixelMetric metric) const
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return 0;
    return owner->style()->pixelMetric(metric, nullptr, owner);
}
