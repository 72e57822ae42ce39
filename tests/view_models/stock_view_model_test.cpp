/*
 * Tests StockViewModel's access flags, reconciling, issue resolution and its background check over
 * a repository fixture acting as the administrator. Helpers create products, push a balance away
 * from its movement journal with a raw UPDATE to make a discrepancy, insert integrity issues
 * directly, and log in new cashiers with given permission strings. Most tests build the view model
 * in CheckMode::inPlace, so results are there as soon as load() returns; the last one uses the
 * default mode and waits on the changed signal.
 */
#include "fixtures/repository_fixture.h"
#include "ui/view_models/stock_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

class StockStateTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    qint64 product(const QString& name, double stock)
    {
        ProductFields fields;
        fields.name = name;
        fields.price = Money::fromMinor(10000);
        fields.cost = Money::fromMinor(6000);
        fields.stock = stock;
        return repo->saveProduct(fields).id();
    }

    // A balance its journal does not explain, as a change past the documents leaves it.
    void shiftBalance(qint64 productId, double by)
    {
        // Only products.stock moves and no stock_movements row is written, so the balance and its
        // journal disagree by exactly `by`.
        db().run(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"), {by, productId});
    }

    qint64 openIssue(const QString& kind, const QString& details)
    {
        db().run(QStringLiteral("INSERT INTO integrity_issues (kind, details) VALUES (?, ?)"),
                 {kind, details});
        // The id of the row just inserted is what resolveIssue takes.
        return db().lastInsertId();
    }

    int movements() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")).toInt(); }

    // Numbers each new cashier's name so every loginWith call creates a distinct employee.
    int m_made = 0;
    // Logs in a new cashier with these rights; returns his id.
    qint64 loginWith(const QString& permissions)
    {
        const qint64 id =
            addEmployee(QStringLiteral("Ольга %1").arg(++m_made), QStringLiteral("cashier"), permissions);
        actAs(id);
        return id;
    }
};

TEST_F(StockStateTest, AccessFollowsTheRightsAsStoredNow)
{
    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    // The administrator gets every flag, including costingMethod, which none of the cashier cases
    // below get, not even with manage_settings.
    EXPECT_EQ(stock.access(), (StockAccess{.costs = true, .fix = true, .costingMethod = true}));

    struct Case
    {
        const char* permissions;
        StockAccess expected;
    };
    const QList<Case> cases = {
        {"view_reports", {}},
        {"view_reports,view_costs", {.costs = true}},
        {"stock_documents", {.fix = true}},
        {"stock_documents,view_costs,manage_settings", {.costs = true, .fix = true}},
    };
    for (const Case& c : cases) {
        loginWith(QString::fromLatin1(c.permissions));
        // access() reads the current actor on each call, so one view model answers for each newly
        // logged-in cashier.
        EXPECT_EQ(stock.access(), c.expected) << c.permissions;
    }

    // Rights taken away while he is logged in count at once.
    const qint64 id = loginWith(QStringLiteral("stock_documents,view_costs"));
    // Permissions change in the table behind the repository; access() must see it without a new
    // login.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'view_reports' WHERE id = ?"), {id});
    EXPECT_EQ(stock.access(), StockAccess{});
    // With no actor at all, access is empty rather than an error.
    repo->clearActor();
    EXPECT_EQ(stock.access(), StockAccess{});
}

