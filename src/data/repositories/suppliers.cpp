// Suppliers with their requisites and terms, money paid to or received from them, and what the shop owes.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/text_cleaning.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace vildo {

namespace {

// One message serves every lookup that finds no supplier: the update in saveSupplier,
// supplierAccount, supplierStatement and paySupplier all throw it.
const QString supplierNotFound = QStringLiteral("Поставщик не найден");

// The columns saveSupplier writes, in the order of its values.
const QStringList supplierColumns = {
    QStringLiteral("name"),
    QStringLiteral("phone"),
    QStringLiteral("note"),
    QStringLiteral("full_name"),
    QStringLiteral("inn"),
    QStringLiteral("kpp"),
    QStringLiteral("ogrn"),
    QStringLiteral("legal_address"),
    QStringLiteral("actual_address"),
    QStringLiteral("bank_name"),
    QStringLiteral("bank_bik"),
    QStringLiteral("bank_account"),
    QStringLiteral("correspondent_account"),
    QStringLiteral("contact_person"),
    QStringLiteral("email"),
    QStringLiteral("contract_number"),
    QStringLiteral("contract_date"),
    QStringLiteral("payment_days"),
    QStringLiteral("credit_limit_minor"),
};

// Received, returned and overdue receipts per supplier, from one pass over the documents. ?1 is now.
const QString documentTotalsSql = QStringLiteral(
    "SELECT supplier_id, "
    "COALESCE(SUM(CASE WHEN type = 'receipt' THEN total_minor END), 0) AS received_minor, "
    "COALESCE(SUM(CASE WHEN type = 'supplier_return' THEN total_minor END), 0) AS returned_minor, "
    "COALESCE(SUM(CASE WHEN type = 'receipt' AND due_date IS NOT NULL AND due_date < ?1 THEN total_minor "
    "END), 0) "
    "AS overdue_receipts_minor, "
    "MIN(CASE WHEN type = 'receipt' AND due_date IS NOT NULL AND due_date < ?1 THEN due_date END) AS "
    "oldest_due "
    "FROM documents WHERE supplier_id IS NOT NULL AND status = 'posted' "
    "AND type IN ('receipt', 'supplier_return')");
// Payments are summed per supplier and per kind, so accountOf can pass each kind's sum to
// addPayments on its own. The query has no WHERE, so read can add one for a single supplier before
// the GROUP BY.
const QString paymentTotalsSql = QStringLiteral(
    "SELECT supplier_id, kind, COALESCE(SUM(amount_minor), 0) AS total_minor FROM supplier_payments");

// The rows behind the accounts of one supplier or of all: one grouped query per source table, so the cost
// does not grow with the number of suppliers.
struct AccountSources
{
    // Keyed by supplier id: one row of document totals for each supplier that has posted receipts
    // or supplier returns. A supplier with neither has no entry.
    QHash<qint64, QVariantMap> documents;
    // Keyed by supplier id: one row for each payment kind the supplier has payments of.
    QHash<qint64, QList<QVariantMap>> payments;

    // The now stamp binds to ?1 and is compared with due dates. With a supplier id, the document
    // query binds that id explicitly as ?2 because ?1 is already taken. The payment query has no
    // other parameter, so its bare ? is the only one.
    static AccountSources read(db::Connection& db, const QString& now, std::optional<qint64> supplierId)
    {
        AccountSources sources;
        QVariantList documentParams{now};
        QString documentSql = documentTotalsSql;
        QString paymentSql = paymentTotalsSql;
        QVariantList paymentParams;
        // The document SQL already ends in a WHERE clause, so the filter joins it with AND. The
        // payment SQL has none, so its filter opens with WHERE.
        if (supplierId) {
            documentSql += QStringLiteral(" AND supplier_id = ?2");
            documentParams << *supplierId;
            paymentSql += QStringLiteral(" WHERE supplier_id = ?");
            paymentParams << *supplierId;
        }
        // GROUP BY is appended only after any filter, since SQL needs the WHERE first.
        documentSql += QStringLiteral(" GROUP BY supplier_id");
        paymentSql += QStringLiteral(" GROUP BY supplier_id, kind");
        // Each supplier id appears once here because the query groups by supplier_id alone.
        for (const QVariantMap& row : db.select(documentSql, documentParams))
            sources.documents.insert(models::readId(row, QStringLiteral("supplier_id")), row);
        for (const QVariantMap& row : db.select(paymentSql, paymentParams))
            sources.payments[models::readId(row, QStringLiteral("supplier_id"))].append(row);
        return sources;
    }

