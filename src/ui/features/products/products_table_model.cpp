/*
 * Table model for the products list. It holds the full product list, a case-folded search key per
 * product, the rows passing the text filter (as indexes into that list) and a set of checked
 * product ids. Columns are rebuilt from access: a check column only when selection is allowed, a
 * cost column only with cost access. setProducts and setFilter reset the model and recompute the
 * visible rows. Checks are kept by id, so they survive filtering and are dropped only when a
 * product leaves the list.
 */
#include "ui/features/products/products_table_model.h"

#include "core/formatters.h"
#include "core/quantity.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace vildo {

namespace {

bool lowStock(const Product& product)
{
    // Low only when a minimum is set: with minimum 5, stock 5 is low and stock 6 is not; a minimum
    // of 0 never marks a product low.
    return product.minStock() > 0 && product.stock() <= product.minStock();
}

} // namespace

ProductsTableModel::ProductsTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    rebuildColumns();
}

void ProductsTableModel::setAccess(const ProductsAccess& access)
{
    // The reset wraps the access change because the number and meaning of columns change with it,
    // so views must drop every index they hold.
    beginResetModel();
    m_access = access;
    rebuildColumns();
    endResetModel();
}

void ProductsTableModel::rebuildColumns()
{
    m_columns.clear();
    if (m_access.canSelect())
        m_columns << Column::Check;
    m_columns << Column::Name << Column::Category << Column::Code << Column::Price;
    if (m_access.costs)
        m_columns << Column::Cost;
    m_columns << Column::Stock << Column::Menu;
}

void ProductsTableModel::setProducts(const QList<Product>& products)
{
    beginResetModel();
    m_products = products;
    m_keys.clear();
    m_keys.reserve(m_products.size());
    QSet<qint64> present;
    for (const Product& product : m_products) {
        // Name, barcode and SKU are joined with newlines, so a filter without a newline cannot
        // match text made of the end of one field and the start of the next.
        m_keys << (product.name() + QChar(u'\n') + product.barcode() + QChar(u'\n') + product.sku())
                      .toCaseFolded();
        present.insert(product.id());
    }
    // Products gone from the list (archived, deleted) leave the selection.
    m_checked.intersect(present);
    refilter();
    endResetModel();
    emit checksChanged();
}

void ProductsTableModel::setFilter(const QString& text)
{
    // The filter is trimmed and case-folded before comparing, so the same text with other case or
    // surrounding spaces changes nothing and causes no reset.
    const QString folded = text.trimmed().toCaseFolded();
    if (folded == m_filter)
        return;
    beginResetModel();
    m_filter = folded;
    refilter();
    endResetModel();
    // Emitted because checkedProducts returns only checked products in visible rows, and that set
    // changes with the filter.
    emit checksChanged();
}

void ProductsTableModel::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // Compact mode changes only what cells show, not the rows or columns, so a dataChanged over
    // every cell is enough instead of a reset.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ProductsTableModel::refilter()
{
    m_rows.clear();
    m_rows.reserve(m_products.size());
    for (int i = 0; i < m_products.size(); ++i)
        if (m_filter.isEmpty() || m_keys.at(i).contains(m_filter))
            m_rows << i;
}

// Searches the visible rows only; a product that is filtered out or absent gives -1.
int ProductsTableModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_products.at(m_rows.at(row)).id() == id)
            return row;
    return -1;
}

QList<Product> ProductsTableModel::checkedProducts() const
{
    QList<Product> result;
    if (m_checked.isEmpty())
        return result;
    // Only checked products that pass the filter are returned, in row order. Hidden checked ids
    // stay in the set and come back when the filter allows.
    for (const int i : m_rows)
        if (m_checked.contains(m_products.at(i).id()))
            result << m_products.at(i);
    return result;
}

void ProductsTableModel::setChecked(qint64 id, bool checked)
{
    // Nothing is emitted when the state is already as asked.
    if (checked == m_checked.contains(id))
        return;
    if (checked)
        m_checked.insert(id);
    else
        m_checked.remove(id);
    const int row = rowOf(id);
    // The cell is repainted only when the product is visible and the check column exists;
    // checksChanged is emitted in every case.
    if (row >= 0 && hasColumn(Column::Check))
        emit dataChanged(index(row, columnOf(Column::Check)), index(row, columnOf(Column::Check)));
    emit checksChanged();
}

