// Two tills, each a process of its own with its own cashier, shift and drawer, sell the same 50 goods on one
// server database at the same time; afterwards the books must add up to the last unit and kopeck.
#include "core/app_clock.h"
#include "core/pin_digest.h"
#include "data/db/postgres_engine.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/database_service.h"
#include "fixtures/template_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace vildo::test {
namespace {

// Each till sells this many receipts and so returns a tenth of them, 100.
constexpr int salesPerTill = 1000;
constexpr int goodsCount = 50;
// Far above what can leave: at most 2 units per line over 2000 receipts is 4000 units of any one
// product.
constexpr double openingStock = 100000;

struct Till
{
    // Stored hashed through pin_digest in SetUp and passed in the clear on the till's command
    // line.
    QString pin;
    // The row inserted for this cashier; checkBooks finds the till's shift, sales and returns by
    // it.
    qint64 employeeId = 0;
    std::unique_ptr<QProcess> process;
    // From its last line, when it finished: "done <sold> <returned> <presses again> <cash> <register>".
    QList<qint64> done;
};

class TwoTillsTest : public ::testing::Test
{
protected:
    // A fresh server database for each test; its address names the database both tills open.
    std::unique_ptr<ServerTestDatabase> server;
    Till tills[2];

    void SetUp() override
    {
        // Without a test server the test is skipped, not failed.
        if (!testServer())
            GTEST_SKIP() << "no test server: scripts/test.sh starts one and sets VILDO_TEST_PG";
        server = std::make_unique<ServerTestDatabase>();
        DatabaseOptions options;
        options.clock = std::make_shared<AppClock>();
        auto database = DatabaseService::openServer(server->address(), options);
        VildoRepository repo(*database, options.clock);
        // Logs in with PIN 2793 before the products are saved through the repository.
        repo.login(QStringLiteral("2793"));
        for (int i = 1; i <= goodsCount; ++i) {
            ProductFields fields;
            fields.name = QStringLiteral("Товар %1").arg(i);
            // Prices and costs rise with the product number: product 1 sells for 1037 minor units
            // and costs 620.
            fields.price = Money::fromMinor(1000 + i * 37);
            fields.cost = Money::fromMinor(600 + i * 20);
            fields.stock = openingStock;
            repo.saveProduct(fields);
        }
        const QString pins[2] = {QStringLiteral("4101"), QStringLiteral("5202")};
        for (int t = 0; t < 2; ++t) {
            tills[t].pin = pins[t];
            // Cashiers are inserted by plain SQL with the role cashier and only the sell and
            // returns permissions.
            database->connection().run(QStringLiteral("INSERT INTO employees (name, role, permissions, pin) "
                                                      "VALUES (?, 'cashier', 'sell,returns', ?)"),
                                       {QStringLiteral("Кассир %1").arg(t + 1), pin_digest::digest(pins[t])});
            tills[t].employeeId = database->connection().lastInsertId();
        }
    }