    // Builds the account from the rows already read, with no query of its own. For a supplier
    // missing from documents, QHash::value gives an empty map, and missing from payments, an empty
    // list.
    SupplierAccount accountOf(const Supplier& supplier) const
    {
        const QVariantMap totals = documents.value(supplier.id());
        SupplierAccount account{.supplierId = supplier.id(),
                                .name = supplier.name(),
                                .received = models::readMoney(totals, QStringLiteral("received")),
                                .returned = models::readMoney(totals, QStringLiteral("returned")),
                                .creditLimit = supplier.requisites().creditLimitMoney(),
                                .oldestDue = models::readDateTime(totals, QStringLiteral("oldest_due"))};
        // Each payment row carries one kind and its summed amount, and is added under that kind.
        for (const QVariantMap& row : payments.value(supplier.id()))
            account.addPayments(supplierPaymentKindFromCode(models::readText(row, QStringLiteral("kind"))),
                                models::readMoney(row, QStringLiteral("total")));
        account.setOverdueReceipts(models::readMoney(totals, QStringLiteral("overdue_receipts")));
        return account;
    }
};

} // namespace

// ----------------------------------------------------------------------------------------- The suppliers

QList<Supplier> VildoRepository::listSuppliers()
{
    // Archived suppliers are left out. Ordering by the casefolded name and then the id gives
    // suppliers with equal names a fixed order.
    return db::selectRecords<Supplier>(
        _db(), QStringLiteral("SELECT ") + columns::supplier +
                   QStringLiteral(" FROM suppliers WHERE archived = 0 ORDER BY name COLLATE CASEFOLD, id"));
}

// An absent id returns nullopt without a query. Unlike listSuppliers, this also finds archived
// suppliers.
std::optional<Supplier> VildoRepository::supplierById(std::optional<qint64> id)
{
    if (!id)
        return std::nullopt;
    return db::selectRecord<Supplier>(
        _db(), QStringLiteral("SELECT ") + columns::supplier + QStringLiteral(" FROM suppliers WHERE id = ?"),
        {*id});
}

// Validates every input before the transaction, writes inside it, then reads the row back, so the
// caller gets the stored, cleaned values.
Supplier VildoRepository::saveSupplier(std::optional<qint64> id, const QString& name, const QString& note,
                                       const QString& phone, const SupplierRequisites& requisites)
{
    _requirePermission(Permission::manageSuppliers);
    // The name and the full name go through cleanName, while the other texts are only trimmed.
    const QString trimmedName = cleanName(name);
    if (trimmedName.isEmpty())
        throw UserError(QStringLiteral("Введите поставщика"));
    // An empty INN is allowed. Only a non-empty one is checked against the pattern.
    const QString inn = requisites.inn().trimmed();
    // ASCII digits only: \d would let other scripts' digits through.
    static const QRegularExpression innPattern(QStringLiteral("^[0-9]{10}$|^[0-9]{12}$"));
    if (!inn.isEmpty() && !innPattern.match(inn).hasMatch())
        throw UserError(QStringLiteral("ИНН содержит 10 цифр у организации или 12 у предпринимателя"));
    if (requisites.creditLimitMoney() < Money::zero())
        throw UserError(QStringLiteral("Лимит задолженности не может быть отрицательным"));
    if (requisites.paymentDays() < 0)
        throw UserError(QStringLiteral("Срок оплаты не может быть отрицательным"));

    const auto& r = requisites;
    // The values must follow supplierColumns position for position, because both the INSERT and
    // the UPDATE pair them by index. A column added to one list must be added to the other at the
    // same place. A missing contract date is stored as NULL.
    const QVariantList values = {
        trimmedName,
        phone.trimmed(),
        note.trimmed(),
        cleanName(r.fullName()),
        inn,
        r.kpp().trimmed(),
        r.ogrn().trimmed(),
        r.legalAddress().trimmed(),
        r.actualAddress().trimmed(),
        r.bankName().trimmed(),
        r.bankBik().trimmed(),
        r.bankAccount().trimmed(),
        r.correspondentAccount().trimmed(),
        r.contactPerson().trimmed(),
        r.email().trimmed(),
        r.contractNumber().trimmed(),
        r.contractDate() ? QVariant(Period::formatForSql(*r.contractDate())) : QVariant(),
        r.paymentDays(),
        r.creditLimitMoney().minor(),
    };
    // The transaction returns the id, so the read-back below runs after it has finished.
    const qint64 savedId = m_databaseService.transaction([&]() -> qint64 {
        if (!id) {
            // created_at goes last, matching the extra column the INSERT names after the listed
            // ones.
            QVariantList params = values;
            params << _nowStamp();
            // The 19 listed columns plus created_at need 20 placeholders: "?, " repeated 19 times,
            // then one closing "?".
            const QString placeholders = QStringLiteral("?, ").repeated(supplierColumns.size()) + u'?';
            _db().run(QStringLiteral("INSERT INTO suppliers (%1, created_at) VALUES (%2)")
                          .arg(supplierColumns.join(QStringLiteral(", ")), placeholders),
                      params);
            return _db().lastInsertId();
        }
        // Rewriting a supplier that is not there would report a save that never happened.
        if (!supplierById(id))
            throw UserError(supplierNotFound);
        // The id is appended after the 19 values, so it binds to the WHERE placeholder. created_at
        // is not part of the UPDATE, so an edit keeps the original creation stamp.
        QVariantList params = values;
        params << *id;
        // Joining with " = ?, " inside "%1 = ?" gives "name = ?, phone = ?, … credit_limit_minor =
        // ?", one placeholder for each column.
        _db().run(QStringLiteral("UPDATE suppliers SET %1 = ? WHERE id = ?")
                      .arg(supplierColumns.join(QStringLiteral(" = ?, "))),
                  params);
        return *id;
    });
    return *supplierById(savedId);
}

