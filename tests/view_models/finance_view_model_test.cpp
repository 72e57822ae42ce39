/*
 * Tests FinanceViewModel. Its default period runs from the start of the current month up to now.
 * It loads expenses, their total, the count without a document and a profit report. Every call
 * checks the logged-in employee's rights again. The fixture sets the clock, builds the view model,
 * logs in as administrator and picks the first expense category. It also puts 100000 minor units,
 * rub(1000), into the cash table, so cash expenses have money to draw on.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/finance_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class FinanceStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<FinanceViewModel> finance;
    qint64 category = 0;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Ten past one at night: still the day before in the stored UTC text.
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(1, 10)));
        finance = std::make_unique<FinanceViewModel>(*repo);
        actAs(administratorId);
        category = repo->expenseCategories().at(0).id();
        db().run(QStringLiteral(
            "INSERT INTO cash_movements (type, amount_minor, note) VALUES ('deposit', 100000, '')"));
    }
};

} // namespace

TEST_F(FinanceStateTest, StartsWithTheMonthSoFarAndCountsExpensesWithoutDocuments)
{
    // The month so far: from midnight on its first day up to the clock's time.
    EXPECT_EQ(finance->start(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(finance->end(), clock->now());
    EXPECT_FALSE(finance->loaded());

    repo->addExpense(rub(120), category, {}, QStringLiteral("Акт 5"), {}, PaymentMethod::bank, clock->now());
    repo->addExpense(rub(30), category, {}, {}, {}, PaymentMethod::cash, clock->now());
    // One second before the month starts, so it falls outside the default period.
    repo->addExpense(rub(7), category, {}, {}, {}, PaymentMethod::card,
                     QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(-1)); // last day of February
    QSignalSpy spy(finance.get(), &FinanceViewModel::changed);
    finance->load();
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(finance->expenses().size(), 2);
    EXPECT_EQ(finance->expensesTotal(), rub(150));
    // Only the 30 expense has no document text; the 120 one carries one.
    EXPECT_EQ(finance->withoutDocument(), 1);
    EXPECT_FALSE(finance->categories().isEmpty());
    ASSERT_TRUE(finance->profitReport().has_value());
    EXPECT_EQ(finance->profitReport()->expenses, rub(150));

    // setPeriod alone brings in the earlier month's 7 expense, with no load call after it.
    finance->setPeriod(QDateTime(QDate(2026, 2, 1), QTime(0, 0)), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    EXPECT_EQ(finance->expensesTotal(), rub(7));
}

TEST_F(FinanceStateTest, AFailurePassesThroughAndLeavesTheStateAlone)
{
    finance->load();
    QSignalSpy spy(finance.get(), &FinanceViewModel::changed);
    // 1001 is one more than the 1000 in the till. The blank reason is reported even though no
    // expense has been added in this test.
    const QList<std::pair<QString, std::function<void()>>> cases = {
        {QStringLiteral("Введите сумму расхода"),
         [&] { finance->addExpense(Money(), category, {}, {}, {}, PaymentMethod::bank, clock->now()); }},
        {QStringLiteral("В кассе недостаточно наличных"),
         [&] { finance->addExpense(rub(1001), category, {}, {}, {}, PaymentMethod::cash, clock->now()); }},
        {QStringLiteral("Укажите причину удаления"),
         [&] { finance->deleteExpense(1, QStringLiteral("  ")); }},
        {QStringLiteral("Расход не найден"), [&] { finance->deleteExpense(999, QStringLiteral("ошибка")); }},
    };
    for (const auto& [message, action] : cases) {
        SCOPED_TRACE(message.toStdString());
        EXPECT_EQ(userErrorOf(action), message);
    }
    // No failure emitted changed, nothing was stored and the cash is still the 1000 put in.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(finance->expenses().isEmpty());
    EXPECT_EQ(repo->cashOnHand(), rub(1000));
}

TEST_F(FinanceStateTest, RightsAreReadAgainOnEveryCall)
{
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    const qint64 viewer =
        addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"), QStringLiteral("view_profit"));
    actAs(viewer);
    finance->load();
    // view_profit alone gives the report but not expense changes; manage_expenses alone gives the
    // reverse below.
    EXPECT_TRUE(finance->profitReport().has_value());
    EXPECT_FALSE(finance->canManageExpenses());
    EXPECT_EQ(userErrorOf([&] {
                  finance->addExpense(rub(5), category, {}, {}, {}, PaymentMethod::bank, clock->now());
              }),
              refused);

    const qint64 clerk =
        addEmployee(QStringLiteral("Кира"), QStringLiteral("cashier"), QStringLiteral("manage_expenses"));
    actAs(clerk);
    finance->load();
    EXPECT_FALSE(finance->profitReport().has_value());
    finance->addExpense(rub(5), category, {}, {}, {}, PaymentMethod::bank, clock->now());
    EXPECT_EQ(finance->expenses().size(), 1);

    // The right taken away while she is logged in.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell' WHERE id = ?"), {clerk});
    // The loaded list still holds the expense, but the delete checks the rights afresh and is
    // refused; load is refused too, and the stored expense stays.
    EXPECT_EQ(
        userErrorOf([&] { finance->deleteExpense(finance->expenses().at(0).id(), QStringLiteral("дубль")); }),
        refused);
    EXPECT_EQ(userErrorOf([&] { finance->load(); }), refused);
    EXPECT_EQ(repo->listExpenses(clock->now(), clock->now()).size(), 1);
}
