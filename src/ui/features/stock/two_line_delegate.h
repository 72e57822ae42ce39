#pragma once
// Screens layer: list rows of a title and a muted line under it, with an optional icon at the left.

#include <QStyledItemDelegate>

class QAbstractItemModel;
class QTableView;

namespace vildo {

// The muted second line of a row; the title is the display text, the icon the decoration.
inline constexpr int secondLineRole = Qt::UserRole + 1;

// Draws a cell as its title over its second line, aligned as the model's TextAlignmentRole says.
class TwoLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 56;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list of such rows over the model: no grid, no headers, the last column as wide as its values.
QTableView* twoLineTable(QAbstractItemModel* model, const QString& objectName, QWidget* parent);

} // namespace vildo
