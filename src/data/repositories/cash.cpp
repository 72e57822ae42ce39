// Shifts, the cash drawer and the shop's expenses.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

namespace vildo {

namespace {

using models::readMoney;

// One query over a shift's movements; the sums are aliased "<name>_minor", so readMoney finds them.
const QString shiftSumsSql = QStringLiteral(
    "SELECT "
    "COALESCE(SUM(CASE WHEN type = 'sale' THEN amount_minor END), 0) AS cash_sales_minor, "
    "-COALESCE(SUM(CASE WHEN type = 'return' THEN amount_minor END), 0) AS refunds_minor, "
    "COALESCE(SUM(CASE WHEN type = 'deposit' THEN amount_minor END), 0) AS deposits_minor, "
    "-COALESCE(SUM(CASE WHEN type = 'collection' THEN amount_minor END), 0) AS collections_minor, "
    "COALESCE(SUM(amount_minor), 0) AS net_minor "
    "FROM cash_movements WHERE shift_id = ? AND type <> 'shortage' AND type <> 'surplus'");

} // namespace

// ------------------------------------------------------------------------------------------------ Shifts

std::optional<Shift> VildoRepository::openShiftFor(qint64 employeeId)
{
    // Only shifts of this register count, so the same employee may hold an open shift at another
    // till. If several are open here, the newest by id is taken.
    return db::selectRecord<Shift>(
        _db(),
        QStringLiteral("SELECT ") + columns::shift +
            QStringLiteral(
                " FROM shifts WHERE employee_id = ? AND cash_register_id = ? AND closed_at IS NULL "
                "ORDER BY id DESC LIMIT 1"),
        {employeeId, m_cashRegisterId});
}

// Nothing when the employee has no open shift at this register; moveCash and addExpense then book
// their movement with no shift.
std::optional<qint64> VildoRepository::_openShiftId(qint64 employeeId)
{
    const auto shift = openShiftFor(employeeId);
    if (!shift)
        return std::nullopt;
    return shift->id;
}

Shift VildoRepository::openShift(qint64 employeeId)
{
    _requireSelfOrAdministrator(employeeId);
    return m_databaseService.transaction([&] {
        // Opening twice is harmless: an already open shift at this register comes back as is, with
        // no new row and no audit entry.
        if (auto open = openShiftFor(employeeId))
            return *open;
        // The opening cash is what this register's drawer holds now, the sum of all its movements,
        // not the previous shift's counted figure.
        const Money opening = cashOnHand();
        _db().run(QStringLiteral(
                      "INSERT INTO shifts (employee_id, opening_cash_minor, opened_at, cash_register_id) "
                      "VALUES (?, ?, ?, ?)"),
                  {employeeId, opening.minor(), _nowStamp(), m_cashRegisterId});
        // Taken right after the insert inside the same transaction, so it is this shift's id.
        const qint64 shiftId = _db().lastInsertId();
        m_auditService.record(
            AuditAction::shiftOpened, QStringLiteral("shift"),
            {.entityId = shiftId, .newValue = QStringLiteral("В кассе на начало ") + opening.toString()});
        // Read back from the table so the caller gets the row exactly as stored, not one assembled
        // in memory.
        return *db::selectRecord<Shift>(
            _db(), QStringLiteral("SELECT ") + columns::shift + QStringLiteral(" FROM shifts WHERE id = ?"),
            {shiftId});
    });
}

ShiftReport VildoRepository::shiftReport(qint64 shiftId, std::optional<Money> countedCash)
{
    const auto shift = db::selectRecord<Shift>(
        _db(), QStringLiteral("SELECT ") + columns::shift + QStringLiteral(" FROM shifts WHERE id = ?"),
        {shiftId});
    // Any shift, open or closed, may be reported; an unknown id is a user error.
    if (!shift)
        throw UserError(QStringLiteral("Смена не найдена"));

    // Refunds and collections are stored negative and negated in the query so the report shows
    // them positive, while net keeps every sign. Shortage and surplus rows are left out, so the
    // closing difference booked by closeShift never feeds back into the shift's own net. The
    // aggregate has no GROUP BY, so first() always has its one row.
    const QVariantMap sums = _db().select(shiftSumsSql, {shiftId}).first();
    // What a customer put on his account was paid by no card.
    const Money cardTotal = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(total_minor - credit_minor), 0) FROM sales "
                       "WHERE shift_id = ? AND payment_method = ?"),
        {shiftId, paymentMethodCode(PaymentMethod::card)}));

    ShiftReport report;
    report.openingCash = shift->openingCash;
    report.cashSales = readMoney(sums, QStringLiteral("cash_sales"));
    report.refunds = readMoney(sums, QStringLiteral("refunds"));
    report.deposits = readMoney(sums, QStringLiteral("deposits"));
    report.collections = readMoney(sums, QStringLiteral("collections"));
    report.cardTotal = cardTotal;
    const Money net = readMoney(sums, QStringLiteral("net"));
    // The drawer is one box for everybody: while the shift is open it should hold what all movements
    // say, and whatever others moved during the shift is shown apart instead of counting as a shortage.
    // A closed shift keeps what was expected at its closing; one carried over from an old database
    // without that figure expected its opening cash plus its own movements, not today's drawer.
    if (shift->isOpen())
        report.expectedCash = cashOnHand();
    else
        report.expectedCash = shift->expectedCash.value_or(report.openingCash + net);
    // Example: opening 1000, net 300 and a drawer now holding 1500 give other movements of 200,
    // cash moved by other shifts or outside any shift. A carried-over shift without a stored
    // figure always gets zero here.
    report.otherMovements = report.expectedCash - report.openingCash - net;
    // A count passed in wins over the one stored at closing; closeShift passes the count just
    // entered.
    report.countedCash = countedCash ? countedCash : shift->countedCash;
    return report;
}