void VildoRepository::archiveSupplier(qint64 id)
{
    _requirePermission(Permission::manageSuppliers);
    // Archiving sets a flag and runs outside any transaction. The supplier then drops out of
    // listSuppliers and supplierDebts, but supplierById still finds it.
    _db().run(QStringLiteral("UPDATE suppliers SET archived = 1 WHERE id = ?"), {id});
}

// ------------------------------------------------------------------------------- Accounts and statements

SupplierAccount VildoRepository::supplierAccount(qint64 supplierId)
{
    const auto supplier = supplierById(supplierId);
    if (!supplier)
        throw UserError(supplierNotFound);
    // Passing the supplier id narrows both grouped queries to this supplier's rows.
    return AccountSources::read(_db(), _nowStamp(), supplierId).accountOf(*supplier);
}

// Runs one pair of grouped queries for all suppliers and builds each account in memory. Accounts
// whose balance is exactly zero are dropped, and archived suppliers never enter because
// listSuppliers excludes them.
QList<SupplierAccount> VildoRepository::supplierDebts()
{
    const QList<Supplier> suppliers = listSuppliers();
    const AccountSources sources = AccountSources::read(_db(), _nowStamp(), std::nullopt);
    QList<SupplierAccount> accounts;
    for (const Supplier& supplier : suppliers) {
        SupplierAccount account = sources.accountOf(supplier);
        if (account.balanceMoney() != Money::zero())
            accounts.append(std::move(account));
    }
    // Sorts the largest balance first, so negative balances come last. stable_sort keeps the name
    // order from listSuppliers among equal balances: two suppliers each at 500 stay in name order.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const SupplierAccount& a, const SupplierAccount& b) {
                         return a.balanceMoney() > b.balanceMoney();
                     });
    return accounts;
}

// Only posted receipts and payments of any kind become lines. Supplier returns produce no line in
// the statement.
SupplierStatement VildoRepository::supplierStatement(qint64 supplierId)
{
    const auto supplier = supplierById(supplierId);
    if (!supplier)
        throw UserError(supplierNotFound);
    const Period& period = Period::unbounded();
    const QDateTime now = m_clock->now();
    QList<SupplierStatementLine> lines = db::selectRecords<SupplierStatementLine>(
        _db(),
        QStringLiteral("SELECT number, total_minor, created_at FROM documents WHERE supplier_id = ? "
                       "AND type = 'receipt' AND status = 'posted' AND created_at >= ? AND created_at < ?"),
        {supplierId, period.sqlStart(), period.sqlEnd()}, [&now](const QVariantMap& row) {
            // A receipt with no readable created_at is dated now.
            return SupplierStatementLine::receipt(
                models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                models::readText(row, QStringLiteral("number")),
                models::readMoney(row, QStringLiteral("total")));
        });
    lines += db::selectRecords<SupplierStatementLine>(
        _db(),
        QStringLiteral("SELECT kind, amount_minor, note, paid_at FROM supplier_payments "
                       "WHERE supplier_id = ? AND paid_at >= ? AND paid_at < ?"),
        {supplierId, period.sqlStart(), period.sqlEnd()}, [&now](const QVariantMap& row) {
            return SupplierStatementLine::payment(
                models::readDateTimeOrNow(row, QStringLiteral("paid_at"), now),
                supplierPaymentKindFromCode(models::readText(row, QStringLiteral("kind"))),
                models::readText(row, QStringLiteral("note")),
                models::readMoney(row, QStringLiteral("amount")));
        });
    // Nothing lies before an unbounded period, so it opens at zero.
    return SupplierStatement::build(supplierId, supplier->name(), period.start(), period.end(), Money::zero(),
                                    std::move(lines));
}

