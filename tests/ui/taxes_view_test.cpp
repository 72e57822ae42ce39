/*
 * Widget tests of the taxes page, run on the MoneyPagesTest fixture. Each test seeds sales,
 * expenses, goods or patents through rows and repo, saves a tax profile, opens the "taxes" page
 * and checks the labels, progress bars and exported files it produces. The dialogs the page opens
 * are answered in turn by the lambdas pushed onto answers. Each click, profile save or period
 * change is followed by settle(), so the page re-renders before cards are looked up again. Cards
 * are found by object name among visible children, so a card pointer is fetched again after every
 * re-render rather than kept.
 */
#include "ui/features/finance/date_range_dialog.h"
#include "ui/features/taxes/taxes_view.h"
#include "ui/money_pages_fixture.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace vildo::test {
namespace {

// Helpers shared by the tests: fixed 2026 timestamps, opening the page under a chosen regime, and
// looking up labels and visible cards.
class TaxesViewTest : public MoneyPagesTest
{
protected:
    // Local times in the small hours: a day earlier in the stored UTC texts.
    static QDateTime at(int month, int day, int hour = 1)
    {
        // The hour defaults to 1, so at(3, 2) is 02.03.2026 01:30 local time. The minutes are
        // always 30.
        return QDateTime(QDate(2026, month, day), QTime(hour, 30));
    }

    QWidget* openWith(TaxRegime regime, bool hasEmployees = false, BusinessForm form = BusinessForm::ip)
    {
        // The profile is saved before the page opens, so its first render already shows the
        // regime's cards and not the prompt.
        repo->saveTaxProfile(form, hasEmployees, regime);
        return open(QStringLiteral("taxes"));
    }