ShiftReport VildoRepository::closeShift(qint64 employeeId, const QString& comment, Money countedCash)
{
    _requireSelfOrAdministrator(employeeId);
    const QString trimmedComment = comment.trimmed();
    // Carries the closed shift's id out of the transaction for the backup step below.
    std::optional<qint64> closed;
    const ShiftReport closing = m_databaseService.transaction([&] {
        const auto shiftId = _openShiftId(employeeId);
        if (!shiftId)
            throw UserError(QStringLiteral("Нет открытой смены"));
        // Built inside the same transaction with the count just entered, so the expected cash is
        // taken at the moment of closing.
        const ShiftReport report = shiftReport(*shiftId, countedCash);
        const Money difference = report.differenceMoney();
        // Any non-zero difference needs a reason; a comment of only spaces counts as none.
        if (difference.minor() != 0 && trimmedComment.isEmpty())
            throw UserError(QStringLiteral("Расхождение %1 — опишите причину").arg(difference.toString()));

        // An administrator closing someone else's shift is recorded as the closer; with no actor,
        // the shift's own employee is.
        const qint64 closedBy = m_auditService.actorId().value_or(employeeId);
        // The expected cash is stored here so later reports of this closed shift read it instead
        // of the live drawer.
        _db().run(QStringLiteral(
                      "UPDATE shifts SET closed_at = ?, counted_cash_minor = ?, expected_cash_minor = ?, "
                      "difference_minor = ?, comment = ?, closed_by = ? WHERE id = ?"),
                  {_nowStamp(), countedCash.minor(), report.expectedCash.minor(), difference.minor(),
                   trimmedComment, closedBy, *shiftId});
        // The difference is booked as a drawer movement so cashOnHand agrees with the count: a
        // difference of -50 books a -50 shortage row and the drawer total drops by 50. These rows
        // are excluded from shiftSumsSql, so the shift's net stays as it was.
        if (difference.minor() != 0) {
            const bool shortage = difference.minor() < 0;
            _recordCash(difference, closedBy,
                        shortage ? QStringLiteral("Недостача по смене") : QStringLiteral("Излишек по смене"),
                        *shiftId, shortage ? CashMovementType::shortage : CashMovementType::surplus,
                        QStringLiteral("shift"), *shiftId);
        }
        m_auditService.record(AuditAction::shiftClosed, QStringLiteral("shift"),
                              {.entityId = *shiftId,
                               .oldValue = QStringLiteral("Ожидалось ") + report.expectedCash.toString(),
                               .newValue = QStringLiteral("Пересчитано ") + countedCash.toString(),
                               .reason = trimmedComment});
        closed = shiftId;
        return report;
    });
    // The shift's automatic copy, once it is committed; within a caller's transaction nothing is yet.
    if (closed && m_databaseService.transactionDepth() == 0 && m_databaseService.makesAutomaticBackups())
        m_databaseService.background().startAfterShift(*closed);
    return closing;
}

// ------------------------------------------------------------------------------------------- Cash drawer

Money VildoRepository::cashOnHand()
{
    // A movement belongs to the drawer of its shift's register; one booked outside any shift to the first.
    return Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(cm.amount_minor), 0) AS total FROM cash_movements cm "
                       "LEFT JOIN shifts s ON s.id = cm.shift_id WHERE COALESCE(s.cash_register_id, 1) = ?"),
        {m_cashRegisterId}));
}

