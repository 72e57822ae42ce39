// Shifts, the cash drawer and the shop's expenses.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"

namespace vildo {

namespace {

Money moneyOf(const QVariantMap& row, const char* column)
{
    return Money::fromSql(row.value(QString::fromLatin1(column)));
}

} // namespace

// ------------------------------------------------------------------------------------------------ Shifts

std::optional<QVariantMap> VildoRepository::openShiftFor(qint64 employeeId)
{
    const auto rows = _db().select(QStringLiteral("SELECT * FROM shifts WHERE employee_id = ? AND closed_at IS NULL "
                                                  "ORDER BY id DESC LIMIT 1"),
                                   {employeeId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<qint64> VildoRepository::_openShiftId(qint64 employeeId)
{
    const auto shift = openShiftFor(employeeId);
    if (!shift)
        return std::nullopt;
    return shift->value(QStringLiteral("id")).toLongLong();
}

QVariantMap VildoRepository::openShift(qint64 employeeId)
{
    _requireSelfOrAdministrator(employeeId);
    return m_databaseService.transaction([&] {
        if (auto open = openShiftFor(employeeId))
            return *open;
        const Money opening = cashOnHand();
        _db().run(QStringLiteral("INSERT INTO shifts (employee_id, opening_cash_minor) VALUES (?, ?)"),
                  {employeeId, opening.minor()});
        const qint64 shiftId = _db().lastInsertId();
        m_auditService.record(AuditAction::shiftOpened, QStringLiteral("shift"),
                              {.entityId = shiftId, .newValue = QStringLiteral("В кассе на начало ") + opening.toString()});
        return _db().select(QStringLiteral("SELECT * FROM shifts WHERE id = ?"), {shiftId}).first();
    });
}

ShiftReport VildoRepository::shiftReport(qint64 shiftId, std::optional<Money> countedCash)
{
    const auto shifts = _db().select(QStringLiteral("SELECT * FROM shifts WHERE id = ?"), {shiftId});
    if (shifts.isEmpty())
        throw UserError(QStringLiteral("Смена не найдена"));
    const QVariantMap& shift = shifts.first();

    const QVariantMap sums = _db().select(
        QStringLiteral("SELECT "
                       "COALESCE(SUM(CASE WHEN type = 'sale' THEN amount_minor END), 0) AS cash_sales, "
                       "-COALESCE(SUM(CASE WHEN type = 'return' THEN amount_minor END), 0) AS refunds, "
                       "COALESCE(SUM(CASE WHEN type = 'deposit' THEN amount_minor END), 0) AS deposits, "
                       "-COALESCE(SUM(CASE WHEN type = 'collection' THEN amount_minor END), 0) AS collections, "
                       "COALESCE(SUM(amount_minor), 0) AS net "
                       "FROM cash_movements WHERE shift_id = ? AND type <> 'shortage' AND type <> 'surplus'"),
        {shiftId}).first();
    const Money cardTotal = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(total_minor), 0) FROM sales WHERE shift_id = ? AND payment_method = 'card'"),
        {shiftId}));

    ShiftReport report;
    report.openingCash = moneyOf(shift, "opening_cash_minor");
    report.cashSales = moneyOf(sums, "cash_sales");
    report.refunds = moneyOf(sums, "refunds");
    report.deposits = moneyOf(sums, "deposits");
    report.collections = moneyOf(sums, "collections");
    report.cardTotal = cardTotal;
    // The drawer is one box for everybody: what it should hold is what all movements say, and
    // whatever others moved during the shift is shown apart instead of counting as a shortage.
    const bool open = shift.value(QStringLiteral("closed_at")).isNull();
    const QVariant storedExpected = shift.value(QStringLiteral("expected_cash_minor"));
    report.expectedCash = open || storedExpected.isNull() ? cashOnHand() : Money::fromSql(storedExpected);
    report.otherMovements = report.expectedCash - report.openingCash - moneyOf(sums, "net");
    if (countedCash)
        report.countedCash = countedCash;
    else if (!shift.value(QStringLiteral("counted_cash_minor")).isNull())
        report.countedCash = moneyOf(shift, "counted_cash_minor");
    return report;
}

ShiftReport VildoRepository::closeShift(qint64 employeeId, const QString& comment, Money countedCash)
{
    _requireSelfOrAdministrator(employeeId);
    const QString trimmedComment = comment.trimmed();
    return m_databaseService.transaction([&] {
        const auto shiftId = _openShiftId(employeeId);
        if (!shiftId)
            throw UserError(QStringLiteral("Нет открытой смены"));
        const ShiftReport report = shiftReport(*shiftId, countedCash);
        const Money difference = report.differenceMoney();
        if (difference.minor() != 0 && trimmedComment.isEmpty())
            throw UserError(QStringLiteral("Расхождение %1 — опишите причину").arg(difference.toString()));

        const qint64 closedBy = m_auditService.actorId().value_or(employeeId);
        _db().run(QStringLiteral("UPDATE shifts SET closed_at = datetime('now'), counted_cash_minor = ?, "
                                 "expected_cash_minor = ?, difference_minor = ?, comment = ?, closed_by = ? WHERE id = ?"),
                  {countedCash.minor(), report.expectedCash.minor(), difference.minor(), trimmedComment, closedBy,
                   *shiftId});
        if (difference.minor() != 0) {
            const bool shortage = difference.minor() < 0;
            _recordCash(difference, closedBy,
                        shortage ? QStringLiteral("Недостача по смене") : QStringLiteral("Излишек по смене"), *shiftId,
                        shortage ? QStringLiteral("shortage") : QStringLiteral("surplus"), QStringLiteral("shift"),
                        *shiftId);
        }
        m_auditService.record(AuditAction::shiftClosed, QStringLiteral("shift"),
                              {.entityId = *shiftId,
                               .oldValue = QStringLiteral("Ожидалось ") + report.expectedCash.toString(),
                               .newValue = QStringLiteral("Пересчитано ") + countedCash.toString(),
                               .reason = trimmedComment});
        return report;
    });
}

// ------------------------------------------------------------------------------------------- Cash drawer

Money VildoRepository::cashOnHand()
{
    return Money::fromSql(_db().scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) AS total FROM cash_movements")));
}

QMap<QString, Money> VildoRepository::cashSummary()
{
    const Period today = Period::day(m_clock->now());
    const QVariantMap sums = _db().select(
        QStringLiteral("SELECT "
                       "COALESCE(SUM(CASE WHEN type = 'sale' THEN amount_minor END), 0) AS cash_sales, "
                       "-COALESCE(SUM(CASE WHEN type = 'return' THEN amount_minor END), 0) AS refunded, "
                       "-COALESCE(SUM(CASE WHEN type = 'collection' THEN amount_minor END), 0) AS collected, "
                       "COALESCE(SUM(CASE WHEN type = 'deposit' THEN amount_minor END), 0) AS deposited "
                       "FROM cash_movements WHERE created_at >= ? AND created_at < ?"),
        {today.sqlStart(), today.sqlEnd()}).first();
    return {
        {QStringLiteral("onHand"), cashOnHand()},
        {QStringLiteral("cashSales"), moneyOf(sums, "cash_sales")},
        {QStringLiteral("refunded"), moneyOf(sums, "refunded")},
        {QStringLiteral("collected"), moneyOf(sums, "collected")},
        {QStringLiteral("deposited"), moneyOf(sums, "deposited")},
    };
}

void VildoRepository::_recordCash(Money amount, std::optional<qint64> employeeId, const QString& note,
                                  std::optional<qint64> shiftId, const QString& type, const QString& refType,
                                  std::optional<qint64> refId)
{
    _db().run(QStringLiteral("INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, "
                             "ref_id) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {type, amount.minor(), note, db::nullable(employeeId), db::nullable(shiftId), refType,
               db::nullable(refId)});
}

void VildoRepository::moveCash(Money amount, qint64 employeeId, const QString& note, const QString& type)
{
    _requirePermission(QStringLiteral("cash"));
    const bool collection = type == QLatin1String("collection");
    if (!collection && type != QLatin1String("deposit"))
        throw UserError(QStringLiteral("Неверный тип операции"));
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму"));
    const QString trimmedNote = note.trimmed();
    m_databaseService.transaction([&] {
        // Checked inside the transaction, so nothing can take the cash out in between.
        const Money onHand = cashOnHand();
        if (collection && onHand < amount)
            throw UserError(QStringLiteral("В кассе только ") + onHand.toString());
        _recordCash(collection ? -amount : amount, employeeId, trimmedNote, _openShiftId(employeeId), type);
        m_auditService.record(AuditAction::cashMoved, QStringLiteral("cash"),
                              {.newValue = (collection ? QStringLiteral("Инкассация ") : QStringLiteral("Внесение ")) +
                                           amount.toString(),
                               .reason = trimmedNote});
    });
}

// ---------------------------------------------------------------------------------------------- Expenses

qint64 VildoRepository::addExpense(Money amount, qint64 categoryId, const QString& counterparty,
                                   const QString& documentNumber, qint64 employeeId, const QString& note,
                                   const QString& paymentMethod, const QDateTime& spentAt)
{
    _requirePermission(QStringLiteral("manage_expenses"));
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму расхода"));
    return m_databaseService.transaction([&] {
        const auto categories = _db().select(QStringLiteral("SELECT * FROM expense_categories WHERE id = ?"), {categoryId});
        if (categories.isEmpty())
            throw UserError(QStringLiteral("Статья расхода не найдена"));
        const QString categoryName = categories.first().value(QStringLiteral("name")).toString();
        _db().run(QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at, payment_method, supplier_id, "
                                 "counterparty, document_number, attachment_path, note, employee_id) "
                                 "VALUES (?, ?, ?, ?, NULL, ?, ?, '', ?, ?)"),
                  {categoryId, amount.minor(), Period::formatForSql(spentAt), paymentMethod, counterparty.trimmed(),
                   documentNumber.trimmed(), note.trimmed(), employeeId});
        const qint64 expenseId = _db().lastInsertId();
        if (paymentMethod == QLatin1String("cash")) {
            if (cashOnHand() < amount)
                throw UserError(QStringLiteral("В кассе недостаточно наличных"));
            _recordCash(-amount, employeeId, QStringLiteral("Расход: ") + categoryName, _openShiftId(employeeId),
                        QStringLiteral("collection"), QStringLiteral("expense"), expenseId);
        }
        m_auditService.record(AuditAction::expenseRecorded, QStringLiteral("expense"),
                              {.entityId = expenseId,
                               .newValue = categoryName + QStringLiteral(": ") + amount.toString(),
                               .reason = note.trimmed()});
        return expenseId;
    });
}

