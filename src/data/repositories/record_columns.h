/*
 * Holds one column list per record type, each a QString that queries put between SELECT and FROM,
 * as productsByIds, findProducts and the low-stock list do with product. Each list is raw SQL, so
 * every name in it must exist in the table the query reads. The lists with table prefixes only
 * work over the joins written above them.
 */
#pragma once

#include <QString>

// The columns each record's fromMap reads, written once for every query that feeds it: a column the mapper
// starts reading goes here too.
namespace vildo::columns {

// Read over products alone, so no name carries a table prefix. A column added here must exist in
// every query's source that uses product.
inline const QString product = QStringLiteral(
    "id, name, barcode, sku, category, unit, price_minor, cost_minor, stock, min_stock, archived, "
    "wholesale_price_minor, min_price_minor, max_stock, manufacturer, country, storage_place, scale_code, "
    "fractional");

// Unprefixed, so it fits a query whose FROM is sales alone; over a join, the shared names such as
// id would be ambiguous.
inline const QString sale = QStringLiteral(
    "id, total_minor, cost_total_minor, payment_method, change_due_minor, created_at, returned_at, paid_minor, "
    "discount_minor, cash_minor, cashless_minor, employee_id, shift_id, store_id, customer_id, credit_minor");

inline const QString saleLine = QStringLiteral(
    "id, sale_id, product_id, name, qty, returned_qty, price_minor, cost_minor, discount_minor, discount_reason, "
    "amount_minor");

inline const QString employee = QStringLiteral("id, name, role, permissions");

inline const QString store = QStringLiteral("id, organization_id, name, address, archived");

inline const QString warehouse = QStringLiteral("id, name, is_default");

inline const QString customer =
    QStringLiteral("id, name, phone, inn, address, discount_percent, credit_limit_minor, note, card_code");

inline const QString supplier = QStringLiteral(
    "id, name, phone, note, full_name, inn, kpp, ogrn, legal_address, actual_address, bank_name, bank_bik, "
    "bank_account, correspondent_account, contact_person, email, contract_number, contract_date, payment_days, "
    "credit_limit_minor");

inline const QString shift = QStringLiteral(
    "id, employee_id, opened_at, closed_at, opening_cash_minor, counted_cash_minor, expected_cash_minor, "
    "difference_minor, comment, closed_by");

inline const QString expenseCategory = QStringLiteral("id, name");

// Over "documents d LEFT JOIN suppliers s ON s.id = d.supplier_id".
inline const QString stockDocument = QStringLiteral(
    "d.id, d.type, d.note, d.total_minor, d.created_at, d.status, d.number, d.external_number, "
    "d.document_date, COALESCE(s.name, '') AS supplier_name");

// Over "expenses e JOIN expense_categories c ON c.id = e.category_id".
inline const QString expense = QStringLiteral(
    "e.id, c.name AS category_name, e.amount_minor, e.spent_at, e.counterparty, e.document_number, "
    "e.attachment_path, e.note");

inline const QString integrityIssue = QStringLiteral("id, kind, details, detected_at, resolved_at");

} // namespace vildo::columns