// ------------------------------------------------------------------------------------------------ Payments

qint64 VildoRepository::paySupplier(Money amount, SupplierPaymentKind kind, PaymentMethod method,
                                    const QString& note, const QDateTime& paidAt, qint64 supplierId)
{
    // Booked for whoever is logged in, in his open shift, never for a name the caller passes.
    const Employee actor = _requirePermission(Permission::manageSuppliers);
    // Mixed payments and invalid dates throw std::invalid_argument rather than UserError, so they
    // are treated as the caller's mistake, not the user's input.
    if (method == PaymentMethod::mixed)
        throw std::invalid_argument("a supplier payment is made one way");
    if (!paidAt.isValid())
        throw std::invalid_argument("a supplier payment needs its date");
    const bool adjustment = kind == SupplierPaymentKind::adjustment;
    // Every kind except adjustment needs at least one minor unit. An adjustment may be negative
    // but not zero: an adjustment of -500 passes both checks, while a refund of -500 stops at the
    // first.
    if (!adjustment && amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму больше нуля"));
    if (amount.minor() == 0)
        throw UserError(QStringLiteral("Введите сумму"));
    const QString trimmedNote = note.trimmed();
    // An adjustment is only accepted with a note explaining it.
    if (adjustment && trimmedNote.isEmpty())
        throw UserError(QStringLiteral("Корректировка требует обоснования"));

    return m_databaseService.transaction([&] {
        const auto supplier = supplierById(supplierId);
        if (!supplier)
            throw UserError(supplierNotFound);
        _db().run(
            QStringLiteral("INSERT INTO supplier_payments (supplier_id, document_id, kind, amount_minor, "
                           "method, note, employee_id, paid_at, created_at) "
                           "VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?)"),
            {supplierId, supplierPaymentKindCode(kind), amount.minor(), paymentMethodCode(method),
             trimmedNote, actor.id(), Period::formatForSql(paidAt), _nowStamp()});
        // The new payment id links the cash movement to this payment and is what the method
        // returns.
        const qint64 paymentId = _db().lastInsertId();
        // Only a cash payment that is not an adjustment touches the till. A refund is deposited as
        // money coming in. Every other kind is collected out of the till and is refused when
        // cashOnHand holds less than the amount; that check comes after the insert, inside the
        // transaction.
        if (method == PaymentMethod::cash && !adjustment) {
            const bool refund = kind == SupplierPaymentKind::refund;
            if (!refund && cashOnHand() < amount)
                throw UserError(QStringLiteral("В кассе недостаточно наличных для оплаты"));
            // The cash entry goes to the open shift of the logged-in employee, the same actor
            // recorded on the payment.
            _recordCash(refund ? amount : -amount, actor.id(),
                        supplierPaymentKindTitle(kind) + QStringLiteral(": ") + supplier->name(),
                        _openShiftId(actor.id()),
                        refund ? CashMovementType::deposit : CashMovementType::collection,
                        QStringLiteral("supplier_payment"), paymentId);
        }
        // The audit entry is filed under the supplier's id rather than the payment's. It records
        // the kind's title with the amount, and the note as the reason.
        m_auditService.record(
            AuditAction::supplierPayment, QStringLiteral("supplier"),
            {.entityId = supplierId,
             .newValue = supplierPaymentKindTitle(kind) + QLatin1Char(' ') + amount.toString(),
             .reason = trimmedNote});
        return paymentId;
    });
}

} // namespace vildo
