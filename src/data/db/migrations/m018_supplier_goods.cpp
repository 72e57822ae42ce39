#include "data/db/migrations/m018_supplier_goods.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M018SupplierGoods::name() const
{
    return QStringLiteral("supplier_goods");
}

QString M018SupplierGoods::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m018:supplier_goods(supplier_id,kind,key,product_id)"));
}

void M018SupplierGoods::up(Connection& db) const
{
    // kind 'code': the supplier's code of the goods; 'name': his name for them, case-folded, for suppliers
    // who send no codes. Deleting the product or the supplier forgets the match.
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS supplier_goods ("
        "supplier_id INTEGER NOT NULL REFERENCES suppliers(id) ON DELETE CASCADE, "
        "kind TEXT NOT NULL CHECK(kind IN ('code', 'name')), "
        "key TEXT NOT NULL CHECK(key <> ''), "
        "product_id INTEGER NOT NULL REFERENCES products(id) ON DELETE CASCADE, "
        "supplier_name TEXT NOT NULL DEFAULT '', "
        "updated_at TEXT NOT NULL, "
        "PRIMARY KEY (supplier_id, kind, key))"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_supplier_goods_product ON supplier_goods(product_id)"));
}

} // namespace vildo::db
