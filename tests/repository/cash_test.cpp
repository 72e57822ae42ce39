#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

Money rub(qint64 roubles)
{
    return Money::fromMinor(roubles * 100);
}

class CashTest : public test::RepositoryTest
{
protected:
    qint64 cashier = 0;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        cashier = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"), QStringLiteral("sell,cash"));
        actAs(cashier);
    }

    qint64 shiftId(const QVariantMap& shift) { return shift.value(QStringLiteral("id")).toLongLong(); }

    // A cash sale as the sales code will book it: the sale row and its drawer movement.
    void cashSale(qint64 shift, Money total, const char* method = "cash")
    {
        db().run(QStringLiteral("INSERT INTO sales (total_minor, payment_method, employee_id, shift_id) "
                                "VALUES (?, ?, ?, ?)"),
                 {total.minor(), QString::fromLatin1(method), cashier, shift});
        if (QLatin1String(method) != QLatin1String("card")) {
            db().run(QStringLiteral("INSERT INTO cash_movements (type, amount_minor, employee_id, shift_id, ref_type, "
                                    "ref_id) VALUES ('sale', ?, ?, ?, 'sale', ?)"),
                     {total.minor(), cashier, shift, db().lastInsertId()});
        }
    }
};

} // namespace

TEST_F(CashTest, ShiftCountsItsOwnMovementsAndClosesWithTheCountedCash)
{
    const auto shift = repo->openShift(cashier);
    EXPECT_EQ(Money::fromSql(shift.value(QStringLiteral("opening_cash_minor"))), Money());
    // Opening twice is the same shift and no second audit row.
    EXPECT_EQ(shiftId(repo->openShift(cashier)), shiftId(shift));
    EXPECT_EQ(auditCount(QStringLiteral("shift.opened")), 1);

    cashSale(shiftId(shift), rub(250));
    cashSale(shiftId(shift), rub(90), "card");
    repo->moveCash(rub(100), cashier, QStringLiteral(" в банк "), QStringLiteral("collection"));

    ShiftReport report = repo->shiftReport(shiftId(shift));
    EXPECT_EQ(report.expectedCash, rub(150));
    EXPECT_EQ(report.cashSales, rub(250));
    EXPECT_EQ(report.cardTotal, rub(90));
    EXPECT_EQ(report.collections, rub(100));
    EXPECT_EQ(report.otherMovements, Money());

    EXPECT_EQ(userErrorOf([&] { repo->closeShift(cashier, QStringLiteral("  "), rub(140)); }),
              QStringLiteral("Расхождение -10,00\u00A0₽ — опишите причину"));
    report = repo->closeShift(cashier, QStringLiteral("Сдача"), rub(140));
    EXPECT_EQ(report.differenceMoney(), rub(-10));
    EXPECT_EQ(repo->cashOnHand(), rub(140));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT amount_minor FROM cash_movements WHERE type = 'shortage'")).toLongLong(),
              -1000);
    EXPECT_EQ(userErrorOf([&] { repo->closeShift(cashier, {}, rub(140)); }), QStringLiteral("Нет открытой смены"));

    // The next shift opens with what was counted; a surplus is booked the other way.
    const auto next = repo->openShift(cashier);
    EXPECT_EQ(Money::fromSql(next.value(QStringLiteral("opening_cash_minor"))), rub(140));
    repo->closeShift(cashier, QStringLiteral("Нашлось"), rub(145));
    EXPECT_EQ(repo->cashOnHand(), rub(145));
    // Exact cash needs no comment and books nothing.
    repo->openShift(cashier);
    const int movements = db().scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")).toInt();
    repo->closeShift(cashier, {}, rub(145));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements")).toInt(), movements);
}

TEST_F(CashTest, CashMovedByOthersDuringTheShiftIsNoShortage)
{
    repo->moveCash(rub(1000), cashier, {}, QStringLiteral("deposit"));
    const auto shift = repo->openShift(cashier);
    cashSale(shiftId(shift), rub(200));
    // The administrator pays a supplier from the same drawer while the shift is open.
    actAs(administratorId);
    repo->moveCash(rub(300), administratorId, QStringLiteral("Поставщику"), QStringLiteral("collection"));

    actAs(cashier);
    const ShiftReport report = repo->shiftReport(shiftId(shift));
    EXPECT_EQ(report.expectedCash, rub(900));
    EXPECT_EQ(report.otherMovements, rub(-300));
    const ShiftReport closed = repo->closeShift(cashier, {}, rub(900));
    EXPECT_EQ(closed.differenceMoney(), Money());
    EXPECT_EQ(repo->cashOnHand(), rub(900));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cash_movements WHERE type IN ('shortage', 'surplus')")).toInt(),
              0);
    EXPECT_EQ(repo->shiftReport(shiftId(shift)).expectedCash, rub(900));
}