void ProductsTableModel::clearChecks()
{
    if (m_checked.isEmpty())
        return;
    m_checked.clear();
    if (!m_rows.isEmpty() && hasColumn(Column::Check))
        emit dataChanged(index(0, columnOf(Column::Check)), index(rowCount() - 1, columnOf(Column::Check)));
    emit checksChanged();
}

int ProductsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ProductsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString ProductsTableModel::cellText(const Product& product, Column column) const
{
    switch (column) {
    case Column::Check:
        break;
    case Column::Name:
        return product.name();
    case Column::Category:
        return product.category().isEmpty() ? QStringLiteral("—") : product.category();
    case Column::Code:
        return product.barcode().isEmpty() ? QStringLiteral("—") : product.barcode();
    case Column::Price:
        return moneyText(product.priceMoney());
    case Column::Cost:
        return moneyText(product.costMoney());
    case Column::Stock:
        return quantities::text(product.stock(), product.unit());
    case Column::Menu:
        return QStringLiteral("⋮");
    }
    return {};
}

QStringList ProductsTableModel::longestTexts(Column column, int count) const
{
    QStringList longest;
    // Keeps at most count texts of this column over all products, visible or not, ordered longest
    // first. With count 2 and lengths 3, 5, 4: [3], then [5, 3], then 4 goes before 3 giving [5,
    // 4, 3], and the last is dropped, leaving [5, 4]. Equal lengths keep arrival order, since
    // insertion is before the first strictly shorter text.
    for (const Product& product : m_products) {
        const QString text = cellText(product, column);
        if (longest.size() == count && text.size() <= longest.last().size())
            continue;
        const auto at = std::find_if(longest.begin(), longest.end(),
                                     [&](const QString& kept) { return kept.size() < text.size(); });
        longest.insert(at, text);
        if (longest.size() > count)
            longest.removeLast();
    }
    return longest;
}

QVariant ProductsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Product& product = productAt(index.row());
    const Column column = m_columns.at(index.column());
    // The check state is answered for the check column only; its display text is empty.
    if (role == Qt::CheckStateRole && column == Column::Check)
        return m_checked.contains(product.id()) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole) {
        if (column == Column::Check)
            return {};
        // In compact mode the name cell carries two lines: the name, then the category (or "Без
        // категории") and the stock.
        if (column == Column::Name && m_compact)
            return product.name() + QChar(u'\n') +
                   (product.category().isEmpty() ? QStringLiteral("Без категории") : product.category()) +
                   QStringLiteral(" · ") + quantities::text(product.stock(), product.unit());
        return cellText(product, column);
    }
    // Names are always bold; stock is bold and drawn in a separate colour only when low.
    if (role == Qt::FontRole && (column == Column::Name || (column == Column::Stock && lowStock(product)))) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::ForegroundRole && column == Column::Stock && lowStock(product))
        return QColor(0xB2, 0x6A, 0x00);
    if (role == Qt::TextAlignmentRole) {
        if (column == Column::Price || column == Column::Cost || column == Column::Stock)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == Column::Menu)
            return int(Qt::AlignCenter);
    }
    if (role == Qt::ToolTipRole && column == Column::Menu)
        return QStringLiteral("Действия");
    // The product id is returned for every column under UserRole.
    if (role == Qt::UserRole)
        return product.id();
    return {};
}

bool ProductsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check state of the check column can be set. It returns true even when the state was
    // already as given, since setChecked then does nothing.
    if (!index.isValid() || role != Qt::CheckStateRole || m_columns.at(index.column()) != Column::Check)
        return false;
    setChecked(productAt(index.row()).id(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ProductsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const Column column = m_columns.at(section);
    // Figures are right-aligned, and so are their headings.
    if (role == Qt::TextAlignmentRole &&
        (column == Column::Price || column == Column::Cost || column == Column::Stock))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case Column::Name:
        return QStringLiteral("Товар");
    case Column::Category:
        return QStringLiteral("Категория");
    case Column::Code:
        return QStringLiteral("Код / QR");
    case Column::Price:
        return QStringLiteral("Цена");
    case Column::Cost:
        return QStringLiteral("Закупка");
    case Column::Stock:
        return QStringLiteral("Остаток");
    case Column::Check:
    case Column::Menu:
        return QString();
    }
    return {};
}

Qt::ItemFlags ProductsTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled;
    const Column column = m_columns.at(index.column());
    // Only the check column is checkable and only the code column selectable; the other cells are
    // just enabled.
    if (column == Column::Check)
        result |= Qt::ItemIsUserCheckable;
    if (column == Column::Code)
        result |= Qt::ItemIsSelectable;
    return result;
}

} // namespace vildo
