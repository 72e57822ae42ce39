/*
 * Adds discount columns to sale lines and sales, and splits each sale's payment into cash and
 * cashless amounts. After the columns exist, the update fills the split for rows still at 0 and 0.
 * A cash sale with total_minor 50000 gets cash_minor 50000 and cashless_minor 0; a sale with any
 * other method gets the reverse. Rows that already carry a split are left alone on a rerun.
 */
#include "data/db/migrations/m012_discounts_and_split_payment.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M012DiscountsAndSplitPayment::name() const
{
    return QStringLiteral("discounts_and_split_payment");
}

QString M012DiscountsAndSplitPayment::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m012:sale_items.discount+sales.cash_cashless"));
}

void M012DiscountsAndSplitPayment::up(Connection& db) const
{
    addColumnIfMissing(db, QStringLiteral("sale_items"), QStringLiteral("discount_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, QStringLiteral("sale_items"), QStringLiteral("discount_reason"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("discount_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // Both split columns default to 0, which the update below takes as the sign of a sale not yet
    // split.
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("cash_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("cashless_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));

    // An earlier sale was paid wholly by its one method.
    db.execute(
        QStringLiteral("UPDATE sales SET "
                       "cash_minor = CASE WHEN payment_method = 'cash' THEN total_minor ELSE 0 END, "
                       "cashless_minor = CASE WHEN payment_method = 'cash' THEN 0 ELSE total_minor END "
                       "WHERE cash_minor = 0 AND cashless_minor = 0"));
}

} // namespace vildo::db
