// The tax data's reads and writes. Reads need no transaction; the writes are single statements inside the
// repository's transaction.
#include "data/repositories/tax_books.h"

#include "core/local_times.h"
#include "data/db/sqlite.h"
#include "data/db/migration.h"
#include "domain/models/checked_reads.h"

#include <string_view>

namespace vildo {

namespace {

using namespace models;

// Sales and customer payments count as cash only when their method column equals this code
// exactly; every other method reads as not cash.
constexpr std::string_view cashCode = "cash";

// A stored moment as the local time it fell on; `fallbackUtc` for a text that is not a time.
QDateTime localMoment(LocalTimes& localTimes, const db::Statement& statement, int column,
                      const QDateTime& fallbackUtc)
{
    // The column is parsed as UTC SQL text; if it does not parse, the caller's fallback (each read
    // here passes its clock's now in UTC) is used instead. The moment is then turned into local
    // time by the one LocalTimes each read shares across its rows.
    return localTimes.local(Period::parseSqlUtc(statement.value(column)).value_or(fallbackUtc));
}

// Read by position, in the order of these columns.
const QString saleColumns = QStringLiteral("id, created_at, payment_method, total_minor, credit_minor");
// A return counts only the money paid back: what it wrote off a customer's debt was never income.
const QString returnColumns =
    QStringLiteral("id, sale_id, number, created_at, total_minor - credit_minor AS total_minor");

// Builds one sale from a row selected with saleColumns, in that column order: id, local moment,
// cash flag, total and the credit part, the money read from minor units.
IncomeSale incomeSaleAt(LocalTimes& localTimes, const db::Statement& row, const QDateTime& fallbackUtc)
{
    // The indices 0 to 4 are tied to the order in saleColumns; reordering that string without
    // these reads would put values in the wrong fields.
    return {row.columnInt64(0), localMoment(localTimes, row, 1, fallbackUtc), row.columnUtf8(2) == cashCode,
            Money::fromMinor(row.columnInt64(3)), Money::fromMinor(row.columnInt64(4))};
}

// Customers' payments count on the day the money moved, as sales do.
const QString paymentSelect =
    QStringLiteral("SELECT id, paid_at, kind, method, amount_minor FROM customer_payments "
                   "WHERE paid_at >= ? AND paid_at < ?");

// Builds one customer payment from a paymentSelect row: id, local moment of paid_at, kind, cash
// flag and amount.
IncomePayment incomePaymentAt(LocalTimes& localTimes, const db::Statement& row, const QDateTime& fallbackUtc)
{
    // A null kind reaches customerPaymentKindFromCode as an empty string rather than being read as
    // text.
    return {row.columnInt64(0), localMoment(localTimes, row, 1, fallbackUtc),
            customerPaymentKindFromCode(row.isNull(2) ? QString() : row.columnText(2)),
            row.columnUtf8(3) == cashCode, Money::fromMinor(row.columnInt64(4))};
}

// Builds one return from a returnColumns row; column 4 is the computed total_minor, so a return of
// 1000 minor units of which 300 went against debt yields 700.
IncomeReturn incomeReturnAt(LocalTimes& localTimes, const db::Statement& row, const QDateTime& fallbackUtc)
{
    // A null return number becomes an empty string; the moment is column 3 here, not 1 as for
    // sales and payments.
    return {row.columnInt64(0), row.columnInt64(1), row.isNull(2) ? QString() : row.columnText(2),
            localMoment(localTimes, row, 3, fallbackUtc), Money::fromMinor(row.columnInt64(4))};
}

} // namespace

// Reads the single profile row, id 1.
TaxProfile TaxBooks::profile()
{
    const QList<QVariantMap> rows = m_db.select(
        QStringLiteral("SELECT business_form, tax_regime, has_employees FROM tax_profile WHERE id = 1"));
    TaxProfile profile;
    // With no row the default-constructed profile is returned, so callers always get a value.
    if (rows.isEmpty())
        return profile;
    const CheckedRow row(rows.first());
    profile.businessForm = businessFormFromCode(requiredText(row, QStringLiteral("business_form")));
    profile.taxRegime = taxRegimeFromCode(requiredText(row, QStringLiteral("tax_regime")));
    profile.hasEmployees = requiredFlag(row, QStringLiteral("has_employees"));
    return profile;
}

// Writes the profile as an upsert on row 1: the insert creates the row only if absent, then the
// update fills it.
void TaxBooks::saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    // The same formatted now is used for both timestamps, so a first save has equal configured_at
    // and updated_at.
    const QString now = Period::formatForSql(m_now);
    // The single row may be missing in a damaged file; writing it back is better than saving nothing.
    m_db.run(QStringLiteral("INSERT INTO tax_profile (id) VALUES (1) ON CONFLICT(id) DO NOTHING"));
    // configured_at keeps the first save's time through COALESCE, while updated_at moves on every
    // save; region_code is overwritten with an empty QString each time.
    m_db.run(QStringLiteral("UPDATE tax_profile SET business_form = ?, tax_regime = ?, has_employees = ?, "
                            "region_code = ?, configured_at = COALESCE(configured_at, ?), updated_at = ? "
                            "WHERE id = 1"),
             {businessFormCode(businessForm), taxRegimeCode(taxRegime), hasEmployees ? 1 : 0, QString(), now,
              now});
}