// The total is shown to anyone with report rights, and to everyone else only while no shift at
// this register is open; an empty employee therefore sees it only between shifts.
bool VildoRepository::_drawerTotalShownTo(const std::optional<Employee>& employee)
{
    // The right that already shows every cash movement of a day; a cashier counting blind lacks it.
    if (employee && employee->can(Permission::viewReports))
        return true;
    // EXISTS yields 1 or 0, so zero means no open shift here.
    return _db()
               .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM shifts WHERE closed_at IS NULL "
                                      "AND cash_register_id = ?)"),
                       {m_cashRegisterId})
               .toInt() == 0;
}

// Archived employees are not looked up, so an archived or missing actor is treated like a reader
// with no rights.
bool VildoRepository::drawerTotalShown()
{
    std::optional<Employee> reader;
    if (const auto actor = m_auditService.actorId())
        reader =
            db::selectRecord<Employee>(_db(),
                                       QStringLiteral("SELECT ") + columns::employee +
                                           QStringLiteral(" FROM employees WHERE id = ? AND archived = 0"),
                                       {*actor});
    return _drawerTotalShownTo(reader);
}

CashSummary VildoRepository::cashSummary()
{
    // The day's sums are filtered by time only, so they cover every register, while onHand is this
    // register's drawer alone.
    const Period today = Period::day(m_clock->now());
    // Shortage and surplus rows fall in no CASE and are not summed; cash expenses, booked as
    // collections, show in collected.
    const QVariantMap sums =
        _db()
            .select(
                QStringLiteral(
                    "SELECT "
                    "COALESCE(SUM(CASE WHEN type = 'sale' THEN amount_minor END), 0) AS cash_sales_minor, "
                    "-COALESCE(SUM(CASE WHEN type = 'return' THEN amount_minor END), 0) AS refunded_minor, "
                    "-COALESCE(SUM(CASE WHEN type = 'collection' THEN amount_minor END), 0) AS "
                    "collected_minor, "
                    "COALESCE(SUM(CASE WHEN type = 'deposit' THEN amount_minor END), 0) AS deposited_minor "
                    "FROM cash_movements WHERE created_at >= ? AND created_at < ?"),
                {today.sqlStart(), today.sqlEnd()})
            .first();
    // An empty onHand tells the caller the drawer total is hidden from the current reader.
    return {
        .onHand = drawerTotalShown() ? std::optional<Money>(cashOnHand()) : std::nullopt,
        .cashSales = readMoney(sums, QStringLiteral("cash_sales")),
        .refunded = readMoney(sums, QStringLiteral("refunded")),
        .collected = readMoney(sums, QStringLiteral("collected")),
        .deposited = readMoney(sums, QStringLiteral("deposited")),
    };
}