TEST_F(StockStateTest, ReadersCannotReconcileOrResolveAndNothingIsWritten)
{
    const qint64 bread = product(QStringLiteral("Хлеб"), 10);
    shiftBalance(bread, -2);
    const qint64 issue = openIssue(QStringLiteral("duplicate_barcode"),
                                   QStringLiteral("Штрихкод 4600000000017 используется у 2 товаров"));
    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    stock.load();
    const int before = movements();

    for (const char* permissions : {"view_reports", "view_reports,view_costs,edit_products"}) {
        const qint64 id = loginWith(QString::fromLatin1(permissions));
        QSignalSpy spy(&stock, &StockViewModel::changed);
        // Both refusals come before any write and send no changed signal.
        EXPECT_EQ(userErrorOf([&] { stock.reconcile(bread, QStringLiteral("пересчёт")); }),
                  QStringLiteral("Недостаточно прав для этого действия"));
        EXPECT_EQ(userErrorOf([&] { stock.resolveIssue(issue); }),
                  QStringLiteral("Недостаточно прав для этого действия"));
        EXPECT_EQ(spy.count(), 0);
        // The same employee once given the right.
        db().run(QStringLiteral("UPDATE employees SET permissions = 'stock_documents' WHERE id = ?"), {id});
        // Once the right is granted the check moves on to the reason, and a blank reason is
        // refused, so still nothing is written.
        EXPECT_EQ(userErrorOf([&] { stock.reconcile(bread, QStringLiteral(" ")); }),
                  QStringLiteral("Укажите причину исправления"));
        EXPECT_EQ(spy.count(), 0);
    }
    // After every refusal the movements, the one listed discrepancy and the stored issue are all
    // as they were.
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(stock.discrepancies().size(), 1);
    EXPECT_EQ(repo->integrityIssues().size(), 1);
}

TEST_F(StockStateTest, ReconcilingAndResolvingReloadTheProblems)
{
    const qint64 bread = product(QStringLiteral("Хлеб"), 10);
    const qint64 milk = product(QStringLiteral("Молоко"), 5);
    shiftBalance(bread, -2);
    shiftBalance(milk, 0.5);
    const qint64 issue =
        openIssue(QStringLiteral("duplicate_pin"), QStringLiteral("Одинаковый PIN у 2 сотрудников"));
    loginWith(QStringLiteral("stock_documents"));
    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    stock.load();
    ASSERT_EQ(stock.discrepancies().size(), 2);

    QSignalSpy spy(&stock, &StockViewModel::changed);
    // One reconcile reloads the lists with one changed and drops bread; the open issue and milk's
    // gap keep hasProblems true.
    stock.reconcile(bread, QStringLiteral("пересчитали полку"));
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(stock.discrepancies().size(), 1);
    EXPECT_EQ(stock.discrepancies().first().id, milk);
    EXPECT_TRUE(stock.hasProblems());

    // hasProblems turns false only after the issue is resolved and milk is reconciled as well.
    stock.resolveIssue(issue);
    EXPECT_TRUE(stock.openIssues().isEmpty());
    stock.reconcile(milk, QStringLiteral("весы"));
    EXPECT_FALSE(stock.hasProblems());
}

TEST_F(StockStateTest, TheBackgroundCheckKeepsTheLastListUntilItsOwnIsIn)
{
    const qint64 bread = product(QStringLiteral("Хлеб"), 10);
    StockViewModel stock(*repo);
    QSignalSpy spy(&stock, &StockViewModel::changed);
    // In the default mode load() returns at once with both flags set and one changed sent; the tab
    // read and the check each end with another changed, hence the two waits.
    stock.load();
    // The tabs are read first, then the check runs, both off the window's thread.
    EXPECT_TRUE(stock.loading());
    EXPECT_TRUE(stock.checking());
    EXPECT_EQ(spy.count(), 1);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(stock.loading());
    EXPECT_EQ(stock.allTurnover().size(), 1);
    EXPECT_TRUE(stock.checking());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(stock.checking());
    EXPECT_TRUE(stock.discrepancies().isEmpty());

    shiftBalance(bread, 3);
    stock.load();
    // Until the newer check finishes the old empty list stays; the loop keeps waiting on signals
    // while checking is still true.
    stock.load(); // the first of the two checks is dropped when it ends
    EXPECT_TRUE(stock.discrepancies().isEmpty());
    while (stock.checking())
        ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(stock.discrepancies().size(), 1);
    EXPECT_EQ(stock.discrepancies().first().name, QStringLiteral("Хлеб"));
    // Raising stock by 3 with no movement leaves the balance 3 above its journal.
    EXPECT_DOUBLE_EQ(stock.discrepancies().first().stock - stock.discrepancies().first().journal, 3);
}

} // namespace