void VildoRepository::deleteExpense(qint64 id, const QString& reason)
{
    _requirePermission(QStringLiteral("manage_expenses"));
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину удаления"));
    m_databaseService.transaction([&] {
        const auto rows = _db().select(QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
        if (rows.isEmpty())
            throw UserError(QStringLiteral("Расход не найден"));
        _db().run(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {id});
        m_auditService.record(AuditAction::expenseRecorded, QStringLiteral("expense"),
                              {.entityId = id,
                               .oldValue = moneyOf(rows.first(), "amount_minor").toString(),
                               .newValue = QStringLiteral("удалён"),
                               .reason = trimmedReason});
    });
}

QList<Expense> VildoRepository::listExpenses(const QDateTime& first, const QDateTime& last)
{
    const Period period = Period::days(first, last);
    QList<Expense> expenses;
    for (const auto& row : _db().select(
             QStringLiteral("SELECT e.*, c.name AS category_name, c.code AS category_code FROM expenses e "
                            "JOIN expense_categories c ON c.id = e.category_id "
                            "WHERE e.spent_at >= ? AND e.spent_at < ? ORDER BY e.spent_at DESC, e.id DESC"),
             {period.sqlStart(), period.sqlEnd()}))
        expenses.append(Expense::fromMap(row, m_clock->now()));
    return expenses;
}

QList<ExpenseCategory> VildoRepository::expenseCategories()
{
    QList<ExpenseCategory> categories;
    for (const auto& row : _db().select(
             QStringLiteral("SELECT * FROM expense_categories WHERE archived = 0 ORDER BY name COLLATE CASEFOLD")))
        categories.append(ExpenseCategory::fromMap(row));
    return categories;
}

} // namespace vildo