// Inserts one movement as given; callers check permission and amount first and pass a signed
// amount, positive adding to the drawer and negative taking out.
void VildoRepository::_recordCash(Money amount, std::optional<qint64> employeeId, const QString& note,
                                  std::optional<qint64> shiftId, CashMovementType type,
                                  const QString& refType, std::optional<qint64> refId)
{
    _db().run(QStringLiteral(
                  "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, "
                  "ref_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
              {cashMovementCode(type), amount.minor(), note, db::nullable(employeeId), db::nullable(shiftId),
               refType, db::nullable(refId), _nowStamp()});
}

void VildoRepository::moveCash(Money amount, const QString& note, CashMovementType type)
{
    // Booked for whoever is logged in, never for a name the caller passes.
    const Employee actor = _requirePermission(Permission::cash);
    // Only collections and deposits pass; any other movement type is refused.
    const bool collection = type == CashMovementType::collection;
    if (!collection && type != CashMovementType::deposit)
        throw UserError(QStringLiteral("Неверный тип операции"));
    // At least one minor unit; zero and negative amounts are refused.
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму"));
    const QString trimmedNote = note.trimmed();
    m_databaseService.transaction([&] {
        // Checked inside the transaction, so nothing can take the cash out in between.
        const Money onHand = cashOnHand();
        if (collection && onHand < amount) {
            // The refusal must not tell a blind-counting cashier what the drawer holds.
            throw UserError(_drawerTotalShownTo(actor) ? QStringLiteral("В кассе только ") + onHand.toString()
                                                       : QStringLiteral("В кассе недостаточно наличных"));
        }
        // A collection is stored negative and a deposit positive, tied to the actor's open shift
        // at this register if there is one.
        _recordCash(collection ? -amount : amount, actor.id(), trimmedNote, _openShiftId(actor.id()), type);
        m_auditService.record(
            AuditAction::cashMoved, QStringLiteral("cash"),
            {.newValue = (collection ? QStringLiteral("Инкассация ") : QStringLiteral("Внесение ")) +
                         amount.toString(),
             .reason = trimmedNote});
    });
}

// ---------------------------------------------------------------------------------------------- Expenses

qint64 VildoRepository::addExpense(Money amount, qint64 categoryId, const QString& counterparty,
                                   const QString& documentNumber, const QString& note,
                                   PaymentMethod paymentMethod, const QDateTime& spentAt)
{
    const qint64 employeeId = _requirePermission(Permission::manageExpenses).id();
    // A mixed payment is refused as an invalid argument, not as a user error with a message.
    if (paymentMethod == PaymentMethod::mixed)
        throw std::invalid_argument("an expense is paid one way");
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму расхода"));
    return m_databaseService.transaction([&] {
        const auto categories =
            _db().select(QStringLiteral("SELECT name FROM expense_categories WHERE id = ?"), {categoryId});
        // An unknown category is refused before anything is written.
        if (categories.isEmpty())
            throw UserError(QStringLiteral("Статья расхода не найдена"));
        const QString categoryName = categories.first().value(QStringLiteral("name")).toString();
        // Stored with no supplier and an empty attachment path.
        _db().run(
            QStringLiteral(
                "INSERT INTO expenses (category_id, amount_minor, spent_at, payment_method, supplier_id, "
                "counterparty, document_number, attachment_path, note, employee_id, created_at) "
                "VALUES (?, ?, ?, ?, NULL, ?, ?, '', ?, ?, ?)"),
            {categoryId, amount.minor(), Period::formatForSql(spentAt), paymentMethodCode(paymentMethod),
             counterparty.trimmed(), documentNumber.trimmed(), note.trimmed(), employeeId, _nowStamp()});
        const qint64 expenseId = _db().lastInsertId();
        // Only cash expenses touch the drawer; they are booked as a collection, so they lower
        // cashOnHand and show in the day's collected sum.
        if (paymentMethod == PaymentMethod::cash) {
            // This check runs inside the same transaction as the expense insert above.
            if (cashOnHand() < amount)
                throw UserError(QStringLiteral("В кассе недостаточно наличных"));
            _recordCash(-amount, employeeId, QStringLiteral("Расход: ") + categoryName,
                        _openShiftId(employeeId), CashMovementType::collection, QStringLiteral("expense"),
                        expenseId);
        }
        m_auditService.record(AuditAction::expenseRecorded, QStringLiteral("expense"),
                              {.entityId = expenseId,
                               .newValue = categoryName + QStringLiteral(": ") + amount.toString(),
                               .reason = note.trimmed()});
        return expenseId;
    });
}

// Removes the expense row only; the audit entry keeps its amount and the reason, which must not be
// blank.
void VildoRepository::deleteExpense(qint64 id, const QString& reason)
{
    _requirePermission(Permission::manageExpenses);
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину удаления"));
    m_databaseService.transaction([&] {
        const auto rows =
            _db().select(QStringLiteral("SELECT amount_minor FROM expenses WHERE id = ?"), {id});
        if (rows.isEmpty())
            throw UserError(QStringLiteral("Расход не найден"));
        _db().run(QStringLiteral("DELETE FROM expenses WHERE id = ?"), {id});
        m_auditService.record(AuditAction::expenseRecorded, QStringLiteral("expense"),
                              {.entityId = id,
                               .oldValue = readMoney(rows.first(), QStringLiteral("amount")).toString(),
                               .newValue = QStringLiteral("удалён"),
                               .reason = trimmedReason});
    });
}

QList<Expense> VildoRepository::listExpenses(const QDateTime& first, const QDateTime& last)
{
    const Period period = Period::days(first, last);
    // Read once, so every row is built against the same moment.
    const QDateTime now = m_clock->now();
    // Newest spending first, with the id breaking ties between expenses at the same time.
    return db::selectRecords<Expense>(
        _db(),
        QStringLiteral("SELECT ") + columns::expense +
            QStringLiteral(" FROM expenses e JOIN expense_categories c ON c.id = e.category_id "
                           "WHERE e.spent_at >= ? AND e.spent_at < ? ORDER BY e.spent_at DESC, e.id DESC"),
        {period.sqlStart(), period.sqlEnd()},
        [&now](const QVariantMap& row) { return Expense::fromMap(row, now); });
}

QList<ExpenseCategory> VildoRepository::expenseCategories()
{
    // Archived categories are left out; the rest come in case-folded name order.
    return db::selectRecords<ExpenseCategory>(
        _db(),
        QStringLiteral("SELECT ") + columns::expenseCategory +
            QStringLiteral(" FROM expense_categories WHERE archived = 0 ORDER BY name COLLATE CASEFOLD"));
}

} // namespace vildo
