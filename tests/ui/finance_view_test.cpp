/*
 * Drives the shop's finance page through the shared money-pages fixture. Each test queues handlers
 * in `answers`, clicks a page button that opens a dialog, runs the event loop with `settle()`, and
 * then checks the repository, the snack bar and the visible rows. `recordExpense` builds one
 * reusable handler that fills the expense dialog and saves it, so a test handler can do its own
 * checks first and finish with it. Cash expenses are checked against the drawer that `putCash`
 * seeds, and bank ones leave the drawer untouched. Rights decide which controls show, and
 * `ProfitCard` is checked on a hand-built report. The last test fills a month of data and saves
 * screenshots of the finance and taxes pages under three tax regimes.
 */
#include "ui/features/finance/date_dialog.h"
#include "ui/features/finance/delete_expense_dialog.h"
#include "ui/features/finance/expense_dialog.h"
#include "ui/features/finance/finance_view.h"
#include "ui/features/finance/profit_card.h"
#include "ui/money_pages_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace vildo::test {
namespace {

// Adds two helpers to the money-pages fixture: one seeds the cash drawer and one fills the expense
// dialog. Both work through the fixture's repository, clock and dialog queue.
class FinanceViewTest : public MoneyPagesTest
{
protected:
    // Writes a deposit row straight into `cash_movements` in kopecks, so `putCash(5000)` stores
    // 500000 and `cashOnHand` starts at 5000 ₽. Each test calls it before opening the page.
    void putCash(qint64 roubles)
    {
        db().run(
            QStringLiteral("INSERT INTO cash_movements (type, amount_minor, note) VALUES ('deposit', ?, '')"),
            {roubles * 100});
    }

