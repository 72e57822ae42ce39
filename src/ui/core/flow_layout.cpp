/*
 * Places items left to right in rows, wrapping when the next one would pass the right edge. One
 * routine, arrange, both measures and places: heightForWidth calls it on a zero-height rect with
 * apply off to learn the height a width needs, and setGeometry calls it with apply on to move each
 * item. sizeHint asks for everything on one row and minimumSize only for the widest item. Items
 * that report empty are skipped throughout.
 */
#include "ui/core/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace vildo {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // The layout owns the items added to it, so each one taken is deleted here; takeAt returns
    // null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // QList::value gives null for an index out of range, which is what a caller walking the items
    // until null relies on.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            height = std::max(height, item->sizeHint().height());
    }
    return QSize(singleRowWidth(), height + margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::singleRowWidth() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        ++shown;
    }
    // Spacing falls only between shown items: three of widths 80, 60 and 40 with spacing 8 take
    // 180 + 16 = 196 plus the side margins, and no shown items give just the margins.
    return width + std::max(0, shown - 1) * spacing() + margins.left() + margins.right();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Wraps only when this is not the row's first item, so an item wider than the area still
        // gets a row to itself instead of wrapping forever; right() + 1 is the area's end because
        // QRect's right edge is inclusive.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    // The height used from the top of rect with the bottom margin added; the top margin is already
    // in y, since the area began below it.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace vildo
