/*
 * Paints a cell as a title over an optional muted second line, and builds the read-only table that
 * uses such cells. paint first lets the style draw the item background, then reserves room for an
 * icon, then centres a one- or two-line text block vertically in the inset area. sizeHint takes
 * its width from the wider of the two texts and always reports the fixed row height, which
 * twoLineTable also sets on the vertical header. twoLineTable hides both headers and sets the
 * column resize modes again on each model reset, so they follow the column count the model reports
 * after that reset.
 */
#include "ui/features/stock/two_line_delegate.h"

#include "ui/core/app_theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace vildo {

void TwoLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);

    painter->save();
    // Text and icon are kept 12 px from the left and right edges and 6 px from the top and bottom
    // of the cell.
    QRect area = item.rect.adjusted(12, 6, -12, -6);
    if (!item.icon.isNull()) {
        const QRect iconRect(area.left(), area.center().y() - 12, 24, 24);
        item.icon.paint(painter, iconRect);
        // With a 24 px icon at left L, iconRect.right() is L+23, so the text starts at L+36.
        area.setLeft(iconRect.right() + 13);
    }
    // Only the horizontal bits of the model's alignment are used, with left as the default; each
    // line is always centred vertically in its own rect.
    const Qt::Alignment horizontal =
        Qt::Alignment::fromInt(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    const Qt::Alignment align = (horizontal ? horizontal : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter;
    const QString second = index.data(secondLineRole).toString();

    QFont titleFont = item.font;
    const QFont lineFont = AppTheme::font(AppTheme::TextStyle::Label);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics lineMetrics(lineFont);
    // The block is the title alone, or the title plus a 2 px gap plus the second line; heights 17
    // and 15 give 34, and half of the leftover height goes above it.
    const int height = titleMetrics.height() + (second.isEmpty() ? 0 : 2 + lineMetrics.height());
    const int top = area.top() + (area.height() - height) / 2;

    painter->setFont(titleFont);
    painter->setPen(item.palette.color(QPalette::Text));
    const QRect titleRect(area.left(), top, area.width(), titleMetrics.height());
    // Both lines are cut with an ellipsis at the area's width instead of wrapping.
    painter->drawText(titleRect, align, titleMetrics.elidedText(item.text, Qt::ElideRight, area.width()));
    if (!second.isEmpty()) {
        painter->setFont(lineFont);
        painter->setPen(AppTheme::muted());
        const QRect lineRect(area.left(), titleRect.bottom() + 3, area.width(), lineMetrics.height());
        painter->drawText(lineRect, align, lineMetrics.elidedText(second, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize TwoLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics titleMetrics(option.font);
    const QFontMetrics lineMetrics(AppTheme::font(AppTheme::TextStyle::Label));
    const int text = std::max(titleMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                              lineMetrics.horizontalAdvance(index.data(secondLineRole).toString()));
    const bool icon = !index.data(Qt::DecorationRole).isNull();
    // Width is the widest text, plus 24 for the two 12 px insets, plus 37 for an icon (24 px wide
    // with a 13 px gap), plus 4 spare. Height is always rowHeight.
    return {text + 24 + (icon ? 37 : 0) + 4, rowHeight};
}

QTableView* twoLineTable(QAbstractItemModel* model, const QString& objectName, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(objectName);
    table->setModel(model);
    table->setItemDelegate(new TwoLineDelegate(table));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setMouseTracking(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(TwoLineDelegate::rowHeight);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(false);
    // The first column takes what is left; the value column is as wide as its widest text.
    QObject::connect(model, &QAbstractItemModel::modelReset, table, [table, model] {
        for (int column = 0; column < model->columnCount(); ++column)
            table->horizontalHeader()->setSectionResizeMode(
                column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    });
    return table;
}

} // namespace vildo
