#pragma once
// Screens layer: the two lines of a document in the documents list.

#include <QStyledItemDelegate>

namespace vildo {

// The title in bold over the muted detail line; both cut with an ellipsis when the column is narrow.
class DocumentRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vildo
