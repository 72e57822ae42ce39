// Sales and returns killed at random moments leave the shop whole: every operation is all there or not at
// all. The test program runs itself again as the child that sells, and kills it with SIGKILL.
#include "core/quantity.h"
#include "data/db/sqlite.h"
#include "data/repositories/vildo_repository.h"
#include "fixtures/temp_dir.h"
#include "fixtures/template_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <sys/types.h>

using namespace vildo;

namespace {

// The child finds the shop folder in this variable, and skips itself when it is empty. That is why
// the disabled test does nothing when run directly.
const char* const folderVariable = "VILDO_SALES_CRASH_FOLDER";
// Each child gets seed kill + 1, so the children differ from one another but repeat from one run
// to the next.
const char* const seedVariable = "VILDO_SALES_CRASH_SEED";
const QString adminPin = QStringLiteral("2793");
// Number of children started and killed; the final check expects at least kills / 2 = 12 reported
// sales.
constexpr int kills = 24;
// Deposited once before the first child; expectWhole adds it back when reconciling the drawer.
constexpr qint64 depositMinor = 10'000'000;

// Members are destroyed in reverse order, so repo, which was built from a reference to *database,
// goes before the database it uses.
struct Shop
{
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<VildoRepository> repo;

    db::Connection& db() { return database->connection(); }
    qint64 scalar(const QString& sql, const QVariantList& params = {})
    {
        // Callers wrap sums in COALESCE so an empty table gives 0.
        return db().scalar(sql, params).toLongLong();
    }
};

// Parent and children all open the same folder through this, with the same fixed clock, logged in
// as administrator. Reopening after each kill is what makes the database recover from whatever the
// killed child left behind.
Shop openShop(const QString& folder)
{
    DatabaseOptions options;
    options.homeFolder = QDir(folder).filePath(QStringLiteral("home"));
    options.initialAdminPin = adminPin;
    options.clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    Shop shop;
    shop.database = DatabaseService::open(QDir(folder).filePath(QStringLiteral("data")), options);
    shop.repo = std::make_unique<VildoRepository>(*shop.database, options.clock);
    shop.repo->login(adminPin);
    return shop;
}

// What the child reports, one line per operation that has returned.
struct Reported
{
    QList<qint64> sales;
    QList<qint64> returns;
};

// canReadLine leaves a half-written last line buffered until a later call completes it. Lines that
// are not a two-word sale or return report are ignored.
void readReports(QProcess& child, Reported& reported)
{
    while (child.canReadLine()) {
        const QList<QByteArray> words = child.readLine().trimmed().split(' ');
        if (words.size() == 2 && words[0] == "sale")
            reported.sales.append(words[1].toLongLong());
        else if (words.size() == 2 && words[0] == "return")
            reported.returns.append(words[1].toLongLong());
    }
}

// Checks the shop after a kill. The database must be intact, every reported operation must be
// there, and everything written must be complete and agree with the stock, batch and cash totals.
void expectWhole(Shop& shop, const Reported& reported, int kill)
{
    EXPECT_EQ(shop.db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
        << "kill " << kill;
    // A sale is reported only after createSale returns, so a reported id missing here would mean a
    // finished operation was lost.
    for (const qint64 id : reported.sales)
        EXPECT_EQ(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE id = ?"), {id}), 1)
            << "kill " << kill << ", sale " << id;
    for (const qint64 id : reported.returns)
        EXPECT_EQ(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE id = ?"), {id}), 1)
            << "kill " << kill << ", return " << id;

    // Every sale there is whole: its lines add up to its total, each line has its journal entry, the cash
    // part is in the drawer.
    for (const QVariantMap& row : shop.db().select(QStringLiteral("SELECT * FROM sales"))) {
        const Sale sale = Sale::fromMap(row);
        const QList<SaleLine> lines = shop.repo->saleLines(sale.id());
        Money net;
        for (const SaleLine& line : lines)
            net = net + line.netMoney();
        EXPECT_FALSE(lines.isEmpty()) << "sale " << sale.id();
        // The line nets must add up to the stored total exactly, which a sale cut off after some
        // lines would break.
        EXPECT_EQ(net, sale.totalMoney()) << "sale " << sale.id();
        EXPECT_EQ(
            shop.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE ref_type = 'sale' AND "
                                       "ref_id = ?"),
                        {sale.id()}),
            lines.size())
            << "sale " << sale.id();
        // Sums to 0 for a card sale, matching its zero cash part.
        EXPECT_EQ(
            shop.scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE "
                                       "ref_type = 'sale' AND ref_id = ?"),
                        {sale.id()}),
            sale.cashMoney().minor())
            << "sale " << sale.id();
        // Returns never give back more than was paid, nor more cash than was taken.
        EXPECT_LE(shop.scalar(QStringLiteral(
                                  "SELECT COALESCE(SUM(total_minor), 0) FROM sale_returns WHERE sale_id = ?"),
                              {sale.id()}),
                  sale.totalMoney().minor())
            << "sale " << sale.id();
        // Refund movements are negative, so the negated sum is the cash given back for this sale's
        // returns.
        EXPECT_LE(-shop.scalar(
                      QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE "
                                     "ref_type = 'return' AND ref_id IN (SELECT id FROM sale_returns WHERE "
                                     "sale_id = ?)"),
                      {sale.id()}),
                  sale.cashMoney().minor())
            << "sale " << sale.id();
    }
    // Every return there is whole: its lines, their journal entries and the returned quantities agree.
    EXPECT_EQ(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_returns r WHERE NOT EXISTS "
                                         "(SELECT 1 FROM sale_return_items i WHERE i.return_id = r.id)")),
              0);
    // One journal entry per returned line; a return cut off between the two would leave the counts
    // apart.
    EXPECT_EQ(shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sale_return_items")),
              shop.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE ref_type = 'return'")));
    // Weighed goods are returned in fractions such as 0.0625, hence the tolerance instead of
    // equality.
    EXPECT_EQ(
        shop.scalar(QStringLiteral(
            "SELECT COUNT(*) FROM sale_items s WHERE ABS(s.returned_qty - (SELECT COALESCE(SUM(qty), 0) FROM "
            "sale_return_items i WHERE i.sale_item_id = s.id)) > 1e-6")),
        0);

    // Stock, the journal and the batches tell the same story for every product.
    for (const QVariantMap& row :
         shop.db().select(QStringLiteral("SELECT p.id, p.stock, (SELECT COALESCE(SUM(qty), 0) FROM "
                                         "stock_movements m WHERE m.product_id = p.id) "
                                         "AS journal, (SELECT COALESCE(SUM(qty_left), 0) FROM stock_batches "
                                         "b WHERE b.product_id = p.id) AS left "
                                         "FROM products p"))) {
        const double stock = row.value(QStringLiteral("stock")).toDouble();
        // The journal sum and the batch leftovers must both equal the stored stock, so a movement
        // without its stock update shows up here.
        EXPECT_NEAR(row.value(QStringLiteral("journal")).toDouble(), stock, 1e-6) << "kill " << kill;
        EXPECT_NEAR(row.value(QStringLiteral("left")).toDouble(), stock, 1e-6) << "kill " << kill;
    }

    // The drawer holds the deposit, the cash parts of the sales and less the cash refunds, and nothing else.
    const qint64 drawer = shop.repo->cashOnHand().minor();
    // The repository's own figure must be the plain sum of all cash movements.
    EXPECT_EQ(drawer,
              shop.scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements")));
    // The refund sum is negative. Any cash row not traceable to the deposit, a sale or an existing
    // return breaks this equality.
    EXPECT_EQ(drawer,
              depositMinor + shop.scalar(QStringLiteral("SELECT COALESCE(SUM(cash_minor), 0) FROM sales")) +
                  shop.scalar(QStringLiteral(
                      "SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE type = 'return' AND "
                      "ref_type = 'return' AND ref_id IN (SELECT id FROM sale_returns)")))
        << "kill " << kill;
}

} // namespace

