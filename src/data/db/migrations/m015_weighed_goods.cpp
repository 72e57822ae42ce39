#include "data/db/migrations/m015_weighed_goods.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M015WeighedGoods::name() const
{
    return QStringLiteral("weighed_goods");
}

QString M015WeighedGoods::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m015:scale_code+fractional+sale_amount"));
}

void M015WeighedGoods::up(Connection& db) const
{
    // The code a shop scale prints for the product, digits without leading zeros; NULL for goods not weighed.
    addColumnIfMissing(db, QStringLiteral("products"), QStringLiteral("scale_code"), QStringLiteral("TEXT"));
    // Sold in fractions whatever its unit says.
    addColumnIfMissing(db, QStringLiteral("products"), QStringLiteral("fractional"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK(fractional IN (0, 1))"));
    // What the line cost before discounts when a price barcode said so; NULL: price times quantity.
    addColumnIfMissing(db, QStringLiteral("sale_items"), QStringLiteral("amount_minor"),
                       QStringLiteral("INTEGER CHECK(amount_minor IS NULL OR amount_minor >= 0)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_scale_code ON products(scale_code)"));
}

} // namespace vildo::db
