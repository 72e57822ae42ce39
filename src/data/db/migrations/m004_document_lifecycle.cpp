/*
 * Extends documents with numbering, dates, authorship, posting, cancellation and a parent link as
 * migration 4, marks earlier documents as posted, and adds a counter table and two indexes. The
 * columns are added before the UPDATE because that statement writes posted_at and document_date.
 * status IS NULL is tested on its own because NOT IN yields NULL for a NULL status, which would
 * leave such rows unchanged.
 */
#include "data/db/migrations/m004_document_lifecycle.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M004DocumentLifecycle::name() const
{
    return QStringLiteral("document_lifecycle");
}

QString M004DocumentLifecycle::fingerprint() const
{
    return fingerprintOf(
        QStringLiteral("m004:documents.number+document_date+author+posted+cancelled+parent"));
}

void M004DocumentLifecycle::up(Connection& db) const
{
    const QString documents = QStringLiteral("documents");
    addColumnIfMissing(db, documents, QStringLiteral("number"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, documents, QStringLiteral("external_number"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    addColumnIfMissing(db, documents, QStringLiteral("document_date"), QStringLiteral("TEXT"));
    // author_id and cancelled_by turn NULL when the employee is deleted, so documents outlive the
    // staff who made them.
    addColumnIfMissing(db, documents, QStringLiteral("author_id"),
                       QStringLiteral("INTEGER REFERENCES employees(id) ON DELETE SET NULL"));
    addColumnIfMissing(db, documents, QStringLiteral("posted_at"), QStringLiteral("TEXT"));
    addColumnIfMissing(db, documents, QStringLiteral("cancelled_at"), QStringLiteral("TEXT"));
    addColumnIfMissing(db, documents, QStringLiteral("cancelled_by"),
                       QStringLiteral("INTEGER REFERENCES employees(id) ON DELETE SET NULL"));
    addColumnIfMissing(db, documents, QStringLiteral("cancel_reason"),
                       QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    // With no ON DELETE clause, SQLite's default NO ACTION applies: while foreign keys are
    // enforced, a document that other documents name as parent cannot be deleted.
    addColumnIfMissing(db, documents, QStringLiteral("parent_document_id"),
                       QStringLiteral("INTEGER REFERENCES documents(id)"));

    // Earlier documents took effect the moment they were saved.
    db.execute(QStringLiteral("UPDATE documents SET status = 'posted', "
                              "posted_at = COALESCE(posted_at, created_at), "
                              "document_date = COALESCE(document_date, created_at) "
                              "WHERE status IS NULL OR status NOT IN ('draft', 'cancelled', 'corrected')"));

    // One counter row per prefix and year; the primary key forbids a second counter for the same
    // pair, and last_number starts at 0.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS document_numbers ("
                              "prefix TEXT NOT NULL, "
                              "year INTEGER NOT NULL, "
                              "last_number INTEGER NOT NULL DEFAULT 0, "
                              "PRIMARY KEY (prefix, year))"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documents_status ON documents(status)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_documents_number ON documents(number)"));
}

} // namespace vildo::db
