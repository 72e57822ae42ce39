#pragma once
// Screens layer: the products page's table.

#include "domain/models/models.h"
#include "ui/view_models/inventory_view_model.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>

namespace vildo {

// The shown list of products, filtered in memory: the page hands it the whole loaded list once and
// every typed letter only walks prepared lower-case keys, so a large catalogue filters without a query.
// Without "view_costs" there is no purchase price column at all.
class ProductsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class Column
    {
        Check,
        Name,
        Category,
        Code,
        Price,
        Cost,
        Stock,
        Menu,
    };

    explicit ProductsTableModel(QObject* parent = nullptr);

    void setAccess(const ProductsAccess& access);
    void setProducts(const QList<Product>& products);
    void setFilter(const QString& text);
    // On a narrow page each row reads as a card: the name over "{category} · {stock} {unit}".
    void setCompact(bool compact);
    bool compact() const { return m_compact; }

    int columnOf(Column column) const { return static_cast<int>(m_columns.indexOf(column)); }
    Column columnAt(int section) const { return m_columns.at(section); }
    bool hasColumn(Column column) const { return m_columns.contains(column); }
    const Product& productAt(int row) const { return m_products.at(m_rows.at(row)); }
    // Row of the product among the shown ones; -1 when it is not shown.
    int rowOf(qint64 id) const;

    // The longest texts of a column over every product handed in, filter or not, longest first: what its
    // width must hold, measured without drawing a large catalogue.
    QStringList longestTexts(Column column, int count = 3) const;

    // Ticked products among the shown ones, in their order.
    QList<Product> checkedProducts() const;
    void setChecked(qint64 id, bool checked);
    void clearChecks();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void checksChanged();

private:
    QString cellText(const Product& product, Column column) const;
    void rebuildColumns();
    void refilter();

    ProductsAccess m_access;
    QList<Column> m_columns;
    QList<Product> m_products;
    QStringList m_keys; // folded name, barcode and SKU of each product
    QString m_filter;
    QList<int> m_rows; // indices into m_products, shown in this order
    QSet<qint64> m_checked;
    bool m_compact = false;
};

} // namespace vildo
