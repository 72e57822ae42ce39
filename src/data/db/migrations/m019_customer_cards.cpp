#include "data/db/migrations/m019_customer_cards.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M019CustomerCards::name() const
{
    return QStringLiteral("customer_cards");
}

QString M019CustomerCards::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m019:customers.card_code+sale_returns.credit_minor"));
}

void M019CustomerCards::up(Connection& db) const
{
    // The barcode of a card the shop had printed elsewhere; empty for a customer who uses the code the till
    // derives from his number.
    addColumnIfMissing(db, QStringLiteral("customers"), QStringLiteral("card_code"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_customers_card_code ON "
                              "customers(card_code) WHERE card_code <> ''"));
    // What a return wrote off the customer's debt for the sale; the rest of its total was paid back.
    addColumnIfMissing(db, QStringLiteral("sale_returns"), QStringLiteral("credit_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK(credit_minor >= 0)"));
}

} // namespace vildo::db
