/*
 * Paints the document column of the documents list as two lines: the row's display text in bold
 * body type, and under it the text the model gives for detailRole in the muted label type. Each
 * line is cut with an ellipsis to the cell's width. The item background is still drawn by the
 * style, so selection and hover look as they do elsewhere. sizeHint keeps every row 60 pixels
 * tall, the same height the documents view gives its rows.
 */
#include "ui/features/documents/document_row_delegate.h"

#include "ui/core/app_theme.h"
#include "ui/features/documents/documents_table_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace vildo {

void DocumentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // A copy, so initStyleOption can fill in the index's data without touching the option used for
    // the text below.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Without clearing the text, the style would draw the display text over the background, and it
    // would overlap the two lines painted here.
    background.text.clear();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    QFont titleFont = AppTheme::font(AppTheme::TextStyle::Body);
    titleFont.setBold(true);
    const QFont detailFont = AppTheme::font(AppTheme::TextStyle::Label);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailMetrics(detailFont);
    const QRect area = option.rect.adjusted(4, 0, -8, 0);
    // The two lines with a 2-pixel gap are centred as one block: a 17-pixel title and a 15-pixel
    // detail make 34, so in a 60-pixel row the block starts 13 pixels below the top.
    const int height = titleMetrics.height() + 2 + detailMetrics.height();
    const int top = area.top() + (area.height() - height) / 2;

    // Saved and restored so the fonts and pens set here do not carry over to the cells painted
    // after this one.
    painter->save();
    painter->setFont(titleFont);
    painter->setPen(AppTheme::onSurface());
    painter->drawText(
        QRect(area.left(), top, area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
    painter->setFont(detailFont);
    painter->setPen(AppTheme::muted());
    painter->drawText(
        QRect(area.left(), top + titleMetrics.height() + 2, area.width(), detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(index.data(DocumentsTableModel::detailRole).toString(), Qt::ElideRight,
                                 area.width()));
    painter->restore();
}

QSize DocumentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Fixed at 60 whatever the base hint says, matching the painted block's centring and the
    // view's row height.
    size.setHeight(60);
    return size;
}

} // namespace vildo