    void start(Till& till, quint32 seed)
    {
        till.process = std::make_unique<QProcess>();
        // Stdout and stderr stay apart, so the last stdout line is the till's done line and stderr
        // holds only its failure message.
        till.process->setProcessChannelMode(QProcess::SeparateChannels);
        // Runs this same test binary in till mode with the database, PIN, sales count and seed as
        // the five arguments main expects.
        till.process->start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--till"), server->address().database, till.pin,
                             QString::number(salesPerTill), QString::number(seed)});
        ASSERT_TRUE(till.process->waitForStarted(10000));
    }

    void finish(Till& till)
    {
        // Up to four minutes for 1000 receipts. Any failed ASSERT here returns early and leaves
        // done empty, which checkBooks then skips.
        ASSERT_TRUE(till.process->waitForFinished(240000));
        const QString err = QString::fromUtf8(till.process->readAllStandardError());
        ASSERT_EQ(till.process->exitCode(), 0) << err.toStdString();
        const QStringList lines = QString::fromUtf8(till.process->readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Only the last non-empty line counts; the progress lines before it are ignored.
        ASSERT_FALSE(lines.isEmpty());
        const QStringList fields = lines.last().split(QLatin1Char(' '));
        ASSERT_EQ(fields.value(0), QStringLiteral("done")) << lines.last().toStdString();
        for (int i = 1; i < fields.size(); ++i)
            till.done << fields[i].toLongLong();
    }

    // Waits until the till has tried `receipts` receipts, then stops it as a power cut would; returns how
    // many it had sold by then.
    qint64 killAfter(Till& till, int receipts)
    {
        // The trailing space keeps "progress 30" from matching "progress 300".
        const QString mark = QStringLiteral("progress %1 ").arg(receipts);
        QString seen;
        // Output arrives in chunks, so reading goes on until both the mark and the end of its line
        // have arrived.
        while (!seen.contains(mark) || !seen.mid(seen.indexOf(mark)).contains(QLatin1Char('\n'))) {
            if (!till.process->waitForReadyRead(120000)) {
                ADD_FAILURE() << "the till stopped before it was killed";
                return -1;
            }
            seen += QString::fromUtf8(till.process->readAllStandardOutput());
        }
        // kill ends the process at once, with no chance to finish the current receipt or print
        // done.
        till.process->kill();
        till.process->waitForFinished(10000);
        const QString line = seen.mid(seen.indexOf(mark)).section(QLatin1Char('\n'), 0, 0);
        // The third field of the progress line is the count sold so far.
        return line.section(QLatin1Char(' '), 2, 2).toLongLong();
    }

    qint64 number(db::Connection& db, const QString& sql, const QVariantList& params = {})
    {
        return db.scalar(sql, params).toLongLong();
    }

    // What must hold whatever the tills did: stock, journal and open batches agree for every product, and
    // what left the shelves is what the receipts kept; every receipt whole; every number once.
    void checkBooks(db::Connection& db)
    {
        // For each product: the stored stock, the sum of its stock movements, what its batches
        // still hold, and the units sold and not returned.
        const auto products = db.select(QStringLiteral(
            "SELECT p.id, p.stock, "
            "(SELECT COALESCE(SUM(m.qty), 0) FROM stock_movements m WHERE m.product_id = p.id) AS journal, "
            "(SELECT COALESCE(SUM(b.qty_left), 0) FROM stock_batches b WHERE b.product_id = p.id) AS "
            "batches, "
            "(SELECT COALESCE(SUM(i.qty - i.returned_qty), 0) FROM sale_items i WHERE i.product_id = p.id) "
            "AS kept "
            "FROM products p ORDER BY p.id"));
        // All 50 products and no others.
        ASSERT_EQ(products.size(), goodsCount);
        for (const auto& row : products) {
            SCOPED_TRACE(row.value(QStringLiteral("id")).toString().toStdString());
            const double stock = row.value(QStringLiteral("stock")).toDouble();
            // Quantities are doubles, so each equality allows 1e-6.
            EXPECT_NEAR(row.value(QStringLiteral("journal")).toDouble(), stock, 1e-6);
            EXPECT_NEAR(row.value(QStringLiteral("batches")).toDouble(), stock, 1e-6);
            // Opening stock less the units kept must equal the stock, so every sold unit left once
            // and every returned unit came back once.
            EXPECT_NEAR(openingStock - row.value(QStringLiteral("kept")).toDouble(), stock, 1e-6);
        }
        // No receipt without items.
        EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
                                            "(SELECT 1 FROM sale_items i WHERE i.sale_id = s.id)")),
                  0);
        // Every receipt total must equal its items' rounded price times quantity, less their
        // discounts.
        EXPECT_EQ(
            number(db, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.total_minor <> (SELECT "
                                      "COALESCE(SUM(ROUND(i.price_minor * i.qty) - i.discount_minor), 0) "
                                      "FROM sale_items i WHERE i.sale_id = s.id)")),
            0);
        // Every sale marked returned must have a return row.
        EXPECT_EQ(
            number(db, QStringLiteral("SELECT COUNT(*) FROM sales s WHERE s.returned_at IS NOT NULL AND "
                                      "NOT EXISTS (SELECT 1 FROM sale_returns r WHERE r.sale_id = s.id)")),
            0);
        // Return numbers are unique and none is empty; document numbers are unique among the
        // non-empty ones.
        EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT number) FROM sale_returns")),
                  0);
        EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE number = ''")), 0);
        EXPECT_EQ(
            number(db, QStringLiteral(
                           "SELECT COUNT(*) - COUNT(DISTINCT number) FROM documents WHERE number <> ''")),
            0);
        // Each till's drawer: its shift's cash movements are its receipts' cash less what it paid back.
        QSet<qint64> registers;
        for (const Till& till : tills) {
            // The cashier's one shift, found by employee id. A killed till had opened its shift
            // before it sold anything.
            const qint64 shift =
                number(db, QStringLiteral("SELECT id FROM shifts WHERE employee_id = ?"), {till.employeeId});
            ASSERT_GT(shift, 0);
            EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM shifts WHERE employee_id = ?"),
                             {till.employeeId}),
                      1);
            const qint64 drawer =
                number(db,
                       QStringLiteral(
                           "SELECT COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE shift_id = ?"),
                       {shift});
            const qint64 receipts = number(
                db, QStringLiteral("SELECT COALESCE(SUM(cash_minor), 0) FROM sales WHERE shift_id = ?"),
                {shift});
            const qint64 paidBack = number(
                db,
                QStringLiteral("SELECT COALESCE(SUM(total_minor), 0) FROM sale_returns WHERE shift_id = ?"),
                {shift});
            // The drawer must equal the cash taken less the totals paid back on this shift.
            EXPECT_EQ(drawer, receipts - paidBack) << "till of employee " << till.employeeId;
            // Its register: a new one of its own, on its shift and every receipt, and its drawer is its
            // shift's.
            const qint64 cashRegister =
                number(db, QStringLiteral("SELECT cash_register_id FROM shifts WHERE id = ?"), {shift});
            // Above 1, so neither till ended up on the register with id 1.
            EXPECT_GT(cashRegister, 1);
            registers.insert(cashRegister);
            // No sale of this cashier is on any other register.
            EXPECT_EQ(number(db,
                             QStringLiteral("SELECT COUNT(*) FROM sales WHERE employee_id = ? "
                                            "AND cash_register_id <> ?"),
                             {till.employeeId, cashRegister}),
                      0);
            // Cash movements on every shift of this register must add up to this shift's drawer
            // alone, so no other shift wrote to it.
            EXPECT_EQ(
                number(db,
                       QStringLiteral("SELECT COALESCE(SUM(cm.amount_minor), 0) FROM cash_movements cm "
                                      "JOIN shifts s ON s.id = cm.shift_id WHERE s.cash_register_id = ?"),
                       {cashRegister}),
                drawer);
            // Only a till that printed done has its five numbers. A killed till's list is empty,
            // so these checks are skipped for it.
            if (till.done.size() == 5) {
                // The till's own cash tally and register id must match what the server stored.
                EXPECT_EQ(drawer, till.done[3]);
                EXPECT_EQ(cashRegister, till.done[4]);
                EXPECT_EQ(number(db, QStringLiteral("SELECT COUNT(*) FROM sales WHERE employee_id = ?"),
                                 {till.employeeId}),
                          till.done[0]);
                EXPECT_EQ(number(db,
                                 QStringLiteral("SELECT COUNT(*) FROM sale_returns WHERE employee_id = ?"),
                                 {till.employeeId}),
                          till.done[1]);
            }
        }
        // The two tills must have used two different registers.
        EXPECT_EQ(registers.size(), 2);
    }

    void checkWithTheServer()
    {
        // Reads the books through a new connection of its own, opened straight to the server
        // database.
        auto db = db::Connection(std::make_unique<db::PostgresConnectionEngine>(server->address()),
                                 server->address().database);
        checkBooks(db);
    }
};