TEST_F(CashTest, MovingCashIsCheckedAndAudited)
{
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(5), cashier, {}, QStringLiteral("gift")); }),
              QStringLiteral("Неверный тип операции"));
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(Money(), cashier, {}, QStringLiteral("deposit")); }),
              QStringLiteral("Введите сумму"));
    repo->moveCash(rub(50), cashier, {}, QStringLiteral("deposit"));
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(60), cashier, {}, QStringLiteral("collection")); }),
              QStringLiteral("В кассе только 50,00\u00A0₽"));
    EXPECT_EQ(repo->cashOnHand(), rub(50));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT new_value FROM audit_log WHERE action = 'cash.moved'")).toString(),
              QStringLiteral("Внесение 50,00\u00A0₽"));

    const qint64 seller = addEmployee(QStringLiteral("Вера"));
    actAs(seller);
    EXPECT_EQ(userErrorOf([&] { repo->moveCash(rub(5), seller, {}, QStringLiteral("deposit")); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    // Nobody opens or closes another person's shift, but an administrator may.
    EXPECT_EQ(userErrorOf([&] { repo->openShift(cashier); }), QStringLiteral("Недостаточно прав для этого действия"));
    actAs(administratorId);
    EXPECT_NO_THROW(repo->openShift(cashier));
}

TEST_F(CashTest, SummaryCountsTodayAndTheDrawerCountsEverything)
{
    db().run(QStringLiteral("INSERT INTO cash_movements (type, amount_minor, created_at) VALUES "
                            "('deposit', 10000, '2024-04-30 10:00:00'), ('sale', 2500, ?), ('return', -500, ?)"),
             {Period::formatForSql(clock->now()), Period::formatForSql(clock->now())});
    const auto summary = repo->cashSummary();
    EXPECT_EQ(summary.value(QStringLiteral("onHand")), Money::fromMinor(12000));
    EXPECT_EQ(summary.value(QStringLiteral("cashSales")), Money::fromMinor(2500));
    EXPECT_EQ(summary.value(QStringLiteral("refunded")), Money::fromMinor(500));
    EXPECT_EQ(summary.value(QStringLiteral("deposited")), Money());
}

TEST_F(CashTest, ExpensesAreRecordedPaidAndDeletedWithTheirAuditRows)
{
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell,cash,manage_expenses' WHERE id = ?"), {cashier});
    const qint64 rent = db().scalar(QStringLiteral("SELECT id FROM expense_categories ORDER BY id LIMIT 1")).toLongLong();
    const QString rentName = db().scalar(QStringLiteral("SELECT name FROM expense_categories WHERE id = ?"), {rent}).toString();
    const QDateTime spent = clock->now();

    EXPECT_EQ(userErrorOf([&] { repo->addExpense(Money(), rent, {}, {}, cashier, {}, QStringLiteral("cash"), spent); }),
              QStringLiteral("Введите сумму расхода"));
    EXPECT_EQ(userErrorOf([&] { repo->addExpense(rub(1), 9999, {}, {}, cashier, {}, QStringLiteral("cash"), spent); }),
              QStringLiteral("Статья расхода не найдена"));
    EXPECT_EQ(userErrorOf([&] { repo->addExpense(rub(1), rent, {}, {}, cashier, {}, QStringLiteral("cash"), spent); }),
              QStringLiteral("В кассе недостаточно наличных"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM expenses")).toInt(), 0);

    const qint64 byCard = repo->addExpense(rub(5000), rent, QStringLiteral(" ООО Аренда "), QStringLiteral("12"),
                                           cashier, QStringLiteral("май"), QStringLiteral("bank"), spent);
    EXPECT_EQ(repo->cashOnHand(), Money());
    repo->moveCash(rub(100), cashier, {}, QStringLiteral("deposit"));
    repo->addExpense(rub(30), rent, {}, {}, cashier, {}, QStringLiteral("cash"), spent);
    EXPECT_EQ(repo->cashOnHand(), rub(70));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT note FROM cash_movements WHERE ref_type = 'expense'")).toString(),
              QStringLiteral("Расход: ") + rentName);

    const auto listed = repo->listExpenses(spent, spent);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].id(), byCard);
    EXPECT_EQ(listed[1].counterparty(), QStringLiteral("ООО Аренда"));
    EXPECT_EQ(listed[1].categoryName(), rentName);

    EXPECT_EQ(userErrorOf([&] { repo->deleteExpense(byCard, QStringLiteral(" ")); }),
              QStringLiteral("Укажите причину удаления"));
    EXPECT_EQ(userErrorOf([&] { repo->deleteExpense(9999, QStringLiteral("ошибка")); }), QStringLiteral("Расход не найден"));
    repo->deleteExpense(byCard, QStringLiteral(" ошибка "));
    const auto rows = db().select(QStringLiteral("SELECT old_value, new_value, reason FROM audit_log "
                                                 "WHERE action = 'expense.recorded' ORDER BY id"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), rentName + QStringLiteral(": 5\u00A0000,00\u00A0₽"));
    EXPECT_EQ(rows[2].value(QStringLiteral("old_value")).toString(), QStringLiteral("5\u00A0000,00\u00A0₽"));
    EXPECT_EQ(rows[2].value(QStringLiteral("reason")).toString(), QStringLiteral("ошибка"));
    EXPECT_EQ(repo->listExpenses(spent, spent).size(), 1);
    EXPECT_FALSE(repo->expenseCategories().isEmpty());
}