// The child: sells and takes back in a loop until it is killed, reporting each finished operation.
TEST(SalesCrashTest, DISABLED_Child)
{
    // The parent passes the folder; without it this is a plain test run and must not sell.
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SalesCrashTest.KilledAtRandomMomentsTheShopStaysWhole";
    Shop shop = openShop(folder);
    VildoRepository& repo = *shop.repo;
    // An equal seed repeats the same choices for a given child.
    std::mt19937 random(qEnvironmentVariableIntValue(seedVariable));
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const QList<Product> products = repo.listProducts();

    for (int operation = 0; operation < 100000; ++operation) {
        // Up to the five newest sales not fully returned; an empty list forces a sale.
        const QList<qint64> sales = [&] {
            QList<qint64> ids;
            for (const QVariantMap& row : shop.db().select(QStringLiteral(
                     "SELECT id FROM sales WHERE returned_at IS NULL ORDER BY id DESC LIMIT 5")))
                ids.append(row.value(QStringLiteral("id")).toLongLong());
            return ids;
        }();
        if (!sales.isEmpty() && chance(35)) {
            const qint64 saleId = sales[random() % sales.size()];
            QList<ReturnRequestLine> request;
            for (const SaleLine& line : repo.saleLines(saleId)) {
                // Only lines with something left to return, each picked with 70% chance, for all
                // of it or half.
                if (quantities::exceeds(line.returnableQty(), 0) && chance(70))
                    request.append({.quantity = chance(50) ? line.returnableQty() : line.returnableQty() / 2,
                                    .saleItemId = line.id()});
            }
            // Nothing was picked, so nothing is reported and the loop goes on.
            if (request.isEmpty())
                continue;
            const qint64 returnId = repo.returnSaleItems(request, saleId, QStringLiteral("Возврат чека"));
            // Printed only after the call returns, so every reported return is a finished one.
            std::printf("return %lld\n", static_cast<long long>(returnId));
        } else {
            QList<CartItem> cart;
            // One to four lines. Kilogram goods come in 0.125 steps up to 1.5; others in 1 to 3
            // units.
            const int lineCount = 1 + int(random() % 4);
            for (int i = 0; i < lineCount; ++i) {
                const Product& product = products[random() % products.size()];
                const double quantity = product.unit() == QStringLiteral("кг") ? 0.125 * (1 + random() % 12)
                                                                               : double(1 + random() % 3);
                cart.append(CartItem(product, quantity));
            }
            Money gross;
            for (const CartItem& item : cart)
                gross = gross + item.grossMoney();
            // Discounts stay under 2,00, below the cheapest product's price, so the total stays
            // positive.
            const Money discount = chance(30) ? Money::fromMinor(qint64(random() % 200)) : Money::zero();
            const Money total = gross - discount;
            // 0 is cash only, 1 card only, 2 half on card. Example: a total of 100,01 on way 2
            // puts 50,00 on card and 50,01 plus up to 49,99 extra in cash, the extra becoming
            // change.
            const int way = int(random() % 3);
            const Money cashless = way == 0   ? Money::zero()
                                   : way == 1 ? total
                                              : Money::fromMinor(total.minor() / 2);
            const Money cash = total - cashless + Money::fromMinor(way == 1 ? 0 : qint64(random() % 5000));
            const Sale sale = repo.createSale(cash, cashless, discount, QString(), cart);
            std::printf("sale %lld\n", static_cast<long long>(sale.id()));
        }
        // Stdout to a pipe is buffered; without the flush the parent would not see a report before
        // the kill.
        std::fflush(stdout);
    }
}