// Returns an empty list for a code with no rows.
QList<TaxConfigRow> TaxBooks::configRows(const QString& code)
{
    QList<TaxConfigRow> rows;
    // Ties on valid_from put the higher id first, so of two rows starting on the same day the one
    // added later comes first.
    for (const QVariantMap& map :
         m_db.select(QStringLiteral("SELECT value, valid_from, valid_to FROM tax_configs WHERE code = ? "
                                    "ORDER BY valid_from DESC, id DESC"),
                     {code})) {
        const CheckedRow row(map);
        rows.append({requiredText(row, QStringLiteral("value")),
                     requiredText(row, QStringLiteral("valid_from")),
                     requiredText(row, QStringLiteral("valid_to"))});
    }
    return rows;
}

// Reads sales whose created_at text lies in the half-open range from the period's start up to but
// not including its end.
QList<IncomeSale> TaxBooks::incomeSales(const Period& period)
{
    // Stored times that fail to parse take the current moment, so a damaged row still lands in
    // some day rather than being dropped.
    const QDateTime nowUtc = m_now.toUTC();
    LocalTimes localTimes;
    QList<IncomeSale> sales;
    db::Statement row = m_db.prepare(QStringLiteral("SELECT ") + saleColumns +
                                     QStringLiteral(" FROM sales WHERE created_at >= ? AND created_at < ? "
                                                    "ORDER BY created_at, id"));
    row.bindAll({period.sqlStart(), period.sqlEnd()});
    // Rows are stepped one by one from the prepared statement and converted as they come.
    while (row.step())
        sales.append(incomeSaleAt(localTimes, row, nowUtc));
    return sales;
}

// Same range and ordering as incomeSales, over sale_returns; each total is already net of credit
// through returnColumns.
QList<IncomeReturn> TaxBooks::incomeReturns(const Period& period)
{
    const QDateTime nowUtc = m_now.toUTC();
    LocalTimes localTimes;
    QList<IncomeReturn> refunds;
    db::Statement row =
        m_db.prepare(QStringLiteral("SELECT ") + returnColumns +
                     QStringLiteral(" FROM sale_returns WHERE created_at >= ? AND created_at < ? "
                                    "ORDER BY created_at, id"));
    row.bindAll({period.sqlStart(), period.sqlEnd()});
    while (row.step())
        refunds.append(incomeReturnAt(localTimes, row, nowUtc));
    return refunds;
}

// Same half-open range on paid_at as the other income reads.
QList<IncomePayment> TaxBooks::incomePayments(const Period& period)
{
    const QDateTime nowUtc = m_now.toUTC();
    LocalTimes localTimes;
    QList<IncomePayment> payments;
    // The shared paymentSelect gets its ordering appended here; incomeRegister uses it without
    // one.
    db::Statement row = m_db.prepare(paymentSelect + QStringLiteral(" ORDER BY paid_at, id"));
    row.bindAll({period.sqlStart(), period.sqlEnd()});
    while (row.step())
        payments.append(incomePaymentAt(localTimes, row, nowUtc));
    return payments;
}

