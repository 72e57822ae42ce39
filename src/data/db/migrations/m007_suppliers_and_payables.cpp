/*
 * Adds legal, bank, contact and contract fields plus payment terms to suppliers as migration 7, a
 * due_date to documents, and a supplier_payments table with two indexes, then gives earlier
 * supplier receipts a due date. Supplier columns are kept as pairs of name and declaration and
 * added in one loop, one helper call per pair.
 */
#include "data/db/migrations/m007_suppliers_and_payables.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

#include <utility>

namespace vildo::db {

QString M007SuppliersAndPayables::name() const
{
    return QStringLiteral("suppliers_and_payables");
}

QString M007SuppliersAndPayables::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m007:supplier_requisites+supplier_payments+payment_terms"));
}

void M007SuppliersAndPayables::up(Connection& db) const
{
    // One declaration shared by the text requisites, so each defaults to an empty string rather
    // than NULL.
    const QString text = QStringLiteral("TEXT NOT NULL DEFAULT ''");
    // contract_date has no default and stays NULL until set; payment_days and credit_limit_minor
    // start at 0.
    const std::pair<QString, QString> supplierColumns[] = {
        {QStringLiteral("full_name"), text},
        {QStringLiteral("inn"), text},
        {QStringLiteral("kpp"), text},
        {QStringLiteral("ogrn"), text},
        {QStringLiteral("legal_address"), text},
        {QStringLiteral("actual_address"), text},
        {QStringLiteral("bank_name"), text},
        {QStringLiteral("bank_bik"), text},
        {QStringLiteral("bank_account"), text},
        {QStringLiteral("correspondent_account"), text},
        {QStringLiteral("contact_person"), text},
        {QStringLiteral("email"), text},
        {QStringLiteral("contract_number"), text},
        {QStringLiteral("contract_date"), QStringLiteral("TEXT")},
        {QStringLiteral("payment_days"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
        {QStringLiteral("credit_limit_minor"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
    };
    for (const auto& [column, declaration] : supplierColumns)
        addColumnIfMissing(db, QStringLiteral("suppliers"), column, declaration);
    // due_date must exist before the backfill below, which fills it for receipts with a supplier:
    // an unset due_date takes document_date, added by M004DocumentLifecycle, or else created_at. A
    // receipt with no document_date thus gets its created_at.
    addColumnIfMissing(db, QStringLiteral("documents"), QStringLiteral("due_date"), QStringLiteral("TEXT"));

    // amount reads amount_minor / 100.0; amount_minor has no CHECK, so the table accepts any sign,
    // and RESTRICT refuses to delete a supplier with payments.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS supplier_payments ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "supplier_id INTEGER NOT NULL REFERENCES suppliers(id) ON DELETE RESTRICT, "
                              "document_id INTEGER REFERENCES documents(id) ON DELETE SET NULL, "
                              "kind TEXT NOT NULL DEFAULT 'payment', "
                              "amount_minor INTEGER NOT NULL, "
                              "method TEXT NOT NULL DEFAULT 'bank', "
                              "note TEXT NOT NULL DEFAULT '', "
                              "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                              "paid_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_supplier_payments_supplier "
                              "ON supplier_payments(supplier_id, paid_at)"));
    // Serves listing a supplier's documents in creation order.
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_documents_supplier ON documents(supplier_id, created_at)"));

    // Earlier supplier receipts were due on the day they were made.
    db.execute(QStringLiteral("UPDATE documents SET due_date = COALESCE(due_date, document_date, created_at) "
                              "WHERE type = 'receipt' AND supplier_id IS NOT NULL"));
}

} // namespace vildo::db
