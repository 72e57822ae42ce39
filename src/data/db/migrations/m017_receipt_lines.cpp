#include "data/db/migrations/m017_receipt_lines.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M017ReceiptLines::name() const
{
    return QStringLiteral("receipt_lines");
}

QString M017ReceiptLines::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m017:document_items.batch+expires_on+vat+zone"));
}

void M017ReceiptLines::up(Connection& db) const
{
    const QString items = QStringLiteral("document_items");
    addColumnIfMissing(db, items, QStringLiteral("batch_number"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    // A calendar day (yyyy-MM-dd): the last day the goods may be sold, wherever the shop is.
    addColumnIfMissing(db, items, QStringLiteral("expires_on"), QStringLiteral("TEXT"));
    // NULL: without VAT or not stated.
    addColumnIfMissing(db, items, QStringLiteral("vat_rate"),
                       QStringLiteral("INTEGER CHECK(vat_rate IS NULL OR vat_rate BETWEEN 0 AND 100)"));
    addColumnIfMissing(db, items, QStringLiteral("vat_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0 CHECK(vat_minor >= 0)"));
    addColumnIfMissing(db, items, QStringLiteral("zone"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
}

} // namespace vildo::db