// Uses the same column lists and row readers as the three list reads, so a sale, return or payment
// is valued the same in the register as in the book.
IncomeRegister TaxBooks::incomeRegister(const Period& period)
{
    // A year of a busy shop is a quarter of a million sales: summed as read, never kept.
    const QDateTime nowUtc = m_now.toUTC();
    // One LocalTimes serves all three statements below.
    LocalTimes localTimes;
    IncomeRegister register_;
    db::Statement sales =
        m_db.prepare(QStringLiteral("SELECT ") + saleColumns +
                     QStringLiteral(" FROM sales WHERE created_at >= ? AND created_at < ?"));
    sales.bindAll({period.sqlStart(), period.sqlEnd()});
    // Each row is handed to the register as soon as it is read; no list of rows is built.
    while (sales.step())
        register_.add(incomeSaleAt(localTimes, sales, nowUtc));
    db::Statement refunds =
        m_db.prepare(QStringLiteral("SELECT ") + returnColumns +
                     QStringLiteral(" FROM sale_returns WHERE created_at >= ? AND created_at < ?"));
    refunds.bindAll({period.sqlStart(), period.sqlEnd()});
    // Returns go through incomeReturnAt, so only the money paid back reaches the register.
    while (refunds.step())
        register_.add(incomeReturnAt(localTimes, refunds, nowUtc));
    db::Statement payments = m_db.prepare(paymentSelect);
    payments.bindAll({period.sqlStart(), period.sqlEnd()});
    // No ORDER BY is appended here, unlike incomePayments.
    while (payments.step())
        register_.add(incomePaymentAt(localTimes, payments, nowUtc));
    return register_;
}

// Sums contribution amounts in the half-open range; COALESCE makes a period with no payments read
// as zero rather than null.
Money TaxBooks::contributionsPaid(const Period& period)
{
    return Money::fromSql(
        m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) AS total FROM tax_payments "
                                   "WHERE kind = 'contribution' AND paid_at >= ? AND paid_at < ?"),
                    {period.sqlStart(), period.sqlEnd()}));
}

// Stores a contribution with a trimmed note, its paid moment and now as created_at.
qint64 TaxBooks::addContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    m_db.run(QStringLiteral("INSERT INTO tax_payments (kind, amount_minor, paid_at, note, created_at) "
                            "VALUES ('contribution', ?, ?, ?, ?)"),
             {amount.minor(), Period::formatForSql(paidAt), note.trimmed(), Period::formatForSql(m_now)});
    // The id is read straight after the insert on the same connection, before any other write
    // could change it.
    return m_db.lastInsertId();
}

// Returns the patents not archived, ordered by first day, with their dates parsed as local times.
QList<PatentStatus> TaxBooks::patents()
{
    // An unparseable validity date becomes this fixed local midnight, so the patent is still
    // listed.
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    const auto localOf = [&fallback](const CheckedRow& row, const QString& column) {
        // parseSql, not parseSqlUtc: patent bounds are read as stored, without a UTC-to-local
        // step.
        return Period::parseSql(row.required(column)).value_or(fallback);
    };
    QList<PatentStatus> patents;
    for (const QVariantMap& map :
         m_db.select(QStringLiteral("SELECT id, name, number, valid_from, valid_to FROM patents WHERE "
                                    "archived = 0 ORDER BY valid_from"))) {
        const CheckedRow row(map);
        PatentStatus patent;
        patent.id = requiredId(row);
        patent.name = requiredText(row, QStringLiteral("name"));
        patent.number = requiredText(row, QStringLiteral("number"));
        patent.validFrom = localOf(row, QStringLiteral("valid_from"));
        patent.validTo = localOf(row, QStringLiteral("valid_to"));
        patents.append(patent);
    }
    return patents;
}