    static bool hasLabel(QWidget* parent, const QString& text)
    {
        // findChildren walks every descendant, hidden ones included, and the text must match
        // exactly, markup and spacing too.
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    // The card of that name in what the page shows now.
    static QWidget* card(QWidget* page, const QString& name)
    {
        const auto shown = visibleChildren<QWidget>(page, name);
        // Null when no visible widget has the name and also when several do, so a duplicated card
        // fails the same checks as a missing one.
        return shown.size() == 1 ? shown[0] : nullptr;
    }
};

TEST_F(TaxesViewTest, ANewShopShowsThePromptUntilARegimeIsChosen)
{
    // Without openWith no profile is saved, which is the state of a new shop.
    QWidget* page = open(QStringLiteral("taxes"));
    ASSERT_NE(qobject_cast<TaxesView*>(page), nullptr);
    EXPECT_NE(card(page, QStringLiteral("taxPrompt")), nullptr);
    EXPECT_EQ(card(page, QStringLiteral("taxNotice")), nullptr);
    EXPECT_TRUE(hasLabel(page, QStringLiteral("Выберите налоговый режим")));

    // Runs when configureTaxes opens the profile dialog. Returning the dialog's result after the
    // save click lets the page see whether it was accepted.
    answers.push_back([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Налоговый режим"));
        // A shop that never chose starts from УСН «Доходы».
        EXPECT_TRUE(child<QRadioButton>(dialog, QStringLiteral("regimeUsnIncome"))->isChecked());
        child<QPushButton>(dialog, QStringLiteral("saveProfile"))->click();
        return dialog->result();
    });
    child<QPushButton>(page, QStringLiteral("configureTaxes"))->click();
    settle();
    // The regime was stored by the dialog's save, not set by the test.
    EXPECT_EQ(repo->taxProfile().taxRegime, TaxRegime::usnIncome);
    // After the choice the prompt is gone and the УСН «Доходы» cards appear, while the cards for
    // other regimes stay absent.
    for (const char* shown : {"taxNotice", "usnIncomeCard", "taxCalendarCard", "incomeCard"})
        EXPECT_NE(card(page, QString::fromLatin1(shown)), nullptr) << shown;
    for (const char* absent : {"taxPrompt", "usnExpenseCard", "patentsCard"})
        EXPECT_EQ(card(page, QString::fromLatin1(absent)), nullptr) << absent;
    EXPECT_TRUE(hasLabel(page, QStringLiteral("Индивидуальный предприниматель · УСН «Доходы»")));
}

TEST_F(TaxesViewTest, SixPercentReducedByContributionsWithAndWithoutEmployees)
{
    // 1 000 000 of income in February, so the 6 % tax below is 60 000.
    rows.sale(at(2, 10), rub(1000000).minor());
    QWidget* page = openWith(TaxRegime::usnIncome);

    // The contribution goes in through its dialog; an empty amount is refused there first.
    QString refused;
    // The first save click has an empty amount, and its snack text is kept so it can be compared
    // once the dialog closes. The second click is made after both fields are filled.
    answers.push_back([&](QDialog* dialog) {
        child<QPushButton>(dialog, QStringLiteral("saveContribution"))->click();
        refused = snackIn(dialog);
        type(child<QLineEdit>(dialog, QStringLiteral("contributionAmount")), QStringLiteral("70 000"));
        type(child<QLineEdit>(dialog, QStringLiteral("contributionNote")),
             QStringLiteral("Фиксированный взнос"));
        child<QPushButton>(dialog, QStringLiteral("saveContribution"))->click();
        return dialog->result();
    });
    child<QPushButton>(page, QStringLiteral("addContribution"))->click();
    settle();
    EXPECT_EQ(refused, QStringLiteral("Введите сумму взноса"));

    struct Case
    {
        bool hasEmployees;
        qint64 reduction;
        qint64 payable;
        bool cappedNote;
    };
    // Without employees the whole tax goes: the note about employees would be untrue there.
    for (const Case& c : {Case{false, 60000, 0, false}, Case{true, 30000, 30000, true}}) {
        SCOPED_TRACE(c.hasEmployees);
        // The profile is changed through the taxes view model while the page stays open, so
        // settle() must let the page redraw before the card is read.
        taxes->saveProfile(BusinessForm::ip, c.hasEmployees, TaxRegime::usnIncome);
        settle();
        // Looked up again each round because the redraw may replace the card widget.
        QWidget* usn = card(page, QStringLiteral("usnIncomeCard"));
        ASSERT_NE(usn, nullptr);
        EXPECT_EQ(text(usn, QStringLiteral("usnIncome")), moneyText(rub(1000000)));
        EXPECT_EQ(text(usn, QStringLiteral("usnRate")), QStringLiteral("6 %"));
        EXPECT_EQ(text(usn, QStringLiteral("usnTax")), moneyText(rub(60000)));
        EXPECT_EQ(text(usn, QStringLiteral("usnContributions")), moneyText(rub(70000)));
        EXPECT_EQ(text(usn, QStringLiteral("usnReduction")), moneyText(rub(c.reduction)));
        EXPECT_EQ(text(usn, QStringLiteral("usnPayable")), moneyText(rub(c.payable)));
        EXPECT_EQ(usn->findChild<QLabel*>(QStringLiteral("usnCapped")) != nullptr, c.cappedNote);
    }

    // Before the parameters start, the card says so and shows nothing else.
    taxes->setPeriod(QDateTime(QDate(2025, 10, 1), QTime(0, 0)), QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    settle();
    // A period in late 2025, before the rate parameter has any value, so the card shows only the
    // error text and has no payable row.
    QWidget* usn = card(page, QStringLiteral("usnIncomeCard"));
    ASSERT_NE(usn, nullptr);
    EXPECT_EQ(text(usn, QStringLiteral("usnError")),
              QStringLiteral("Для «usn_income_rate» нет значения, действующего на выбранную дату. Обновите "
                             "налоговые настройки."));
    EXPECT_EQ(usn->findChild<QLabel*>(QStringLiteral("usnPayable")), nullptr);
}

TEST_F(TaxesViewTest, FifteenPercentFallsBackToTheOnePercentMinimum)
{
    // Income of 100 000 in March.
    rows.sale(at(3, 2), rub(100000).minor());
    repo->login(QStringLiteral("2793"));
    // An expense of 98 000 made through the repository after logging in. The two empty arguments
    // leave it without a document, which the undocumented count below relies on.
    repo->addExpense(rub(98000), repo->expenseCategories().at(0).id(), QStringLiteral("ИП Гусев"), {}, {},
                     PaymentMethod::bank, at(3, 3));
    // The default period covers only part of the year here.
    QWidget* page = openWith(TaxRegime::usnIncomeExpense);
    // Part of the year: the advance payment, with no minimum tax.
    QWidget* usn = card(page, QStringLiteral("usnExpenseCard"));
    ASSERT_NE(usn, nullptr);
    EXPECT_EQ(text(usn, QStringLiteral("usnxMinimum")), moneyText(rub(0)));
    // For part of the year it is an advance payment: 15 % of (100 000 − 98 000) = 300, and the
    // minimum is shown as 0.
    EXPECT_EQ(text(usn, QStringLiteral("usnxDue")), moneyText(rub(300)));

    // The whole tax year compares the tax with the minimum.
    const QDate first = at(3, 2).date();
    // The full calendar year of the sale's date switches the card to the year-end comparison with
    // the minimum tax.
    taxes->setPeriod(QDate(first.year(), 1, 1).startOfDay(), QDate(first.year(), 12, 31).startOfDay());
    settle();
    usn = card(page, QStringLiteral("usnExpenseCard"));
    ASSERT_NE(usn, nullptr);
    EXPECT_EQ(text(usn, QStringLiteral("usnxRecognised")), moneyText(rub(98000)));
    EXPECT_EQ(text(usn, QStringLiteral("usnxBase")), moneyText(rub(2000)));
    EXPECT_EQ(text(usn, QStringLiteral("usnxOrdinary")), moneyText(rub(300)));
    EXPECT_EQ(text(usn, QStringLiteral("usnxMinimum")), moneyText(rub(1000)));
    // The ordinary tax is 300 and 1 % of the 100 000 income is 1 000. The larger amount, 1 000, is
    // due, and the card labels it as the minimum tax.
    EXPECT_EQ(text(usn, QStringLiteral("usnxDue")), moneyText(rub(1000)));
    EXPECT_TRUE(hasLabel(usn, QStringLiteral("К уплате — минимальный налог")));
    EXPECT_TRUE(hasLabel(usn, QStringLiteral("Налог 15 %")));
    EXPECT_TRUE(hasLabel(usn, QStringLiteral("Минимальный налог 1 % с дохода")));
    // Counts the 98 000 expense above, the only expense in the shop.
    EXPECT_EQ(text(usn, QStringLiteral("usnxUndocumented")),
              QStringLiteral(
                  "Расходов без подтверждающего документа: 1. Такой расход налоговая может не принять."));
    // The base of 2 000 is positive, so there is no loss row.
    EXPECT_EQ(usn->findChild<QLabel*>(QStringLiteral("usnxLoss")), nullptr);
}

// Goods sold but not yet an expense are told apart: those owed to a supplier, and opening stock, which no
// payment will ever make an expense.
TEST_F(TaxesViewTest, GoodsOwedToASupplierAndGoodsWithoutADocumentAreShownApart)
{
    const qint64 tea = rows.product(QStringLiteral("Чай"));
    const qint64 supplier = rows.supplier(QStringLiteral("Чайный дом"));
    // A supplier receipt of 100 that is not yet paid.
    const qint64 receipt = rows.document(QStringLiteral("receipt"), rub(100).minor(), at(2, 1), supplier);
    // 10 units at 10 each, tied to that receipt.
    const qint64 received = rows.batch(tea, receipt, rub(10).minor(), 10);
    // 10 units at 3 each with no receipt document: opening stock.
    const qint64 opening = rows.batch(tea, std::nullopt, rub(3).minor(), 10);
    const qint64 sale = rows.sale(at(3, 2), rub(500).minor(), rub(46).minor());
    // 4 units from the received batch: 4 × 10 = 40 of cost.
    rows.consume(received, tea, sale, 4, rub(10).minor(), at(3, 2));
    // 2 units from the opening batch: 2 × 3 = 6 of cost.
    rows.consume(opening, tea, sale, 2, rub(3).minor(), at(3, 2));

    QWidget* page = openWith(TaxRegime::usnIncomeExpense);
    QWidget* usn = card(page, QStringLiteral("usnExpenseCard"));
    ASSERT_NE(usn, nullptr);
    // While the supplier is unpaid none of the 40 counts as an expense. It is reported as pending,
    // and the 6 is reported on its own line.
    EXPECT_EQ(text(usn, QStringLiteral("usnxGoods")), moneyText(rub(0)));
    EXPECT_EQ(text(usn, QStringLiteral("usnxPending")),
              QStringLiteral("Ещё ") + moneyText(rub(40)) +
                  QStringLiteral(" нельзя учесть: товар продан, но поставщику не оплачен"));
    EXPECT_EQ(text(usn, QStringLiteral("usnxWithoutDocument")),
              QStringLiteral("Товар на ") + moneyText(rub(6)) +
                  QStringLiteral(" продан без документа поступления (начальные остатки): в расходы он не входит"));

    // Paid in full: nothing is owed, the opening stock is still apart.
    repo->login(QStringLiteral("2793"));
    // Paying the whole 100 receipt makes the 40 of goods sold recognisable.
    repo->paySupplier(rub(100), SupplierPaymentKind::payment, PaymentMethod::bank, {}, at(3, 3), supplier);
    // A March period that includes the payment on 3 March.
    taxes->setPeriod(at(3, 1), at(3, 31));
    settle();
    usn = card(page, QStringLiteral("usnExpenseCard"));
    ASSERT_NE(usn, nullptr);
    // The 40 now counts as goods expense and the pending line is gone. The opening stock line
    // stays, because no payment covers goods without a document.
    EXPECT_EQ(text(usn, QStringLiteral("usnxGoods")), moneyText(rub(40)));
    EXPECT_EQ(usn->findChild<QLabel*>(QStringLiteral("usnxPending")), nullptr);
    EXPECT_NE(usn->findChild<QLabel*>(QStringLiteral("usnxWithoutDocument")), nullptr);
}

TEST_F(TaxesViewTest, APatentOverItsLimitIsWarnedAndOneNearItIsOrange)
{
    // 61 000 000 in February and 51 000 000 in March, each to be measured against a single
    // patent's period.
    rows.sale(at(2, 10), rub(61000000).minor());
    rows.sale(at(3, 5), rub(51000000).minor());
    QWidget* page = openWith(TaxRegime::psn);
    // Before any patent exists the page shows the empty-list label.
    EXPECT_NE(child<QLabel>(page, QStringLiteral("noPatents")), nullptr);

    // The first patent through its dialog, with its period picked.
    answers.push_back([&](QDialog* dialog) {
        // The dialog proposes the whole of 2026 until the period is changed.
        EXPECT_EQ(text(dialog, QStringLiteral("patentPeriod")),
                  QStringLiteral("Период: 01.01.2026 — 31.12.2026"));
        type(child<QLineEdit>(dialog, QStringLiteral("patentName")), QStringLiteral("Розничная торговля"));
        type(child<QLineEdit>(dialog, QStringLiteral("patentNumber")), QStringLiteral("7701260000123"));
        type(child<QLineEdit>(dialog, QStringLiteral("patentCost")), QStringLiteral("36000"));
        // Opens the date range dialog, which the second queued answer handles before savePatent is
        // clicked.
        child<QPushButton>(dialog, QStringLiteral("changePatentPeriod"))->click();
        child<QPushButton>(dialog, QStringLiteral("savePatent"))->click();
        return dialog->result();
    });
    answers.push_back([](QDialog* dialog) {
        // Narrows the first patent to January and February, so only the 61 000 000 sale falls in
        // it.
        static_cast<DateRangeDialog*>(dialog)->setRange(QDate(2026, 1, 1), QDate(2026, 2, 28));
        return int(QDialog::Accepted);
    });
    child<QPushButton>(page, QStringLiteral("addPatent"))->click();
    settle();
    // The second patent is written straight to the repository and covers March to December, so
    // only the 51 000 000 sale falls in it.
    repo->saveTaxPatent(rub(30000), QStringLiteral("Ремонт обуви"), {},
                        QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                        QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    // Re-applies the page's current period before settling, so the rows checked below include the
    // patent written through repo.
    taxes->setPeriod(taxes->first(), taxes->last());
    settle();

    const auto patents = visibleChildren<QWidget>(page, QStringLiteral("patentRow"));
    ASSERT_EQ(patents.size(), 2);
    EXPECT_EQ(text(patents[0], QStringLiteral("patentTitle")),
              QStringLiteral("Розничная торговля · 7701260000123"));
    // 61 000 000 is over the 60 000 000 limit, so the bar's level property is "error".
    EXPECT_EQ(child<QProgressBar>(patents[0], QStringLiteral("patentBar"))->property("level").toString(),
              QStringLiteral("error"));
    EXPECT_EQ(child<QProgressBar>(patents[0], QStringLiteral("patentBar"))->value(), 1000);
    EXPECT_EQ(
        text(patents[0], QStringLiteral("patentNote")),
        QStringLiteral("Лимит доходов превышен — срочно к бухгалтеру: право на патент теряется с начала "
                       "периода"));
    EXPECT_EQ(text(patents[1], QStringLiteral("patentTitle")), QStringLiteral("Ремонт обуви"));
    EXPECT_EQ(child<QProgressBar>(patents[1], QStringLiteral("patentBar"))->property("level").toString(),
              QStringLiteral("warning"));
    // 51 000 000 / 60 000 000 = 85,0 %, which the page marks as a warning.
    EXPECT_EQ(text(patents[1], QStringLiteral("patentNote")),
              QStringLiteral("Использовано 85,0 % лимита ") + moneyText(rub(60000000)));
}

TEST_F(TaxesViewTest, TheBookIsExportedExactlyAsTheRepositoryWritesIt)
{
    // 1 234,56 at 00:30 on 5 January. The third argument of at() sets the hour.
    const qint64 sale = rows.sale(at(1, 5, 0), 123456);
    // 990,00 on 6 January, paid by card.
    rows.sale(at(1, 6), 99000, 0, QStringLiteral("card"));
    // A return of 234,56 against the first sale.
    rows.saleReturn(sale, at(1, 7), 23456);
    QWidget* page = openWith(TaxRegime::usnIncome);

    const QString path =
        QDir(dir.path(QStringLiteral("data"))).filePath(QStringLiteral("exports/kudir-2026-01.csv"));
    // The second round adds a sale and exports again. Its contents must equal the repository's
    // current CSV, which shows the new file replaced the old one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1)
            rows.sale(at(3, 1), 500); // the second export of the same month replaces the first
        child<QPushButton>(page, QStringLiteral("exportKudir"))->click();
        settle();
        EXPECT_EQ(snackIn(app.get()), QStringLiteral("КУДиР выгружена: ") + path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Byte-for-byte comparison with the repository's CSV encoded as UTF-8.
        EXPECT_EQ(file.readAll(), repo->kudirCsv(taxes->first(), taxes->last()).toUtf8());
    }
}

TEST_F(TaxesViewTest, TheCalendarMarksPassedAndComingDeadlinesForTheDay)
{
    // Today is 14 July 2026, which decides each deadline's state and the day count.
    clock->set(QDateTime(QDate(2026, 7, 14), QTime(9, 0)));
    QWidget* page = openWith(TaxRegime::usnIncome);
    const auto deadlines = visibleChildren<QWidget>(page, QStringLiteral("deadlineRow"));
    // Only the first four rows are checked, so the calendar may list more.
    ASSERT_GE(deadlines.size(), 4);
    struct Expected
    {
        const char* date;
        QString title;
        const char* state;
        QString days;
    };
    // 28 April has passed. 28 July is 14 days ahead and counts as "soon" with a day count. Later
    // dates have no day count.
    const Expected expected[] = {
        {"28.04.2026", QStringLiteral("Авансовый платёж за I квартал"), "passed", {}},
        {"28.07.2026", QStringLiteral("Авансовый платёж за полугодие"), "soon",
         QStringLiteral("через 14 дн.")},
        {"28.10.2026", QStringLiteral("Авансовый платёж за 9 месяцев"), "later", {}},
        {"28.12.2026", QStringLiteral("Фиксированные страховые взносы за 2026 год"), "later", {}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QWidget* row = deadlines[i];
        EXPECT_EQ(text(row, QStringLiteral("deadlineDate")), QString::fromLatin1(expected[i].date));
        EXPECT_EQ(text(row, QStringLiteral("deadlineTitle")), expected[i].title);
        EXPECT_EQ(child<QLabel>(row, QStringLiteral("deadlineIcon"))->property("state").toString(),
                  QString::fromLatin1(expected[i].state));
        auto* days = row->findChild<QLabel*>(QStringLiteral("deadlineDays"));
        // A missing deadlineDays label is compared as an empty string.
        EXPECT_EQ(days ? days->text() : QString(), expected[i].days);
    }
    EXPECT_EQ(text(deadlines[3], QStringLiteral("deadlineNote")),
              QStringLiteral("Уплата до конца года уменьшает налог этого года"));
}

TEST_F(TaxesViewTest, TheIncomeCardListsTheNewest31DaysAndTotalsAll)
{
    Money total;
    // 40 days of sales from 10 January to 18 February. Day d brings 10000 + d minor units, so the
    // total is 400 000 + 780 = 400 780 minor.
    for (int day = 0; day < 40; ++day) {
        const Money amount = Money::fromMinor(10000 + day);
        rows.sale(QDateTime(QDate(2026, 1, 10).addDays(day), QTime(1, 0)), amount.minor());
        total = total + amount;
    }
    QWidget* page = openWith(TaxRegime::usnIncome);
    const auto days = visibleChildren<QWidget>(page, QStringLiteral("incomeRow"));
    // Only kIncomeDaysShown rows are listed, even though all 40 days are counted in the total.
    ASSERT_EQ(days.size(), TaxesView::kIncomeDaysShown);
    // Newest first: day 39 is 18 February with 100,39, all counted as cash because the sale names
    // no payment method.
    EXPECT_EQ(text(days.first(), QStringLiteral("incomeDate")), QStringLiteral("18.02.2026"));
    EXPECT_EQ(text(days.first(), QStringLiteral("incomeSplit")),
              QStringLiteral("нал. 100,39 · безнал. 0,00"));
    // The 31st row back from 18 February is 19 January, day 9.
    EXPECT_EQ(text(days.last(), QStringLiteral("incomeDate")), QStringLiteral("19.01.2026"));
    // The total covers all 40 days, not just the rows shown.
    EXPECT_EQ(text(page, QStringLiteral("incomeTotal")), moneyText(total));
}

} // namespace
} // namespace vildo::test

namespace vildo::test {
namespace {

// The owner's 4 % from 1 July: a refusal stays in the dialog, the accepted rate is listed and the estimate of
// the year shows both rates.
TEST_F(TaxesViewTest, ARegionalRateIsAddedFromTheRatesCard)
{
    // A March sale, so the full-year estimate below has income to apply the rates to.
    rows.sale(at(3, 2), 100000);
    QWidget* page = openWith(TaxRegime::usnIncome);
    QWidget* rates = card(page, QStringLiteral("taxRatesCard"));
    ASSERT_NE(rates, nullptr);
    EXPECT_TRUE(hasLabel(rates, QStringLiteral("6 %")));

    // The first try with 0,5 must be refused inside the dialog with a visible error. Then the
    // value is cleared, 4 is typed, a screenshot is taken and the rate is saved.
    answers.push_back([this](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ставка или лимит региона"));
        auto* value = child<QLineEdit>(dialog, QStringLiteral("taxRateValue"));
        type(value, QStringLiteral("0,5"));
        child<QPushButton>(dialog, QStringLiteral("saveTaxRate"))->click();
        QLabel* error = child<QLabel>(dialog, QStringLiteral("taxRateError"));
        EXPECT_EQ(error->text(), QStringLiteral("Ставка УСН «Доходы» может быть от 1 до 6 %."));
        EXPECT_TRUE(error->isVisibleTo(dialog));
        value->clear();
        type(value, QStringLiteral("4"));
        shoot(dialog, QStringLiteral("tax-rate-dialog"));
        child<QPushButton>(dialog, QStringLiteral("saveTaxRate"))->click();
        return dialog->result();
    });
    child<QPushButton>(page, QStringLiteral("addTaxRate"))->click();
    settle();
    // The dialog starts at the next quarter's first day: 1 April from 15 March.
    EXPECT_DOUBLE_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), at(4, 1)).asNumber(), 4);
    EXPECT_DOUBLE_EQ(repo->taxConfigOn(QStringLiteral("usn_income_rate"), at(3, 31)).asNumber(), 6);
    EXPECT_TRUE(hasLabel(card(page, QStringLiteral("taxRatesCard")), QStringLiteral("4 %")));

    // A whole-year period spans both rates, so the rate label shows the change and its date.
    taxes->setPeriod(at(1, 1, 0), at(12, 31, 0));
    settle();
    EXPECT_EQ(child<QLabel>(card(page, QStringLiteral("usnIncomeCard")), QStringLiteral("usnRate"))->text(),
              QStringLiteral("6 % → 4 % с 01.04.2026"));
}

} // namespace
} // namespace vildo::test