TEST(SalesCrashTest, KilledAtRandomMomentsTheShopStaysWhole)
{
    test::TempDir dir;
    const QString folder = dir.path(QStringLiteral("shop"));
    test::copyTemplateDatabase(QDir(folder).filePath(QStringLiteral("data")));
    {
        Shop shop = openShop(folder);
        const struct
        {
            const char* name;
            const char* unit;
            qint64 price;
        } goods[] = {
            {"Молоко", "шт", 8990}, {"Хлеб", "шт", 4250}, {"Сыр", "кг", 79999}, {"Яблоки", "кг", 12950}};
        for (const auto& good : goods)
            shop.repo->saveProduct({.name = QString::fromUtf8(good.name),
                                    .unit = QString::fromUtf8(good.unit),
                                    .price = Money::fromMinor(good.price),
                                    .cost = Money::fromMinor(good.price / 2),
                                    .stock = 100000});
        // The children never open a shift themselves, so the sales go through this one.
        shop.repo->openShift(1);
        shop.repo->moveCash(Money::fromMinor(depositMinor), QStringLiteral("размен"),
                            CashMovementType::deposit);
    }

    std::mt19937 random(20240501);
    Reported reported;
    qint64 salesBefore = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(folderVariable), folder);
        environment.insert(QString::fromLatin1(seedVariable), QString::number(kill + 1));
        child.setProcessEnvironment(environment);
        // The test binary reruns itself with only the disabled child selected.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SalesCrashTest.DISABLED_Child"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();

        // Killed after a random number of finished operations, so the next one is caught at a random step.
        const qsizetype target =
            reported.sales.size() + reported.returns.size() + 1 + qsizetype(random() % 6);
        while (reported.sales.size() + reported.returns.size() < target) {
            // A child that prints nothing for 20 seconds has stopped; its output is shown and this
            // round ends.
            if (!child.waitForReadyRead(20000)) {
                ADD_FAILURE() << "the child stopped: " << child.readAllStandardError().toStdString()
                              << child.readAllStandardOutput().toStdString();
                break;
            }
            readReports(child, reported);
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // Waits for the process to end so no more output can arrive before the final read.
        child.waitForFinished();
        // Lines written before the kill are finished operations too.
        readReports(child, reported);

        Shop shop = openShop(folder);
        expectWhole(shop, reported, kill);
        const qint64 sales = shop.scalar(QStringLiteral("SELECT COUNT(*) FROM sales"));
        // Sales already committed must never disappear after a later crash.
        EXPECT_GE(sales, salesBefore) << "kill " << kill;
        salesBefore = sales;
        // Stops at the first failing round so the state it left is not buried under later ones.
        if (::testing::Test::HasFailure())
            break;
    }
    ::testing::Test::RecordProperty("reported_sales", int(reported.sales.size()));
    ::testing::Test::RecordProperty("reported_returns", int(reported.returns.size()));
    ::testing::Test::RecordProperty("sales_kept", int(salesBefore));
    // Guards against a run that killed children too early to sell or return anything.
    EXPECT_GE(reported.sales.size(), kills / 2);
    EXPECT_FALSE(reported.returns.isEmpty());
}