TEST_F(TwoTillsTest, SellTheSameGoodsAtOnceAndTheBooksAddUp)
{
    // Different seeds give the tills different carts. Both start before either is awaited, so they
    // sell at the same time.
    start(tills[0], 11);
    start(tills[1], 29);
    finish(tills[0]);
    finish(tills[1]);
    for (const Till& till : tills) {
        // Every receipt sold and every tenth returned.
        EXPECT_EQ(till.done[0], salesPerTill);
        EXPECT_EQ(till.done[1], salesPerTill / 10);
        // How often a cashier would have read the collision sentence with no pause between receipts: the
        // writers wait for each other on the server, so never.
        std::printf("till of employee %lld gave up %lld times\n", static_cast<long long>(till.employeeId),
                    static_cast<long long>(till.done[2]));
        EXPECT_EQ(till.done[2], 0) << "till of employee " << till.employeeId;
    }
    checkWithTheServer();
}

TEST_F(TwoTillsTest, ATillKilledMidwayLeavesNothingHalfWritten)
{
    start(tills[0], 13);
    start(tills[1], 31);
    // The second till is cut once it reports receipt 300 tried, while the first keeps selling.
    const qint64 soldBeforeTheCut = killAfter(tills[1], 300);
    finish(tills[0]);
    EXPECT_EQ(tills[0].done[0], salesPerTill);
    // The books must still add up, with the cut till's last receipt either whole or absent.
    checkWithTheServer();
    // The other till's work up to the cut is kept whole.
    auto db = db::Connection(std::make_unique<db::PostgresConnectionEngine>(server->address()),
                             server->address().database);
    ASSERT_GT(soldBeforeTheCut, 0);
    // At least as many sales as the last progress line reported; more may have been committed
    // after it was printed and before the kill.
    EXPECT_GE(
        number(db, QStringLiteral("SELECT COUNT(*) FROM sales WHERE employee_id = ?"), {tills[1].employeeId}),
        soldBeforeTheCut);
}

} // namespace
} // namespace vildo::test
