/*
 * Checks the repository's reports against rows planted with ReportRows and raw SQL: the period
 * summary and profit report, the control report with its row limit and catalogue order, ABC
 * analysis, slow movers and the sales CSV export. Every test runs on a ReportsTest fixture whose
 * clock stands at noon of a fixed day. Rows are placed on both sides of each period edge, at local
 * midnight after the last day and one second before the first, so the expectations fix which rows
 * count. Periods are passed as local date-times but are read as whole local days, whatever hours
 * the ends carry.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "repository/report_rows.h"

#include <QFile>

#include <tuple>

namespace vildo::test {
namespace {

using vildo::test::rub;

// Local times in the small hours: a day earlier in the stored UTC texts.
QDateTime at(int month, int day, int hour = 1, int minute = 0, int second = 0)
{
    // Gives a local QDateTime; hour 0 with minute 0 is the exact start of a local day, the edge
    // the boundary rows below sit on.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// Repository fixture plus a fixed clock and a ReportRows helper that the tests use to plant
// products, sales, lines, returns and documents.
class ReportsTest : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The export test expects this day in the CSV file name, and the slow-mover test counts
        // its sixty days back from this instant.
        clock->set(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
    }

    // ReportRows gets a lambda rather than a connection, so db() is evaluated whenever the helper
    // calls it, not while the member is being initialised.
    ReportRows rows{[this]() -> db::Connection& { return db(); }};
};

TEST_F(ReportsTest, SummaryAndProfitAreNetOfReturnsMadeInThePeriod)
{
    // With stock 2 and 1, tea and coffee land on the low-stock list checked below; sugar with 10
    // and the archived product stay off it.
    const qint64 tea = rows.product(QStringLiteral("чай"), 2, 0, 5);
    const qint64 coffee = rows.product(QStringLiteral("Кофе"), 1, 0, 1);
    const qint64 sugar = rows.product(QStringLiteral("Сахар"), 10);
    rows.product(QStringLiteral("Архив"), 0, 0, 5, true);

    // First instant of the first day of the period below, so this sale counts.
    const qint64 first = rows.sale(at(3, 2, 0, 0, 0), rub(1000).minor(), rub(600).minor());
    rows.line(first, tea, QStringLiteral("чай"), 2, rub(300).minor());
    rows.line(first, coffee, QStringLiteral("Кофе"), 1, rub(400).minor());
    // Last second of the last day, so this sale counts too; its 500,01 gives the odd minor unit in
    // the gross revenue.
    const qint64 second = rows.sale(at(3, 4, 23, 59, 59), 50001, rub(300).minor(), QStringLiteral("card"));
    rows.line(second, tea, QStringLiteral("чай"), 0.5, 1001); // 5,005 ₽ halves up
    // Flagged returned and also given a full return: it still counts among the period's sales and
    // gross figures, and its return counts among the returns.
    const qint64 returned =
        rows.sale(at(3, 3, 2), rub(200).minor(), rub(100).minor(), QStringLiteral("cash"), 1, true);
    rows.line(returned, sugar, QStringLiteral("Сахар"), 1, rub(200).minor());
    rows.saleReturn(returned, at(3, 3, 2), rub(200).minor(), rub(100).minor());
    // Partial return of the first sale: 400,00 of revenue and 240,00 of cost.
    rows.saleReturn(first, at(3, 3, 1), rub(400).minor(), rub(240).minor());
    // The sale lies outside the period, but its return is made on at(3, 4) and so lowers that
    // period's revenue.
    const qint64 february = rows.sale(at(2, 20), rub(300).minor(), rub(150).minor());
    rows.saleReturn(february, at(3, 4, 0, 5), rub(100).minor(), rub(50).minor());
    rows.sale(at(3, 5, 0, 0, 0), rub(7777).minor());    // midnight after the last day
    rows.sale(at(3, 1, 23, 59, 59), rub(8888).minor()); // a second before the first day

    // Sales first, second and returned give 3 sales, gross 1000 + 500,01 + 200 = 1700,01 and cost
    // 600 + 300 + 100 = 1000; returns made in the period give 200 + 400 + 100 = 700 and 100 + 240
    // + 50 = 390.
    const ReportSummary summary = repo->reportSummary(at(3, 2, 15), at(3, 4, 9));
    EXPECT_EQ(summary.salesCount, 3);
    EXPECT_EQ(summary.grossRevenue, rub(1700) + Money::fromMinor(1));
    EXPECT_EQ(summary.grossCost, rub(1000));
    EXPECT_EQ(summary.returnsRevenue, rub(700));
    EXPECT_EQ(summary.returnsCost, rub(390));
    // Net figures: 1700,01 − 700 = 1000,01 and 1000 − 390 = 610; the average check divides the
    // gross, not the net.
    EXPECT_EQ(summary.revenueMoney(), rub(1000) + Money::fromMinor(1));
    EXPECT_EQ(summary.costMoney(), rub(610));
    EXPECT_EQ(summary.avgCheckMoney(), Money::fromMinor(56667)); // 1700,01 / 3
    // The three unarchived products.
    EXPECT_EQ(summary.productCount, 3);
    ASSERT_EQ(summary.topProducts.size(), 2); // the returned sale's sugar is left out
    EXPECT_EQ(summary.topProducts[0].name, QStringLiteral("чай"));
    EXPECT_DOUBLE_EQ(summary.topProducts[0].quantity, 2.5);
    // 2 × 300 + 0,5 × 10,01 = 600 + 5,01 = 605,01; the partial return of the first sale does not
    // lower the lines' revenue here.
    EXPECT_EQ(summary.topProducts[0].revenueMoney, Money::fromMinor(60501));
    EXPECT_EQ(summary.topProducts[1].revenueMoney, rub(400));
    // Coffee comes before tea; sugar with 10 in stock and the archived product are not low.
    ASSERT_EQ(summary.lowStock.size(), 2);
    EXPECT_EQ(summary.lowStock[0].name(), QStringLiteral("Кофе"));
    EXPECT_EQ(summary.lowStock[1].name(), QStringLiteral("чай"));

    // The February sale's return lowers the revenue of the day it was made.
    EXPECT_EQ(repo->reportSummary(at(3, 4), at(3, 4)).revenueMoney(), rub(-100) + Money::fromMinor(50001));
    // Only the sale second falls on at(3, 4).
    EXPECT_EQ(repo->reportSummary(at(3, 4), at(3, 1)).salesCount, 1); // `to` before `from`: that day alone

    // Only this write-off counts: the next is cancelled and the one after sits at midnight after
    // the last day.
    rows.document(QStringLiteral("writeoff"), rub(50).minor(), at(3, 3));
    rows.document(QStringLiteral("writeoff"), rub(70).minor(), at(3, 3), std::nullopt,
                  QStringLiteral("cancelled"));
    rows.document(QStringLiteral("writeoff"), rub(90).minor(), at(3, 5, 0, 0));
    db().run(QStringLiteral(
        "INSERT INTO expense_categories (code, name) VALUES ('t1', 'Аренда'), ('t2', 'Связь')"));
    // Two expenses of 100,00, one per category, both inside the period: 200,00.
    db().run(
        QStringLiteral("INSERT INTO expenses (category_id, amount_minor, spent_at) SELECT id, 10000, ? FROM "
                       "expense_categories WHERE code IN ('t1', 't2')"),
        {ReportRows::stamp(at(3, 2, 0, 30))});
    // The sale movement gives incoming 1000,00, the collection of −300,00 is reported as outgoing
    // 300,00, and the deposit at midnight after the last day stays out.
    db().run(
        QStringLiteral(
            "INSERT INTO cash_movements (type, amount_minor, created_at) VALUES ('sale', 100000, ?), "
            "('collection', -30000, ?), ('deposit', 5000, ?)"),
        {ReportRows::stamp(at(3, 2)), ReportRows::stamp(at(3, 4, 2)), ReportRows::stamp(at(3, 5, 0, 0))});
    const ProfitReport profit = repo->profitReport(at(3, 2, 15), at(3, 4, 9));
    EXPECT_EQ(profit.revenue, summary.revenueMoney());
    EXPECT_EQ(profit.cost, rub(610));
    EXPECT_EQ(profit.writeOffs, rub(50));
    EXPECT_EQ(profit.expenses, rub(200));
    EXPECT_EQ(profit.incoming, rub(1000));
    EXPECT_EQ(profit.outgoing, rub(300));
    // 1000,01 − 610 − 50 − 200 = 140,01; incoming and outgoing cash play no part in the operating
    // profit.
    EXPECT_EQ(profit.operatingProfitMoney(), rub(1000) + Money::fromMinor(1) - rub(610) - rub(50) - rub(200));
}

TEST_F(ReportsTest, ControlReportListsEveryRowOfThePeriodNewestFirst)
{
    const qint64 vera = addEmployee(QStringLiteral("Вера"));
    const qint64 tea = rows.product(QStringLiteral("Чай"), 5);
    const qint64 supplier = rows.supplier(QStringLiteral("Чайный дом"));
    const qint64 receipt = rows.document(QStringLiteral("receipt"), rub(500).minor(), at(3, 2), supplier);
    // Two lines of +3 and −2: the report counts 2 lines and quantity 5, adding the quantities
    // without their signs.
    db().run(QStringLiteral(
                 "INSERT INTO document_items (document_id, product_id, name, qty) VALUES (?, ?, 'Чай', 3), "
                 "(?, ?, 'Чай', -2)"),
             {receipt, tea, receipt, tea});
    // A cancelled write-off with no lines and a zero total is still listed.
    const qint64 empty =
        rows.document(QStringLiteral("writeoff"), 0, at(3, 3), std::nullopt, QStringLiteral("cancelled"));

    rows.sale(at(3, 2), rub(100).minor(), rub(60).minor(), QStringLiteral("cash"), vera);
    rows.sale(at(3, 2, 2), rub(300).minor(), rub(100).minor(), QStringLiteral("card"), vera);
    // Kept out of the employee rows below, yet counted among the summary's 4 sales.
    rows.sale(at(3, 2, 2), rub(999).minor(), 0, QStringLiteral("cash"), vera, true); // returned: not counted
    rows.sale(at(3, 3), rub(50).minor(), rub(10).minor(), QStringLiteral("cash"), administratorId);

    // The collection has no employee, so its row shows an empty name.
    db().run(QStringLiteral(
                 "INSERT INTO cash_movements (type, amount_minor, note, employee_id, created_at) VALUES "
                 "('deposit', 1000, 'размен', ?, ?), ('collection', -500, '', NULL, ?)"),
             {vera, ReportRows::stamp(at(3, 2)), ReportRows::stamp(at(3, 3))});
    // The linked row shows the product's current name, not the name stored on the movement; the
    // unlinked rows keep their stored name, and the blank one gets a placeholder.
    db().run(QStringLiteral(
                 "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, created_at) "
                 "VALUES (?, 'Чай старый', 'in', 3, 'Приход', ?), (NULL, 'Кофе', 'out', -1, 'Продажа', ?), "
                 "(NULL, '', 'out', -2, 'Продажа', ?)"),
             {tea, ReportRows::stamp(at(3, 2)), ReportRows::stamp(at(3, 3)), ReportRows::stamp(at(3, 3))});

    // The ends carry hours, but the period covers the whole of at(3, 2) and at(3, 3).
    const ControlReport report = repo->controlReport(at(3, 2, 10), at(3, 3, 8));
    EXPECT_EQ(report.from, at(3, 2, 10));
    EXPECT_EQ(report.to, at(3, 3, 8));
    ASSERT_EQ(report.documents.size(), 2);
    // Newest first: the write-off at(3, 3) precedes the receipt at(3, 2).
    EXPECT_EQ(report.documents[0].id, empty);
    EXPECT_EQ(report.documents[0].lines, 0);
    EXPECT_EQ(report.documents[1].supplier, QStringLiteral("Чайный дом"));
    EXPECT_EQ(report.documents[1].lines, 2);
    EXPECT_DOUBLE_EQ(report.documents[1].quantity, 5);
    EXPECT_EQ(report.documents[1].totalMoney, rub(500));
    EXPECT_EQ(report.documents[1].createdAt, at(3, 2));

    ASSERT_EQ(report.employees.size(), 2);
    EXPECT_EQ(report.employees[0].name, QStringLiteral("Вера"));
    // 100 + 300 of revenue and (100 − 60) + (300 − 100) = 240 of profit; the returned sale adds
    // nothing.
    EXPECT_EQ(report.employees[0].salesCount, 2);
    EXPECT_EQ(report.employees[0].revenueMoney, rub(400));
    EXPECT_EQ(report.employees[0].profitMoney, rub(240));
    EXPECT_EQ(report.employees[1].revenueMoney, rub(50));

    ASSERT_EQ(report.cashMovements.size(), 2);
    // The collection at(3, 3) is newer than the deposit, so it comes first.
    EXPECT_EQ(report.cashMovements[0].amount, Money::fromMinor(-500));
    EXPECT_EQ(report.cashMovements[0].employee, QString());
    EXPECT_EQ(report.cashMovements[1].employee, QStringLiteral("Вера"));
    EXPECT_EQ(report.cashMovements[1].note, QStringLiteral("размен"));

    QStringList products;
    for (const StockMovementReportRow& row : report.stockMovements)
        products << row.product;
    // The two movements at(3, 3) share a time, and the one inserted later comes first.
    EXPECT_EQ(products,
              (QStringList{QStringLiteral("Товар удалён"), QStringLiteral("Кофе"), QStringLiteral("Чай")}));
    EXPECT_DOUBLE_EQ(report.stockMovements[0].quantity, -2);

    EXPECT_EQ(report.summary.salesCount, 4);
    ASSERT_EQ(report.products.size(), 1);
}

TEST_F(ReportsTest, ControlReportKeepsTheNewestRowsOfABusyPeriodAndCountsThemAll)
{
    // 502 cash and stock movements a minute apart on one day, and one the day after.
    db().run(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 502) "
                 "INSERT INTO cash_movements (type, amount_minor, note, created_at) "
                 "SELECT 'deposit', i, '', datetime(?, '+' || i || ' minutes') FROM n"),
             {ReportRows::stamp(at(3, 2, 1))});
    // Quantities 1 to 502, one per minute, all on the same local day as the cash movements.
    db().run(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 502) "
                 "INSERT INTO stock_movements (product_name, type, qty, created_at) "
                 "SELECT 'Чай', 'in', i, datetime(?, '+' || i || ' minutes') FROM n"),
             {ReportRows::stamp(at(3, 2, 1))});
    // Next day: outside the one-day period and missing from both the rows and the counts.
    db().run(QStringLiteral("INSERT INTO cash_movements (type, amount_minor, created_at) VALUES "
                            "('deposit', 9999, ?)"),
             {ReportRows::stamp(at(3, 3, 12))});

    const ControlReport report = repo->controlReport(at(3, 2), at(3, 2));
    // The counts cover the whole period, not only the rows kept.
    EXPECT_EQ(report.cashMovementsCount, 502);
    EXPECT_EQ(report.stockMovementsCount, 502);
    ASSERT_EQ(report.cashMovements.size(), controlReportRowLimit);
    ASSERT_EQ(report.stockMovements.size(), controlReportRowLimit);
    // Newest first, so minute 502 leads; the last kept amount is 3, so the limit keeps 500 of the
    // 502 rows and drops the two oldest.
    EXPECT_EQ(report.cashMovements.first().amount, Money::fromMinor(502));
    EXPECT_EQ(report.cashMovements.last().amount, Money::fromMinor(3));
    EXPECT_DOUBLE_EQ(report.stockMovements.first().quantity, 502);
}

// The control report's products are the catalogue's first ones, in the order its list uses: folded name, then
// id; names with quotes, dashes and letters outside Russian and Latin among them, archived ones left out.
TEST_F(ReportsTest, ControlReportProductsFollowTheCataloguesOrder)
{
    // Names that differ only in case, with quotes, dashes and letters from other scripts, to test
    // the ordering by folded name.
    for (const char* name : {"яблоко", "Яблоко", "«Берёзка» сок", "Ωmega", "абрикос", "Абрикос — сушёный",
                             "ЯБЛОКО", "µ-сыр", "Ѣ", "Zebra", "apple"})
        rows.product(QString::fromUtf8(name));
    // Archived, so it must appear neither in the list nor in the count.
    rows.product(QStringLiteral("Арбуз"), 0, 0, 0, true);
    // The 600 names come from 250 residues, so identical names repeat and only the id orders them,
    // while the case alternates with odd and even i.
    db().run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                            "INSERT INTO products (name) SELECT CASE WHEN i % 2 = 1 THEN 'ТОВАР ' ELSE 'товар ' END "
                            "|| (i % 250) FROM n"));

    // The expected order is read with the same CASEFOLD collation and id tie-break, cut at the
    // same row limit.
    QStringList expected;
    for (const QVariantMap& row :
         db().select(QStringLiteral("SELECT id, name FROM products WHERE archived = 0 "
                                    "ORDER BY name COLLATE CASEFOLD, id LIMIT ?"),
                     {controlReportRowLimit}))
        expected << row.value(QStringLiteral("name")).toString() + QLatin1Char('#') +
                        row.value(QStringLiteral("id")).toString();
    const ControlReport report = repo->controlReport(at(3, 2), at(3, 2));
    QStringList products;
    for (const Product& product : report.products)
        products << product.name() + QLatin1Char('#') + QString::number(product.id());
    // 11 named products plus 600 numbered ones; the archived product is not counted.
    EXPECT_EQ(report.productsCount, 611);
    EXPECT_EQ(products, expected);
    EXPECT_FALSE(products.join(QLatin1Char(' ')).contains(QStringLiteral("Арбуз")));
}

TEST_F(ReportsTest, AbcClassesOfKnownShares)
{
    const qint64 tea = rows.product(QStringLiteral("Чай"));
    const qint64 coffee = rows.product(QStringLiteral("Кофе"));
    const qint64 sugar = rows.product(QStringLiteral("Сахар"));
    // Tea brings 7 × 10 = 70 and sugar 10, out of a 100,00 total across the period.
    const qint64 sale = rows.sale(at(3, 2), rub(100).minor());
    rows.line(sale, tea, QStringLiteral("Чай"), 7, rub(10).minor(), rub(6).minor());
    rows.line(sale, sugar, QStringLiteral("Сахар"), 1, rub(10).minor(), rub(4).minor());
    // Returned sales count here.
    const qint64 returned = rows.sale(at(3, 3), rub(20).minor(), 0, QStringLiteral("cash"), 1, true);
    rows.line(returned, coffee, QStringLiteral("Кофе"), 2, rub(10).minor(), rub(5).minor());
    // At midnight after the last day, so its 50 units of sugar stay out.
    const qint64 outside = rows.sale(at(3, 5, 0, 0), rub(500).minor());
    rows.line(outside, sugar, QStringLiteral("Сахар"), 50, rub(10).minor());

    // Revenue 70 + 20 + 10 = 100 gives shares of 70, 20 and 10 percent, ordered by revenue.
    const QList<AbcRow> abc = repo->abcAnalysis(at(3, 2), at(3, 4));
    ASSERT_EQ(abc.size(), 3);
    const QStringList names = {abc[0].name, abc[1].name, abc[2].name};
    EXPECT_EQ(names, (QStringList{QStringLiteral("Чай"), QStringLiteral("Кофе"), QStringLiteral("Сахар")}));
    EXPECT_EQ(abc[0].abcClass, QStringLiteral("A"));
    // Coffee stays in A although the running share reaches 90 with it; sugar, taking the total to
    // 100, is B.
    EXPECT_EQ(abc[1].abcClass, QStringLiteral("A"));
    EXPECT_EQ(abc[2].abcClass, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(abc[0].share, 70);
    EXPECT_DOUBLE_EQ(abc[1].share, 20);
    EXPECT_DOUBLE_EQ(abc[2].share, 10);
    EXPECT_EQ(abc[0].revenue, rub(70));
    // 7 × (10 − 6) = 28.
    EXPECT_EQ(abc[0].profit, rub(28));
    EXPECT_DOUBLE_EQ(abc[0].quantity, 7);

    // A period whose only sale has zero revenue gives no rows rather than shares of a zero total.
    const qint64 free = rows.sale(at(3, 10), 0);
    rows.line(free, tea, QStringLiteral("Чай"), 1, 0);
    EXPECT_TRUE(repo->abcAnalysis(at(3, 10), at(3, 10)).isEmpty());
    // A day without sales gives no rows either.
    EXPECT_TRUE(repo->abcAnalysis(at(3, 11), at(3, 11)).isEmpty());
}

TEST_F(ReportsTest, TopProductsAndAbcCountWhatTheCustomersPaidAndKept)
{
    const qint64 tea = rows.product(QStringLiteral("Чай"));
    const qint64 coffee = rows.product(QStringLiteral("Кофе"));
    const qint64 sugar = rows.product(QStringLiteral("Сахар"));
    // Writes the discount and the returned quantity straight onto the sale line picked by sale and
    // name.
    const auto discountAndReturn = [&](qint64 sale, const QString& name, qint64 discountMinor,
                                       double returned) {
        db().run(
            QStringLiteral("UPDATE sale_items SET discount_minor = ?, returned_qty = ? WHERE sale_id = ? "
                           "AND name = ?"),
            {discountMinor, returned, sale, name});
    };
    // Tea 4 × 100 less 40 of line and receipt discount, one of four brought back: 3 kept, 270 paid.
    const qint64 first = rows.sale(at(3, 2, 0, 30), rub(650).minor());
    // Cost 60 a unit, so the three kept cost 180.
    rows.line(first, tea, QStringLiteral("Чай"), 4, rub(100).minor(), rub(60).minor());
    rows.line(first, coffee, QStringLiteral("Кофе"), 1, rub(300).minor(), rub(200).minor());
    discountAndReturn(first, QStringLiteral("Чай"), rub(40).minor(), 1);
    // Coffee nets 300 − 10 = 290.
    discountAndReturn(first, QStringLiteral("Кофе"), rub(10).minor(), 0); // its share of the receipt discount
    const qint64 second = rows.sale(at(3, 3, 2, 30), rub(100).minor());
    // 2 × 50 = 100 at a cost of 80; the sale at(3, 3, 2, 30) falls on the last day of the period.
    rows.line(second, sugar, QStringLiteral("Сахар"), 2, rub(50).minor(), rub(40).minor());

    const ReportSummary summary = repo->reportSummary(at(3, 2), at(3, 3));
    ASSERT_EQ(summary.topProducts.size(), 3);
    EXPECT_EQ(summary.topProducts[0].name, QStringLiteral("Кофе"));
    EXPECT_EQ(summary.topProducts[0].revenueMoney, rub(290));
    EXPECT_EQ(summary.topProducts[1].name, QStringLiteral("Чай"));
    // 400 − 40 = 360 paid for four; three kept give 360 × 3 / 4 = 270.
    EXPECT_EQ(summary.topProducts[1].revenueMoney, rub(270));
    EXPECT_DOUBLE_EQ(summary.topProducts[1].quantity, 3);
    EXPECT_EQ(summary.topProducts[2].revenueMoney, rub(100));
    EXPECT_DOUBLE_EQ(summary.topProducts[2].quantity, 2);

    const QList<AbcRow> abc = repo->abcAnalysis(at(3, 2), at(3, 3));
    ASSERT_EQ(abc.size(), 3);
    struct Expected
    {
        const char* name;
        double quantity;
        Money revenue, profit;
        const char* abcClass;
    };
    // Profits: 290 − 200 = 90, 270 − 3 × 60 = 90, 100 − 2 × 40 = 20; sugar is B, with 560 of 660
    // before it.
    const Expected expected[] = {{"Кофе", 1, rub(290), rub(90), "A"},
                                 {"Чай", 3, rub(270), rub(90), "A"}, // three kept at 60 each
                                 {"Сахар", 2, rub(100), rub(20), "B"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(abc[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_DOUBLE_EQ(abc[i].quantity, expected[i].quantity) << i;
        EXPECT_EQ(abc[i].revenue, expected[i].revenue) << i;
        EXPECT_EQ(abc[i].profit, expected[i].profit) << i;
        EXPECT_EQ(abc[i].abcClass, QString::fromUtf8(expected[i].abcClass)) << i;
    }
    // Coffee's share of the 290 + 270 + 100 = 660 in total.
    EXPECT_DOUBLE_EQ(abc[0].share, 290.0 / 660.0 * 100.0);
}

// The lines of a period are read through the run of its sale ids. A sale of another day inside that run (made
// after the clock was set back) stays out, and when the ids lie far apart they are found sale by sale.
class PeriodSaleIdsTest : public ReportsTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PeriodSaleIdsTest, LinesOfThePeriodAreFoundWhereverTheirSaleIdsLie)
{
    // False keeps all the sale ids in one run; true pushes the id of `after` beyond 1000000.
    const bool farApart = GetParam();
    const qint64 tea = rows.product(QStringLiteral("Чай"));
    const qint64 coffee = rows.product(QStringLiteral("Кофе"));
    const qint64 before = rows.sale(at(3, 2), rub(200).minor(), rub(120).minor());
    rows.line(before, tea, QStringLiteral("Чай"), 2, rub(100).minor(), rub(60).minor());
    // Made between the two period sales, so its id lies inside their run while its day does not.
    const qint64 otherDay = rows.sale(at(3, 10), rub(500).minor());
    rows.line(otherDay, coffee, QStringLiteral("Кофе"), 1, rub(500).minor());
    if (farApart) {
        // An explicit id on at(3, 11), so the next sale gets an id above it, as the assertion
        // below checks.
        db().run(QStringLiteral("INSERT INTO sales (id, total_minor, payment_method, created_at) "
                                "VALUES (1000000, 0, 'cash', ?)"),
                 {ReportRows::stamp(at(3, 11))});
    }
    const qint64 after = rows.sale(at(3, 3), rub(450).minor(), rub(260).minor());
    rows.line(after, coffee, QStringLiteral("Кофе"), 1, rub(350).minor(), rub(200).minor());
    rows.line(after, tea, QStringLiteral("Чай"), 1, rub(100).minor(), rub(60).minor());
    ASSERT_EQ(after > 1000000, farApart);

    const ControlReport report = repo->controlReport(at(3, 2), at(3, 3));
    // before 200 + after 450 = 650; the coffee sale at(3, 10) is left out.
    EXPECT_EQ(report.summary.salesCount, 2);
    EXPECT_EQ(report.summary.grossRevenue, rub(650));
    ASSERT_EQ(report.summary.topProducts.size(), 2);
    EXPECT_EQ(report.summary.topProducts[0].name, QStringLiteral("Кофе"));
    // Coffee 350 from after; tea 2 × 100 + 100 = 300 from both sales.
    EXPECT_EQ(report.summary.topProducts[0].revenueMoney, rub(350));
    EXPECT_EQ(report.summary.topProducts[1].revenueMoney, rub(300));
    ASSERT_EQ(report.employees.size(), 1);
    EXPECT_EQ(report.employees[0].salesCount, 2);
    // (200 − 120) + (450 − 260) = 80 + 190 = 270.
    EXPECT_EQ(report.employees[0].profitMoney, rub(270));

    const QList<AbcRow> abc = repo->abcAnalysis(at(3, 2), at(3, 3));
    ASSERT_EQ(abc.size(), 2);
    EXPECT_EQ(abc[0].revenue, rub(350));
    EXPECT_EQ(abc[1].name, QStringLiteral("Чай"));
    // Tea's 2 + 1 units from both sales.
    EXPECT_EQ(abc[1].quantity, 3);
}

INSTANTIATE_TEST_SUITE_P(RunAndScattered, PeriodSaleIdsTest, ::testing::Bool());

TEST_F(ReportsTest, SlowMoversIgnoreAnyPeriodAndLookSixtyDaysBack)
{
    const QDateTime now = clock->now();
    // Sold 59 days back, inside the sixty, so not a slow mover.
    const qint64 recent = rows.product(QStringLiteral("Недавний"), 3, 1000);
    // Sold 61 days back, so slow; its value is worked out from 1001 and stock 2,5.
    const qint64 old = rows.product(QStringLiteral("старый"), 2.5, 1001);
    // Never sold and in stock, so slow with no last sale date.
    rows.product(QStringLiteral("Яблоко"), 1, 500);
    // Out of stock, so it is not listed; it was also sold the day before.
    const qint64 empty = rows.product(QStringLiteral("Пустой"), 0, 100);
    // Archived, so never listed despite its stock.
    rows.product(QStringLiteral("Архивный"), 5, 100, 0, true);
    const qint64 a = rows.sale(now.addDays(-59), 100);
    rows.line(a, recent, QStringLiteral("Недавний"), 1, 100);
    const qint64 b = rows.sale(now.addDays(-61), 100);
    rows.line(b, old, QStringLiteral("старый"), 1, 100);
    const qint64 c = rows.sale(now.addDays(-1), 100);
    rows.line(c, empty, QStringLiteral("Пустой"), 1, 100);

    // Takes no period; the window counts back from the fixture clock.
    const QList<SlowMover> movers = repo->slowMovers();
    ASSERT_EQ(movers.size(), 2);
    // By name in any case, Cyrillic too: "Я" sorts before "с" only by code.
    EXPECT_EQ(movers[0].name, QStringLiteral("старый"));
    ASSERT_TRUE(movers[0].lastSold.has_value());
    EXPECT_EQ(*movers[0].lastSold, now.addDays(-61));
    EXPECT_EQ(movers[0].value, Money::fromMinor(2503)); // 10,01 × 2,5 halves up
    EXPECT_DOUBLE_EQ(movers[0].stock, 2.5);
    EXPECT_EQ(movers[1].name, QStringLiteral("Яблоко"));
    EXPECT_FALSE(movers[1].lastSold.has_value());
}

TEST_F(ReportsTest, SalesExportByteForByteWithItsNameAndAuditRow)
{
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    // A cashier who may sell and view reports is still refused the export.
    actAs(
        addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("sell,view_reports")));
    EXPECT_EQ(userErrorOf([&] { repo->exportSalesCsv(at(3, 1), at(3, 31)); }), refused);
    // The refusal comes before anything is written, not even the exports folder.
    EXPECT_FALSE(QDir(database->dataFolder()).exists(QStringLiteral("exports")));

    actAs(administratorId);
    // Total 1234,56 against cost 1000,00, paid in cash.
    const qint64 cash = rows.sale(at(3, 2, 0, 5, 7), 123456, 100000);
    // A returned mixed payment with cost above total, giving a negative profit.
    const qint64 mixed = rows.sale(at(3, 3, 2, 59), 5000, 6000, QStringLiteral("mixed"), 1, true);
    // The first day of the next month, outside the period.
    rows.sale(at(4, 1, 0, 0), 1); // outside
    const QString path = repo->exportSalesCsv(at(3, 1), at(3, 31));
    // The file name carries the fixture clock's day, not the period's.
    EXPECT_EQ(path,
              QDir(database->dataFolder()).absoluteFilePath(QStringLiteral("exports/sales-2026-03-15.csv")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A UTF-8 byte-order mark, semicolon fields, a no-break space as thousands separator and a
    // decimal comma; dates are quoted local time with milliseconds, mixed payments read as the
    // card label and returned sales are flagged.
    const QByteArray expected = "\xEF\xBB\xBF"
                                "Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n" +
                                QByteArray::number(cash) +
                                ";\"2026-03-02T00:05:07.000\";1\xC2\xA0"
                                "234,56;1\xC2\xA0"
                                "000,00;234,56;Наличные;\n" +
                                QByteArray::number(mixed) +
                                ";\"2026-03-03T02:59:00.000\";50,00;60,00;-10,00;Карта;Да\n";
    EXPECT_EQ(file.readAll(), expected);
    file.close();
    const QList<AuditEntry> audit = auditEntries(AuditAction::dataExported);
    ASSERT_EQ(audit.size(), 1);
    EXPECT_EQ(audit[0].entity, QStringLiteral("sales"));
    EXPECT_EQ(audit[0].newValue, path);
    // Counts the two sales of the period, not the one outside it.
    EXPECT_EQ(audit[0].reason, QStringLiteral("2 чеков"));

    // An empty period replaces the file with the header alone.
    repo->exportSalesCsv(at(5, 1), at(5, 2));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                         "Номер;Дата;Сумма;Себестоимость;Прибыль;Оплата;Возврат\n"));
    // Newest audit entry first.
    EXPECT_EQ(auditEntries(AuditAction::dataExported).first().reason, QStringLiteral("0 чеков"));
}

TEST_F(ReportsTest, FailedExportLeavesNoAuditRow)
{
    actAs(administratorId);
    // A file where the folder should be.
    QFile blocker(QDir(database->dataFolder()).filePath(QStringLiteral("exports")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(userErrorOf([&] { repo->exportSalesCsv(at(3, 1), at(3, 31)); }).isEmpty());
    // The export failed, so no audit row exists for it.
    EXPECT_EQ(auditCount(AuditAction::dataExported), 0);
}

} // namespace
} // namespace vildo::test
