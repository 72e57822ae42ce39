/*
 * Adds the columns warehouse documents need: a target warehouse for moving goods, a link to the
 * document a document was made from, and received quantities on lines. Also adds an index for
 * finding the documents made from a given one.
 */
#include "data/db/migrations/m014_warehouse_documents.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M014WarehouseDocuments::name() const
{
    return QStringLiteral("warehouse_documents");
}

QString M014WarehouseDocuments::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m014:transfer+order+internal_use+links"));
}

void M014WarehouseDocuments::up(Connection& db) const
{
    // Both links are nullable and become NULL when the warehouse or the source document is
    // deleted, so the document itself stays.
    addColumnIfMissing(db, QStringLiteral("documents"), QStringLiteral("target_warehouse_id"),
                       QStringLiteral("INTEGER REFERENCES warehouses(id) ON DELETE SET NULL"));
    addColumnIfMissing(db, QStringLiteral("documents"), QStringLiteral("source_document_id"),
                       QStringLiteral("INTEGER REFERENCES documents(id) ON DELETE SET NULL"));
    // Existing lines start with received_qty 0.
    addColumnIfMissing(db, QStringLiteral("document_items"), QStringLiteral("received_qty"),
                       QStringLiteral("REAL NOT NULL DEFAULT 0"));
    db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documents_source ON documents(source_document_id)"));
}

} // namespace vildo::db