#include "data/services/kudir_print_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"

namespace vildo::test {
namespace {

// The PDF is saved beside the database, in the data folder's exports subfolder.
TEST_F(TaxesViewTest, TheBookOfTheYearIsSavedAsPdfBesideTheDatabase)
{
    rows.sale(at(3, 2), 100000);
    // The profile is saved directly because the view is built by hand here and not opened through
    // open().
    repo->saveTaxProfile(BusinessForm::ip, false, TaxRegime::usnIncomeExpense);
    // A print service on a fake platform, so making the PDF needs no real printer.
    PrintingService printing{std::make_shared<FakePrintPlatform>(), QStringList{}, QStringList{}};
    KudirPrintService books(printing);
    // The view is given the print service, which is what lets it show the book card.
    TaxesView view(*taxes, &books);
    view.resize(900, 700);
    // Resized and rendered explicitly before the card lookup, because the view is not shown
    // through the fixture.
    view.render();
    QWidget* book = card(&view, QStringLiteral("kudirBookCard"));
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(hasLabel(book, QStringLiteral("Книга учёта доходов и расходов за 2026 год")));
    child<QPushButton>(book, QStringLiteral("saveKudirPdf"))->click();
    settle();
    QFile file(QDir(dir.path(QStringLiteral("data"))).filePath(QStringLiteral("exports/kudir-2026.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfPages pages = readPdf(file.readAll());
    // At least two pages, with the year's total on the second one (index 1).
    ASSERT_GE(pages.count(), 2);
    EXPECT_TRUE(pages.texts[1].contains(QStringLiteral("Итого за год")));
}

} // namespace
} // namespace vildo::test
