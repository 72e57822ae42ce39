/*
 * Tests the repository's cash drawer: opening and closing shifts, cash movements and their checks,
 * shift reports, daily summaries and expenses. Each check runs under the employee set with actAs.
 * CashTest extends RepositoryTest: SetUp adds a cashier with sell and cash rights and acts as
 * them, and tests switch the actor to probe permissions. cashSale writes sale and movement rows
 * directly, so drawer figures can be tested apart from the sales code. The drawer total is the sum
 * of cash_movements amounts, with payments out stored as negative amounts.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

class CashTest : public test::RepositoryTest
{
protected:
    // Holds 0 until SetUp has added the employee.
    qint64 cashier = 0;

    void SetUp() override
    {
        // The base fixture's setup runs first. The cashier is then added through its helpers and
        // made the acting employee.
        RepositoryTest::SetUp();
        cashier =
            addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell,cash"));
        actAs(cashier);
    }

    // A cash sale as the sales code will book it: the sale row and its drawer movement.
    void cashSale(qint64 shift, Money total, const char* method = "cash")
    {
        db().run(QStringLiteral("INSERT INTO sales (total_minor, payment_method, employee_id, shift_id) "
                                "VALUES (?, ?, ?, ?)"),
                 {total.minor(), QString::fromLatin1(method), cashier, shift});
        // Card sales book only the sale row. Every other method also books a positive drawer
        // movement.
        if (QLatin1String(method) != QLatin1String("card")) {
            // The lastInsertId argument is evaluated while the parameter list is built, before the
            // second INSERT runs. So it is the sale's id.
            db().run(QStringLiteral(
                         "INSERT INTO cash_movements (type, amount_minor, employee_id, shift_id, ref_type, "
                         "ref_id) VALUES ('sale', ?, ?, ?, 'sale', ?)"),
                     {total.minor(), cashier, shift, db().lastInsertId()});
        }
    }
};

} // namespace

TEST_F(CashTest, ShiftCountsItsOwnMovementsAndClosesWithTheCountedCash)
{
    const auto shift = repo->openShift(cashier);
    EXPECT_EQ(shift.openingCash, Money());
    EXPECT_TRUE(shift.isOpen());
    EXPECT_EQ(shift.openedAt, clock->now());
    // Opening twice is the same shift and no second audit row.
    EXPECT_EQ(repo->openShift(cashier).id, shift.id);
    EXPECT_EQ(auditCount(QStringLiteral("shift.opened")), 1);

    // Expected drawer: 250 cash, minus the 100 collection, gives 150. The 90 card sale shows only
    // as the card total.
    cashSale(shift.id, rub(250));
    cashSale(shift.id, rub(90), "card");
    repo->moveCash(rub(100), QStringLiteral(" в банк "), CashMovementType::collection);

    ShiftReport report = repo->shiftReport(shift.id);
    EXPECT_EQ(report.expectedCash, rub(150));
    EXPECT_EQ(report.cashSales, rub(250));
    EXPECT_EQ(report.cardTotal, rub(90));
    EXPECT_EQ(report.collections, rub(100));
    EXPECT_EQ(report.otherMovements, Money());

    // A difference closed with a blank or whitespace-only note is refused. Closing with the reason
    // books a shortage movement of -1000 minor units, so the drawer holds the counted 140.
    EXPECT_EQ(userErrorOf([&] { repo->closeShift(cashier, QStringLiteral("  "), rub(140)); }),
              QStringLiteral("Расхождение -10,00\u00A0₽ — опишите причину"));
    report = repo->closeShift(cashier, QStringLiteral("Сдача"), rub(140));
    EXPECT_EQ(report.differenceMoney(), rub(-10));
    EXPECT_EQ(repo->cashOnHand(), rub(140));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT amount_minor FROM cash_movements WHERE type = 'shortage'"))
                  .toLongLong(),
              -1000);
    EXPECT_EQ(userErrorOf([&] { repo->closeShift(cashier, {}, rub(140)); }),
              QStringLiteral("Нет открытой смены"));

    // The next shift opens with what was counted; a surplus is booked the other way.
    const auto next = repo->openShift(cashier);
    EXPECT_EQ(next.openingCash, rub(140));
    repo->closeShift(cashier, QStringLiteral("Нашлось"), rub(145));
    EXPECT_EQ(repo->cashOnHand(), rub(145));
    // Exact cash needs no comment and books nothing.
    repo->openShift(cashier);
    const int movements = db().scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")).toInt();
    repo->closeShift(cashier, {}, rub(145));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")).toInt(), movements);
}

// The 1000 deposited before opening becomes the opening cash. Expected: 1000 + 200 - 300 = 900.
// The administrator's collection shows as otherMovements, so counting 900 leaves no difference and
// books no shortage or surplus.
TEST_F(CashTest, CashMovedByOthersDuringTheShiftIsNoShortage)
{
    repo->moveCash(rub(1000), {}, CashMovementType::deposit);
    const auto shift = repo->openShift(cashier);
    cashSale(shift.id, rub(200));
    // The administrator pays a supplier from the same drawer while the shift is open.
    actAs(administratorId);
    repo->moveCash(rub(300), QStringLiteral("Поставщику"), CashMovementType::collection);

    actAs(cashier);
    const ShiftReport report = repo->shiftReport(shift.id);
    EXPECT_EQ(report.expectedCash, rub(900));
    EXPECT_EQ(report.otherMovements, rub(-300));
    const ShiftReport closed = repo->closeShift(cashier, {}, rub(900));
    EXPECT_EQ(closed.differenceMoney(), Money());
    EXPECT_EQ(repo->cashOnHand(), rub(900));
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM cash_movements WHERE type IN ('shortage', 'surplus')"))
                  .toInt(),
              0);
    // The report of a closed shift still gives the same expected cash.
    EXPECT_EQ(repo->shiftReport(shift.id).expectedCash, rub(900));
}

TEST_F(CashTest, MovingCashIsCheckedAndAudited)
{
    // A sale movement cannot be booked by hand. A zero amount is refused, and so is a collection
    // above the drawer's 50.
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(5), {}, CashMovementType::sale); }),
              QStringLiteral("Неверный тип операции"));
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(Money(), {}, CashMovementType::deposit); }),
              QStringLiteral("Введите сумму"));
    repo->moveCash(rub(50), {}, CashMovementType::deposit);
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(60), {}, CashMovementType::collection); }),
              QStringLiteral("В кассе только 50,00\u00A0₽"));
    EXPECT_EQ(repo->cashOnHand(), rub(50));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT new_value FROM audit_log WHERE action = 'cash.moved'")).toString(),
        QStringLiteral("Внесение 50,00\u00A0₽"));

    // The new employee is created without the cash right, so moving cash is refused.
    const qint64 seller = addEmployee(QStringLiteral("Вера"));
    actAs(seller);
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(5), {}, CashMovementType::deposit); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    // Nobody opens or closes another person's shift, but an administrator may.
    EXPECT_EQ(userErrorOf([&] { repo->openShift(cashier); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    actAs(administratorId);
    EXPECT_NO_THROW(repo->openShift(cashier));
}

// Today's figures follow the clock. The deposit's fixed stamp lies outside today, so deposited
// stays zero, while onHand sums every row: 10000 + 2500 - 500 = 12000. Refunds are reported as a
// positive 500.
TEST_F(CashTest, SummaryCountsTodayAndTheDrawerCountsEverything)
{
    db().run(
        QStringLiteral("INSERT INTO cash_movements (type, amount_minor, created_at) VALUES "
                       "('deposit', 10000, '2024-04-30 10:00:00'), ('sale', 2500, ?), ('return', -500, ?)"),
        {Period::formatForSql(clock->now()), Period::formatForSql(clock->now())});
    const CashSummary summary = repo->cashSummary();
    EXPECT_EQ(summary.onHand, Money::fromMinor(12000));
    EXPECT_EQ(summary.cashSales, Money::fromMinor(2500));
    EXPECT_EQ(summary.refunded, Money::fromMinor(500));
    EXPECT_EQ(summary.deposited, Money());
}

// While a shift is open, the drawer total is withheld from anyone without the reports right and
// from no actor. It is shown to a holder of that right and to an administrator. With no open
// shift, everyone sees it.
TEST_F(CashTest, WhileAShiftAwaitsItsBlindCountTheDrawerTotalIsForReportReadersOnly)
{
    repo->moveCash(rub(6323), {}, CashMovementType::deposit);
    const qint64 reader = addEmployee(QStringLiteral("Инна"), QStringLiteral("cashier"),
                                      QStringLiteral("sell,cash,view_reports"));
    const qint64 other =
        addEmployee(QStringLiteral("Галина"), QStringLiteral("cashier"), QStringLiteral("sell,cash"));

    struct Case
    {
        const char* who;
        std::optional<qint64> employee; // none: nobody logged in
        bool shownDuringShift;
    };
    const QList<Case> cases = {
        {"the cashier who will count", cashier, false},
        // The drawer is shared: a colleague could tell the counting cashier.
        {"another cashier", other, false},
        {"a holder of the reports right", reader, true},
        {"an administrator", administratorId, true},
        {"nobody", std::nullopt, false},
    };
    // Leaves the chosen actor in place afterwards, which is why the test calls actAs again before
    // acting as the cashier.
    const auto onHandFor = [&](const Case& c) {
        if (c.employee)
            actAs(*c.employee);
        else
            repo->clearActor();
        return repo->cashSummary().onHand;
    };
    // With no shift open there is no count to keep blind.
    for (const Case& c : cases)
        EXPECT_EQ(onHandFor(c), std::optional<Money>(rub(6323))) << c.who;
    actAs(cashier);
    repo->openShift(cashier);
    for (const Case& c : cases) {
        const std::optional<Money> shown = onHandFor(c);
        EXPECT_EQ(shown.has_value(), c.shownDuringShift) << c.who;
        if (shown) {
            EXPECT_EQ(*shown, rub(6323)) << c.who;
        }
    }

    // Nor does a collection above the drawer's content give the figure away.
    actAs(cashier);
    // For a cashier during the blind count, the refusal gives a generic message. The
    // administrator's refusal quotes the drawer's content.
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(9000), {}, CashMovementType::collection); }),
              QStringLiteral("В кассе недостаточно наличных"));
    actAs(administratorId);
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(9000), {}, CashMovementType::collection); }),
              QStringLiteral("В кассе только 6\u00A0323,00\u00A0₽"));
    // Once the shift is closed the cashier sees the drawer again.
    actAs(cashier);
    repo->closeShift(cashier, {}, rub(6323));
    EXPECT_EQ(repo->cashSummary().onHand, std::optional<Money>(rub(6323)));
}

TEST_F(CashTest, ExpensesAreRecordedPaidAndDeletedWithTheirAuditRows)
{
    // manage_expenses is granted on top of the cashier's rights. The first category stands for
    // rent.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell,cash,manage_expenses' WHERE id = ?"),
             {cashier});
    const Shift shift = repo->openShift(cashier);
    const qint64 rent =
        db().scalar(QStringLiteral("SELECT id FROM expense_categories ORDER BY id LIMIT 1")).toLongLong();
    const QString rentName =
        db().scalar(QStringLiteral("SELECT name FROM expense_categories WHERE id = ?"), {rent}).toString();
    const QDateTime spent = clock->now();

    // All three refusals happen before anything is written: a zero amount, an unknown category,
    // and a cash expense with an empty drawer.
    EXPECT_EQ(userErrorOf([&] { repo->addExpense(Money(), rent, {}, {}, {}, PaymentMethod::cash, spent); }),
              QStringLiteral("Введите сумму расхода"));
    EXPECT_EQ(userErrorOf([&] { repo->addExpense(rub(1), 9999, {}, {}, {}, PaymentMethod::cash, spent); }),
              QStringLiteral("Статья расхода не найдена"));
    EXPECT_EQ(userErrorOf([&] { repo->addExpense(rub(1), rent, {}, {}, {}, PaymentMethod::cash, spent); }),
              QStringLiteral("В кассе недостаточно наличных"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM expenses")).toInt(), 0);

    // A bank payment leaves the drawer untouched. Only the later cash expense books a movement,
    // taking 100 down to 70, stamped with the cashier, their shift and the clock.
    const qint64 byCard =
        repo->addExpense(rub(5000), rent, QStringLiteral(" ООО Аренда "), QStringLiteral("12"),
                         QStringLiteral("май"), PaymentMethod::bank, spent);
    EXPECT_EQ(repo->cashOnHand(), Money());
    repo->moveCash(rub(100), {}, CashMovementType::deposit);
    repo->addExpense(rub(30), rent, {}, {}, {}, PaymentMethod::cash, spent);
    EXPECT_EQ(repo->cashOnHand(), rub(70));
    const auto paid =
        db().select(QStringLiteral("SELECT note, employee_id, shift_id, created_at FROM cash_movements "
                                   "WHERE ref_type = 'expense'"));
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].value(QStringLiteral("note")).toString(), QStringLiteral("Расход: ") + rentName);
    EXPECT_EQ(paid[0].value(QStringLiteral("employee_id")).toLongLong(), cashier);
    EXPECT_EQ(paid[0].value(QStringLiteral("shift_id")).toLongLong(), shift.id);
    EXPECT_EQ(paid[0].value(QStringLiteral("created_at")).toString(), Period::formatForSql(clock->now()));

    // Both expenses fall on the same moment. The bank one, recorded first, comes second in the
    // list. The counterparty is stored trimmed.
    const auto listed = repo->listExpenses(spent, spent);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].id(), byCard);
    EXPECT_EQ(listed[1].counterparty(), QStringLiteral("ООО Аренда"));
    EXPECT_EQ(listed[1].categoryName(), rentName);

    // Deletion needs a non-blank reason and an existing id. The reason is stored trimmed.
    EXPECT_EQ(userErrorOf([&] { repo->deleteExpense(byCard, QStringLiteral(" ")); }),
              QStringLiteral("Укажите причину удаления"));
    EXPECT_EQ(userErrorOf([&] { repo->deleteExpense(9999, QStringLiteral("ошибка")); }),
              QStringLiteral("Расход не найден"));
    repo->deleteExpense(byCard, QStringLiteral(" ошибка "));
    // Two recording rows plus one deletion row, all under "expense.recorded". The deletion keeps
    // the amount as old_value.
    const auto rows = db().select(QStringLiteral("SELECT old_value, new_value, reason FROM audit_log "
                                                 "WHERE action = 'expense.recorded' ORDER BY id"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(),
              rentName + QStringLiteral(": 5\u00A0000,00\u00A0₽"));
    EXPECT_EQ(rows[2].value(QStringLiteral("old_value")).toString(),
              QStringLiteral("5\u00A0000,00\u00A0₽"));
    EXPECT_EQ(rows[2].value(QStringLiteral("reason")).toString(), QStringLiteral("ошибка"));
    EXPECT_EQ(repo->listExpenses(spent, spent).size(), 1);
    EXPECT_FALSE(repo->expenseCategories().isEmpty());
}

// Movements are booked to the acting employee and that employee's own open shift, never to another
// open shift.
TEST_F(CashTest, CashIsBookedForTheLoggedInEmployeeAndHisShiftOnly)
{
    // Another employee with an open shift of his own.
    const qint64 other =
        addEmployee(QStringLiteral("Галина"), QStringLiteral("cashier"), QStringLiteral("sell,cash"));
    actAs(other);
    const Shift othersShift = repo->openShift(other);
    actAs(cashier);
    const Shift mine = repo->openShift(cashier);

    repo->moveCash(rub(20), QStringLiteral("размен"), CashMovementType::deposit);
    const auto rows =
        db().select(QStringLiteral("SELECT employee_id, shift_id, created_at FROM cash_movements"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("employee_id")).toLongLong(), cashier);
    EXPECT_EQ(rows[0].value(QStringLiteral("shift_id")).toLongLong(), mine.id);
    EXPECT_NE(rows[0].value(QStringLiteral("shift_id")).toLongLong(), othersShift.id);
    // Stamped by the program's clock, so it is in today's summary even when the engine's day differs.
    EXPECT_EQ(rows[0].value(QStringLiteral("created_at")).toString(), Period::formatForSql(clock->now()));
    EXPECT_EQ(repo->cashSummary().deposited, rub(20));

    // An administrator without a shift books with no shift.
    actAs(administratorId);
    repo->moveCash(rub(5), {}, CashMovementType::collection);
    const auto adminRow =
        db().select(QStringLiteral("SELECT employee_id, shift_id FROM cash_movements ORDER BY id DESC"));
    EXPECT_EQ(adminRow[0].value(QStringLiteral("employee_id")).toLongLong(), administratorId);
    EXPECT_FALSE(adminRow[0].value(QStringLiteral("shift_id")).isValid());
}

// For a closed shift with no stored expected cash, the expected figure is rebuilt from its own
// rows: 50 opening + 300 sale - 40 collection = 310. The shortage row and the unlinked deposit are
// not counted, and counted cash stays empty.
TEST_F(CashTest, AnOldClosedShiftWithoutItsExpectedCashCountsItsOwnMovements)
{
    // As a first-generation database left it: closed, no expected cash stored, and today's drawer different.
    db().run(QStringLiteral("INSERT INTO shifts (id, employee_id, opened_at, closed_at, opening_cash_minor) "
                            "VALUES (90, ?, '2023-01-10 06:00:00', '2023-01-10 15:00:00', 5000)"),
             {cashier});
    cashSale(90, rub(300));
    db().run(QStringLiteral(
        "INSERT INTO cash_movements (type, amount_minor, shift_id) VALUES ('collection', -4000, 90), "
        "('shortage', -700, 90), ('deposit', 99900, NULL)"));
    const ShiftReport report = repo->shiftReport(90);
    EXPECT_EQ(report.expectedCash, rub(50 + 300 - 40));
    EXPECT_EQ(report.otherMovements, Money());
    EXPECT_FALSE(report.countedCash.has_value());
}