// The name is stored as given (saveTaxPatent trims it), the number trimmed here; both bounds are
// formatted for SQL.
qint64 TaxBooks::addPatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                           const QDateTime& last)
{
    m_db.run(QStringLiteral("INSERT INTO patents (name, number, valid_from, valid_to, cost_minor) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {name, number.trimmed(), Period::formatForSql(first), Period::formatForSql(last), cost.minor()});
    // Returns the id of the patent row just inserted.
    return m_db.lastInsertId();
}

// Lists contribution payments in the half-open range ordered by time then id, each with its local
// moment, amount and note.
QList<TaxContribution> TaxBooks::contributions(const Period& period)
{
    const QDateTime nowUtc = m_now.toUTC();
    LocalTimes localTimes;
    QList<TaxContribution> contributions;
    db::Statement row = m_db.prepare(
        QStringLiteral("SELECT paid_at, amount_minor, note FROM tax_payments WHERE kind = 'contribution' AND "
                       "paid_at >= ? AND paid_at < ? ORDER BY paid_at, id"));
    row.bindAll({period.sqlStart(), period.sqlEnd()});
    while (row.step())
        contributions.append({localMoment(localTimes, row, 0, nowUtc), Money::fromMinor(row.columnInt64(1)),
                              row.isNull(2) ? QString() : row.columnText(2)});
    return contributions;
}

// The inner JOIN drops any expense whose category_id matches no category.
QList<TaxExpense> TaxBooks::expenses(const Period& period)
{
    const QDateTime nowUtc = m_now.toUTC();
    LocalTimes localTimes;
    QList<TaxExpense> expenses;
    for (const QVariantMap& map : m_db.select(
             QStringLiteral("SELECT e.spent_at, e.amount_minor, e.document_number, e.attachment_path, e.note, "
                            "c.name AS category FROM expenses e "
                            "JOIN expense_categories c ON c.id = e.category_id "
                            "WHERE e.spent_at >= ? AND e.spent_at < ? ORDER BY e.spent_at, e.id"),
             {period.sqlStart(), period.sqlEnd()})) {
        const CheckedRow row(map);
        // The document number is trimmed, so one of only spaces counts as absent.
        const QString documentNumber = requiredText(row, QStringLiteral("document_number")).trimmed();
        const QString note = requiredText(row, QStringLiteral("note")).trimmed();
        // The description is the category name, followed by the note when there is one: "Rent"
        // with note "March" gives "Rent — March", with no note just "Rent".
        QString description = requiredText(row, QStringLiteral("category"));
        if (!note.isEmpty())
            description += QStringLiteral(" — ") + note;
        // An expense counts as documented when it has a non-empty document number or any
        // attachment path.
        expenses.append(
            {requiredMoney(row, QStringLiteral("amount")),
             !documentNumber.isEmpty() || !requiredText(row, QStringLiteral("attachment_path")).isEmpty(),
             localTimes.local(Period::parseSqlUtc(row.required(QStringLiteral("spent_at"))).value_or(nowUtc)),
             documentNumber, description});
    }
    return expenses;
}

// Lists every parameter row of every code, oldest start first within a code, which is the reverse
// of configRows.
QList<TaxBooks::ConfigEntry> TaxBooks::configEntries()
{
    QList<ConfigEntry> entries;
    for (const QVariantMap& map : m_db.select(
             QStringLiteral("SELECT id, code, value, valid_from, valid_to, source, note FROM tax_configs "
                            "ORDER BY code, valid_from, id"))) {
        const CheckedRow row(map);
        entries.append({requiredId(row), requiredText(row, QStringLiteral("code")),
                        {requiredText(row, QStringLiteral("value")),
                         requiredText(row, QStringLiteral("valid_from")),
                         requiredText(row, QStringLiteral("valid_to"))},
                        requiredText(row, QStringLiteral("source")),
                        requiredText(row, QStringLiteral("note"))});
    }
    return entries;
}

// Adds one dated parameter row with its source, note and check time; valid_to is not written here.
qint64 TaxBooks::addConfig(const QString& code, const QString& value, const QDate& validFrom,
                           const QString& source, const QString& note)
{
    // The start is stored as an ISO day, without a time.
    const QString from = validFrom.toString(Qt::ISODate);
    // The checksum is a fingerprint of the text code=value@start, so the same code, value and
    // start always give the same fingerprint.
    m_db.run(QStringLiteral("INSERT INTO tax_configs (code, value, valid_from, source, checked_at, checksum, "
                            "note) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {code, value, from, source, Period::formatForSql(m_now),
              db::fingerprintOf(code + QLatin1Char('=') + value + QLatin1Char('@') + from), note});
    return m_db.lastInsertId();
}

} // namespace vildo
