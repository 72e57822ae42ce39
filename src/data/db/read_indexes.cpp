#include "data/db/read_indexes.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

void ensureReadIndexes(Connection& db)
{
    // A period's sale lines come from this index alone, without a visit to each line's row.
    if (tableColumns(db, QStringLiteral("sale_items"))
            .contains({QStringLiteral("returned_qty"), QStringLiteral("discount_minor")})) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sale_items_period ON sale_items(sale_id, product_id, qty, "
            "returned_qty, price_minor, discount_minor, cost_minor, name)"));
    }
    // The last sale of a product: its sale ids without a visit to each line's row.
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_sale_items_product_sale ON sale_items(product_id, sale_id)"));
    // A period's sales (totals, payment, employee, return mark) come from this index alone too: the reports,
    // the income register and the exports read nothing else of a sale.
    if (tableColumns(db, QStringLiteral("sales"))
            .contains({QStringLiteral("employee_id"), QStringLiteral("cost_total_minor"),
                       QStringLiteral("payment_method"), QStringLiteral("returned_at")})) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_sales_period ON sales(created_at, employee_id, total_minor, "
            "cost_total_minor, payment_method, returned_at)"));
    }
    // The stock value sums the open batches only.
    if (tableColumns(db, QStringLiteral("stock_batches")).contains(QStringLiteral("qty_left"))) {
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_open_value ON "
                                  "stock_batches(qty_left, cost_minor) WHERE qty_left > 0"));
    }
    // Active products, and those with a minimum stock, without reading the whole catalogue.
    if (tableColumns(db, QStringLiteral("products")).contains({QStringLiteral("archived"),
                                                              QStringLiteral("min_stock")})) {
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_products_active ON products(archived, min_stock)"));
    }
}

} // namespace vildo::db