    // Fills the expense dialog and presses "Записать"; the dialog's own result is returned.
    std::function<int(QDialog*)> recordExpense(const QString& category, const QString& amount,
                                               const QString& method, const QString& document = {},
                                               QString* messageInDialog = nullptr)
    {
        // The handler runs later, from the fixture's exec handler, after `recordExpense` has
        // returned. That is why the arguments are captured by value. A non-null `messageInDialog`
        // must still be alive when the dialog opens.
        return [=](QDialog* dialog) {
            auto* categories = child<QComboBox>(dialog, QStringLiteral("expenseCategory"));
            // `findText` gives -1 for a category the combo does not list, and index -1 clears the
            // selection. The dialog would then see no category chosen.
            categories->setCurrentIndex(categories->findText(category));
            type(child<QLineEdit>(dialog, QStringLiteral("expenseAmount")), amount);
            // `method` is the object name of a payment button: `payCash`, `payBank` or `payCard`,
            // as the tests use them.
            child<QPushButton>(dialog, method)->click();
            // A fixed counterparty is typed every time. It reappears after the date in the row
            // subtitle.
            type(child<QLineEdit>(dialog, QStringLiteral("expenseCounterparty")), QStringLiteral("ИП Сомов"));
            type(child<QLineEdit>(dialog, QStringLiteral("expenseDocument")), document);
            child<QPushButton>(dialog, QStringLiteral("saveExpense"))->click();
            // Read while the dialog is still up, because a refused save shows its message inside
            // the dialog rather than in the main window.
            if (messageInDialog)
                *messageInDialog = snackIn(dialog);
            // The dialog's result is Accepted only if the save went through. After a refusal the
            // first test still sees Rejected here.
            return dialog->result();
        };
    }
};

// The fixture's clock stands at 15 March 2026, 12:00. The period therefore runs from the first of
// the month to today, and the page starts empty.
TEST_F(FinanceViewTest, ACashExpenseLowersTheDrawerAndShowsInThePeriod)
{
    putCash(5000);
    QWidget* page = open(QStringLiteral("finance"));
    ASSERT_NE(qobject_cast<FinanceView*>(page), nullptr);
    EXPECT_EQ(child<QPushButton>(page, QStringLiteral("financePeriod"))->text(),
              QStringLiteral("01.03.2026 — 15.03.2026"));
    EXPECT_EQ(visibleChildren<QLabel>(page, QStringLiteral("noExpenses")).size(), 1);

    // No category first: the dialog says so and stays; then the expense goes through.
    QString refused;
    // The same dialog is used twice: first a save with no category, then the normal fill through
    // `recordExpense`.
    answers.push_back([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Расход магазина"));
        // A new expense is dated today until another day is picked.
        EXPECT_EQ(text(dialog, QStringLiteral("expenseDate")), QStringLiteral("Дата: 15.03.2026"));
        type(child<QLineEdit>(dialog, QStringLiteral("expenseAmount")), QStringLiteral("100"));
        child<QPushButton>(dialog, QStringLiteral("saveExpense"))->click();
        refused = snackIn(dialog);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // `type()` appends key events to what is in the field. Without clearing, the amount would
        // become "1001 500,50".
        child<QLineEdit>(dialog, QStringLiteral("expenseAmount"))->clear();
        return recordExpense(QStringLiteral("Хозяйственные расходы"), QStringLiteral("1 500,50"),
                             QStringLiteral("payCash"))(dialog);
    });
    child<QPushButton>(page, QStringLiteral("addExpense"))->click();
    settle();
    EXPECT_EQ(refused, QStringLiteral("Выберите статью расхода"));
    // On success the message appears in the main window's snack bar, not in the closed dialog.
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Расход записан"));
    // "1 500,50" reads as 150050 kopecks: the space groups thousands and the comma marks kopecks.
    // So 500000 − 150050 = 349950 remain in the drawer.
    EXPECT_EQ(repo->cashOnHand(), Money::fromMinor(500000 - 150050));

    const auto shown = visibleChildren<QWidget>(page, QStringLiteral("expenseRow"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(text(shown[0], QStringLiteral("expenseTitle")), QStringLiteral("Хозяйственные расходы"));
    EXPECT_EQ(text(shown[0], QStringLiteral("expenseSubtitle")), QStringLiteral("15.03.2026 · ИП Сомов"));
    EXPECT_EQ(text(shown[0], QStringLiteral("expenseAmount")), moneyText(Money::fromMinor(150050)));
    // No document was typed, so the row carries the no-document marker, and the counter below
    // counts it.
    EXPECT_NE(shown[0]->findChild<QLabel*>(QStringLiteral("noDocumentIcon")), nullptr);
    EXPECT_EQ(text(page, QStringLiteral("expensesTotal")), moneyText(Money::fromMinor(150050)));
    EXPECT_EQ(text(page, QStringLiteral("withoutDocument")),
              QStringLiteral("Без подтверждающего документа: 1"));
    // Booked at the moment the dialog opened, so it counts in today's local day.
    EXPECT_EQ(finance->expenses().at(0).spentAt(), clock->now());

    // A bank expense with its invoice: no warning, the drawer untouched, newest first.
    clock->advanceSeconds(60);
    answers.push_back(recordExpense(QStringLiteral("Аренда"), QStringLiteral("30000"),
                                    QStringLiteral("payBank"), QStringLiteral("Счёт 17")));
    child<QPushButton>(page, QStringLiteral("addExpense"))->click();
    settle();
    const auto both = visibleChildren<QWidget>(page, QStringLiteral("expenseRow"));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(text(both[0], QStringLiteral("expenseTitle")), QStringLiteral("Аренда"));
    // A bank expense with a document shows no marker. The counter stays at 1 and the drawer keeps
    // 349950.
    EXPECT_EQ(both[0]->findChild<QLabel*>(QStringLiteral("noDocumentIcon")), nullptr);
    EXPECT_EQ(repo->cashOnHand(), Money::fromMinor(500000 - 150050));
    EXPECT_EQ(text(page, QStringLiteral("withoutDocument")),
              QStringLiteral("Без подтверждающего документа: 1"));
}

// The drawer holds 10000 kopecks and "100,01" asks for 10001. One kopeck over is enough to be
// refused.
TEST_F(FinanceViewTest, ACashExpenseAboveTheDrawerStaysInTheDialogAndRecordsNothing)
{
    putCash(100);
    QWidget* page = open(QStringLiteral("finance"));
    QString message;
    answers.push_back(recordExpense(QStringLiteral("Доставка"), QStringLiteral("100,01"),
                                    QStringLiteral("payCash"), {}, &message));
    child<QPushButton>(page, QStringLiteral("addExpense"))->click();
    settle();
    EXPECT_EQ(message, QStringLiteral("В кассе недостаточно наличных"));
    // A range from now to now covers today's expenses. Nothing was booked, the drawer stays at 100
    // ₽ and the empty label is still shown.
    EXPECT_TRUE(repo->listExpenses(clock->now(), clock->now()).isEmpty());
    EXPECT_EQ(repo->cashOnHand(), rub(100));
    EXPECT_EQ(visibleChildren<QLabel>(page, QStringLiteral("noExpenses")).size(), 1);
}

// Two handlers are queued in order. Inside the first, clicking `changeExpenseDate` opens the date
// picker, which takes the second handler before the click returns.
TEST_F(FinanceViewTest, APickedDayIsBookedAtItsLocalMidnight)
{
    QWidget* page = open(QStringLiteral("finance"));
    answers.push_back([&](QDialog* dialog) {
        child<QPushButton>(dialog, QStringLiteral("changeExpenseDate"))->click();
        EXPECT_EQ(text(dialog, QStringLiteral("expenseDate")), QStringLiteral("Дата: 01.03.2026"));
        return recordExpense(QStringLiteral("Реклама"), QStringLiteral("990"),
                             QStringLiteral("payCard"))(dialog);
    });
    answers.push_back([](QDialog* dialog) {
        auto* picker = qobject_cast<DateDialog*>(dialog);
        EXPECT_NE(picker, nullptr);
        // The first day of the period is picked, so the expense must still count in that period
        // after storage.
        picker->setDate(QDate(2026, 3, 1));
        return int(QDialog::Accepted);
    });
    child<QPushButton>(page, QStringLiteral("addExpense"))->click();
    settle();
    // Midnight in Moscow is still February in UTC: the first day of the period must keep it.
    ASSERT_EQ(finance->expenses().size(), 1);
    // The stored time is local midnight of the picked day, not noon and not a UTC instant.
    EXPECT_EQ(finance->expenses().at(0).spentAt(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    const auto shown = visibleChildren<QWidget>(page, QStringLiteral("expenseRow"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(text(shown[0], QStringLiteral("expenseSubtitle")).startsWith(QStringLiteral("01.03.2026")));
}

TEST_F(FinanceViewTest, DeletingNeedsAReasonAndKeepsTheCashTakenOut)
{
    putCash(1000);
    // The expense is booked through the repository, as cash, under the first listed category.
    const qint64 category = repo->expenseCategories().at(0).id();
    repo->addExpense(rub(250), category, {}, {}, QStringLiteral("лампы"), PaymentMethod::cash, clock->now());
    QWidget* page = open(QStringLiteral("finance"));
    ASSERT_EQ(visibleChildren<QWidget>(page, QStringLiteral("expenseRow")).size(), 1);

    QString summary;
    answers.push_back([&](QDialog* dialog) {
        summary = text(dialog, QStringLiteral("deleteSummary"));
        // Accepting with an empty reason is refused. The snack bar says so and the row stays.
        return int(QDialog::Accepted); // the reason left empty
    });
    child<QToolButton>(page, QStringLiteral("deleteExpense"))->click();
    settle();
    // The summary joins the category and the amount. Here the first listed category reads
    // "Аренда".
    EXPECT_EQ(summary, QStringLiteral("Аренда · ") + moneyText(rub(250)));
    EXPECT_EQ(snackIn(app.get()), QStringLiteral("Укажите причину удаления"));
    ASSERT_EQ(visibleChildren<QWidget>(page, QStringLiteral("expenseRow")).size(), 1);

    answers.push_back([&](QDialog* dialog) {
        // The second attempt types a reason and confirms inside the dialog, so the dialog's own
        // result is returned.
        type(child<QLineEdit>(dialog, QStringLiteral("deleteReason")), QStringLiteral("записан дважды"));
        child<QPushButton>(dialog, QStringLiteral("confirmDelete"))->click();
        return dialog->result();
    });
    child<QToolButton>(page, QStringLiteral("deleteExpense"))->click();
    settle();
    EXPECT_TRUE(visibleChildren<QWidget>(page, QStringLiteral("expenseRow")).isEmpty());
    // 1000 − 250 = 750 ₽: removing the expense does not put its cash back in the drawer.
    EXPECT_EQ(repo->cashOnHand(), rub(750));
    EXPECT_EQ(text(page, QStringLiteral("expensesTotal")), moneyText(Money()));
}

TEST_F(FinanceViewTest, WhatEachRightShows)
{
    putCash(1000);
    repo->addExpense(rub(40), repo->expenseCategories().at(0).id(), {}, {}, {}, PaymentMethod::cash,
                     clock->now());
    // One row per set of rights: the comma-joined permission string and which parts of the page it
    // should reveal.
    struct Case
    {
        const char* permissions;
        bool addAndDelete;
        bool profit;
    };
    const Case cases[] = {
        {"manage_expenses", true, false},
        {"view_profit", false, true},
        {"manage_expenses,view_profit", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permissions);
        // The permission string also serves as the employee's name, so the trace label reads the
        // same. `logInAs` then gives that employee a PIN and logs in.
        const qint64 id = addEmployee(QString::fromLatin1(c.permissions), QStringLiteral("cashier"),
                                      QString::fromLatin1(c.permissions));
        logInAs(id);
        QWidget* page = open(QStringLiteral("finance"));
        ASSERT_NE(qobject_cast<FinanceView*>(page), nullptr);
        // The add button and each row's delete button follow `manage_expenses`. The profit card
        // follows `view_profit`.
        EXPECT_EQ(child<QPushButton>(page, QStringLiteral("addExpense"))->isVisibleTo(page), c.addAndDelete);
        EXPECT_EQ(visibleChildren<QToolButton>(page, QStringLiteral("deleteExpense")).size(),
                  c.addAndDelete ? 1 : 0);
        EXPECT_EQ(child<ProfitCard>(page, QStringLiteral("profitCard"))->isVisibleTo(page), c.profit);
        // Every right still lists the one existing expense.
        EXPECT_EQ(visibleChildren<QWidget>(page, QStringLiteral("expenseRow")).size(), 1);
    }
}

// Builds the card alone, with no page or repository, to check its arithmetic and colouring.
TEST_F(FinanceViewTest, ProfitCardShowsTheManagementProfit)
{
    ProfitCard card;
    ProfitReport report;
    report.revenue = rub(12500);
    report.cost = rub(7200);
    report.writeOffs = rub(500);
    report.expenses = rub(1800);
    report.incoming = rub(9000);
    report.outgoing = rub(10000);
    card.setReport(report);
    // Gross 12500 − 7200 = 5300; net 5300 − 500 − 1800 = 3000; cash flow 9000 − 10000 = −1000.
    // Costs are shown negated.
    const QList<std::pair<const char*, Money>> lines = {
        {"profitRevenue", rub(12500)},  {"profitCost", rub(-7200)},     {"profitGross", rub(5300)},
        {"profitWriteOffs", rub(-500)}, {"profitExpenses", rub(-1800)}, {"profitNet", rub(3000)},
        {"profitCashFlow", rub(-1000)},
    };
    for (const auto& [name, amount] : lines) {
        SCOPED_TRACE(name);
        auto* label = child<QLabel>(&card, QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), moneyText(amount));
        // A line takes the error tone exactly when its amount is below zero.
        EXPECT_EQ(label->property(AppTheme::toneProperty).toString() == QLatin1String("error"),
                  amount.minor() < 0);
    }
}

} // namespace
} // namespace vildo::test

namespace vildo::test {
namespace {

// A small shop's March: sales with their cost, a write-off, rent and bills, a few cash purchases.
TEST_F(FinanceViewTest, ScreenshotsOfTheMoneyAndTaxesPages)
{
    putCash(15000);
    // Daily totals in kopecks for the March days with trade; days 1, 8 and 15 have none.
    const QList<std::pair<int, qint64>> days = {{2, 1850000},  {3, 2123000},  {4, 1764050},  {5, 2480000},
                                                {6, 3105000},  {7, 2890000},  {9, 1990000},  {10, 2245000},
                                                {11, 2012000}, {12, 2675000}, {13, 3340000}, {14, 2950000}};
    for (const auto& [day, total] : days) {
        const QDateTime morning(QDate(2026, 3, day), QTime(11, 20));
        // 70% of each day is a cash sale at 11:20, costed at 62% of itself, with integer division.
        // For day 2, 1850000 gives a 1295000 sale costing 802900.
        rows.sale(morning, total * 7 / 10, total * 7 / 10 * 62 / 100);
        // A matching `sale` cash movement is written, so the drawer holds the cash takings as well
        // as the opening 15000 ₽.
        db().run(QStringLiteral("INSERT INTO cash_movements (type, amount_minor, note, ref_type, created_at) "
                                "VALUES ('sale', ?, '', 'sale', ?)"),
                 {total * 7 / 10, ReportRows::stamp(morning)});
        // The other 30% goes by card at 18:05. For day 2 that is 555000, costing 344100.
        rows.sale(QDateTime(QDate(2026, 3, day), QTime(18, 5)), total * 3 / 10, total * 3 / 10 * 62 / 100,
                  QStringLiteral("card"));
    }
    // Sales before March: day 1 lands on 11 January and 4 February, and day 15 on 25 January and
    // 18 February. The February card sales are 1.2 times the total and have zero cost.
    for (const auto& [day, total] : QList<std::pair<int, qint64>>{{1, 1420000}, {15, 980000}}) {
        rows.sale(QDateTime(QDate(2026, 1, 10 + day), QTime(12, 0)), total);
        rows.sale(QDateTime(QDate(2026, 2, 3 + day), QTime(12, 0)), total * 12 / 10, 0,
                  QStringLiteral("card"));
    }
    rows.document(QStringLiteral("writeoff"), 184000, QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    // Looks an expense category up by name and returns 0 when none matches.
    auto categoryId = [this](const QString& name) {
        for (const ExpenseCategory& c : repo->expenseCategories())
            if (c.name() == name)
                return c.id();
        return qint64(0);
    };
    // One expense to book: the day in March, the category name, the amount in kopecks, the payment
    // method, the counterparty, the document and the note.
    struct Spent
    {
        int day;
        const char* category;
        qint64 kopecks;
        PaymentMethod method;
        QString counterparty;
        QString document;
        QString note;
    };
    const Spent spent[] = {
        {1, "Аренда", 4500000, PaymentMethod::bank, QStringLiteral("ИП Гаврилова Н. С."),
         QStringLiteral("Счёт № 12"), QStringLiteral("март")},
        {3,
         "Хозяйственные расходы",
         86000,
         PaymentMethod::cash,
         QStringLiteral("Хозмаг на Ленина"),
         {},
         QStringLiteral("пакеты, перчатки")},
        {5,
         "Коммунальные услуги",
         684055,
         PaymentMethod::bank,
         QStringLiteral("ООО «Водоканал»"),
         QStringLiteral("Акт 0305/17"),
         {}},
        {7,
         "Связь и интернет",
         120000,
         PaymentMethod::card,
         QStringLiteral("ПАО «Ростелеком»"),
         QStringLiteral("Чек 4481"),
         {}},
        {10,
         "Доставка",
         250000,
         PaymentMethod::cash,
         QStringLiteral("Грузотакси"),
         {},
         QStringLiteral("привоз овощей")},
        {12,
         "Эквайринг",
         193240,
         PaymentMethod::bank,
         QStringLiteral("Сбербанк"),
         QStringLiteral("Выписка"),
         {}},
    };
    // Each expense is booked at 15:00 on its day, directly through the repository.
    for (const Spent& s : spent)
        repo->addExpense(Money::fromMinor(s.kopecks), categoryId(QString::fromUtf8(s.category)),
                         s.counterparty, s.document, s.note, s.method,
                         QDateTime(QDate(2026, 3, s.day), QTime(15, 0)));
    // The first two shots use the `usnIncome` regime, with one fixed contribution of 1324700
    // kopecks dated 10 March.
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncome);
    repo->recordTaxContribution(Money::fromMinor(1324700), QStringLiteral("Фиксированный взнос за I квартал"),
                                QDateTime(QDate(2026, 3, 10), QTime(0, 0)));

    // Each page is shot at its own height, so the taxes page fits in one image.
    app->resize(1366, 900);
    open(QStringLiteral("finance"));
    shoot(app.get(), QStringLiteral("finance-page"));
    app->resize(1366, 1500);
    open(QStringLiteral("taxes"));
    shoot(app.get(), QStringLiteral("taxes-page"));

    // The same March under «Доходы минус расходы»: milk sold from a half-paid receipt and from opening stock.
    const qint64 milk = rows.product(QStringLiteral("Молоко «Простоквашино» 3,2 %, 1 л"));
    const qint64 dairy = rows.supplier(QStringLiteral("ООО «Молочный двор»"));
    const qint64 receipt =
        rows.document(QStringLiteral("receipt"), 9600000, QDateTime(QDate(2026, 2, 25), QTime(9, 0)), dairy);
    const qint64 received = rows.batch(milk, receipt, 8000, 1200);
    const qint64 opening = rows.batch(milk, std::nullopt, 7500, 200);
    const QDateTime evening(QDate(2026, 3, 14), QTime(19, 0));
    // The 14 March sale of 9975000, costing 8325000, draws on both batches.
    const qint64 milkSale = rows.sale(evening, 9975000, 8325000);
    rows.consume(received, milk, milkSale, 900, 8000, evening);
    rows.consume(opening, milk, milkSale, 150, 7500, evening);
    repo->paySupplier(Money::fromMinor(4800000), SupplierPaymentKind::payment, PaymentMethod::bank,
                      QStringLiteral("половина за молоко"), QDateTime(QDate(2026, 3, 12), QTime(10, 0)), dairy);
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncomeExpense);
    // The period is set again with its own bounds after the regime changes, before the page is
    // shot.
    taxes->setPeriod(taxes->first(), taxes->last());
    app->resize(1366, 1500);
    shoot(app.get(), QStringLiteral("taxes-page-expenses"));

    // The patent costs 3600000 kopecks and runs from 1 January to 31 December.
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::psn);
    repo->saveTaxPatent(Money::fromMinor(3600000), QStringLiteral("Розничная торговля"),
                        QStringLiteral("7701260000123"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    taxes->setPeriod(taxes->first(), taxes->last());
    app->resize(1366, 900);
    shoot(app.get(), QStringLiteral("taxes-page-patent"));
}

} // namespace
} // namespace vildo::test
