/*
 * Exercises the catalogue import at two levels: the repository's importProducts, driven directly
 * with a progress callback that can stop it, and CatalogueImportJob, which checks and saves in the
 * background. The fixture counts rows in every table an import touches. A test compares those
 * counts before and after to show that a stopped or refused import wrote nothing. It then imports
 * the same rows again to show nothing half-done was left behind. bigFile builds large generated
 * CSV texts, and waitWhileRunning spins the event loop until the job is idle.
 */
#include "fixtures/repository_fixture.h"
#include "ui/view_models/catalogue_import_job.h"

#include <QSignalSpy>
#include <QTest>

using namespace vildo;

namespace {

class CatalogueImportTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    int count(const char* table)
    {
        // The table name is spliced into the SQL text, so callers pass only the fixed names used
        // here.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Everything an import may write, so "nothing was written" is one comparison.
    QList<int> footprint()
    {
        return {count("products"), count("stock_movements"), count("stock_batches"), count("product_prices"),
                count("audit_log")};
    }

    // A file of `lines` goods with distinct codes, every other one with opening stock.
    static QByteArray bigFile(int lines)
    {
        QByteArray text = "Название;Штрихкод;Цена;Закупка;Остаток\n";
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("Товар №%1;46%2;%3,50;%4;%5\n")
                        .arg(i)
                        .arg(i, 11, 10, QLatin1Char('0'))
                        .arg(100 + i % 50)
                        .arg(60 + i % 40)
                        .arg(i % 2 ? 3 : 0)
                        .toUtf8();
        return text;
    }

    void waitWhileRunning(CatalogueImportJob& job)
    {
        // Waits up to a minute while processing events, so the job's finish can arrive; a timeout
        // fails the test instead of hanging it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, 60'000)) << "the job did not finish";
    }
};

} // namespace

TEST_F(CatalogueImportTest, AStopMidwayThroughTheSaveWritesNothing)
{
    const CatalogueImportFile file = readCatalogueCsv(bigFile(1200));
    ASSERT_TRUE(file.errors.isEmpty());
    const QList<int> before = footprint();
    qint64 lastSeen = 0;
    // The check goes through the lines first (1 200 steps), then the save: stop after 600 lines are saved.
    const auto stopHalfwayThroughTheSave = [&](qint64 done, qint64 total) {
        // Two steps per line, one in the check and one in the save: 1200 lines give 2400.
        EXPECT_EQ(total, 2400);
        EXPECT_GT(done, lastSeen);
        lastSeen = done;
        // Returning false stops the import. The callback sees done reach 1800 before it refuses,
        // so lastSeen ends at 1800 or more but under 2400.
        return done < 1800;
    };
    EXPECT_THROW(repo->importProducts(file.rows, false, stopHalfwayThroughTheSave), JobCancelled);
    EXPECT_GE(lastSeen, 1800);
    EXPECT_LT(lastSeen, 2400) << "stopped before the end";
    EXPECT_EQ(footprint(), before);
    // A depth of zero shows the stop unwound every transaction it had opened on the shared
    // connection.
    EXPECT_EQ(database->transactionDepth(), 0);

    // Nothing half-done is left in the way: the same file saves whole afterwards.
    EXPECT_TRUE(repo->importProducts(file.rows, false, [](qint64, qint64) { return true; }).isEmpty());
    EXPECT_EQ(count("products") - before[0], 1200);
    // Half of the 1200 generated lines have opening stock, so 600 batches.
    EXPECT_EQ(count("stock_batches") - before[2], 600);
}

TEST_F(CatalogueImportTest, EveryLineTheEngineRefusesAtTheSaveIsNamedAndNothingIsWritten)
{
    const CatalogueImportFile file = readCatalogueCsv(bigFile(30));
    ASSERT_TRUE(file.errors.isEmpty());
    // The database itself refuses names ending in 7, so the refusal comes at the save, after those
    // lines passed the check.
    db().execute(
        QStringLiteral("CREATE TRIGGER refuse_sevens BEFORE INSERT ON products WHEN NEW.name LIKE '%7' "
                       "BEGIN SELECT RAISE(ABORT, 'Такой товар не принимается'); END"));
    const QList<int> before = footprint();
    const auto always = [](qint64, qint64) { return true; };
    const QList<ImportLineError> errors = repo->importProducts(file.rows, false, always);
    QList<int> lines;
    for (const ImportLineError& error : errors) {
        lines << error.line;
        EXPECT_EQ(error.message, QStringLiteral("Такой товар не принимается"));
    }
    // Goods №7, №17 and №27 on the lines after the heading.
    EXPECT_EQ(lines, (QList<int>{9, 19, 29}));
    EXPECT_EQ(footprint(), before);
    EXPECT_EQ(database->transactionDepth(), 0);

    db().execute(QStringLiteral("DROP TRIGGER refuse_sevens"));
    // With the trigger gone the same rows save in full, so the refused attempt left nothing in the
    // way.
    EXPECT_TRUE(repo->importProducts(file.rows, false, always).isEmpty());
    EXPECT_EQ(count("products") - before[0], 30);
}

TEST_F(CatalogueImportTest, ImportedGoodsAreStoredAsTheProductCardStoresThem)
{
    // One line through the import, the same fields through the card.
    const CatalogueImportFile file =
        readCatalogueCsv("Название;Штрихкод;Артикул;Категория;Ед.;Цена;Закупка;Остаток\n"
                         "  Сыр   «Российский» ;4600000000017; А-1 ;Молочные;кг;799,00;512,40;2,5\n");
    ASSERT_EQ(file.rows.size(), 1);
    ASSERT_TRUE(repo->importProducts(file.rows, false).isEmpty());
    // The card save reuses the parsed fields with only a new code, so both products come from the
    // same input.
    ProductFields card = file.rows.first().fields;
    card.barcode = QStringLiteral("4600000000024");
    const Product saved = repo->saveProduct(card);
    const Product imported = *repo->productByBarcode(QStringLiteral("4600000000017"));

    EXPECT_EQ(imported.name(), saved.name());
    EXPECT_EQ(imported.sku(), saved.sku());
    EXPECT_EQ(imported.unit(), saved.unit());
    EXPECT_EQ(imported.priceMoney(), saved.priceMoney());
    EXPECT_EQ(imported.costMoney(), saved.costMoney());
    EXPECT_DOUBLE_EQ(imported.stock(), saved.stock());
    const auto rowsOf = [&](const char* sql, qint64 id) { return db().select(QString::fromUtf8(sql), {id}); };
    const char* movement = "SELECT type, qty, reason, warehouse_id, product_name FROM stock_movements "
                           "WHERE product_id = ?";
    const char* batch =
        "SELECT cost_minor, qty, qty_left, batch_number FROM stock_batches WHERE product_id = ?";
    const char* price = "SELECT kind, price_minor, reason FROM product_prices WHERE product_id = ?";
    const char* audit = "SELECT action, new_value, employee_id FROM audit_log WHERE entity = 'product' "
                        "AND entity_id = ?";
    const char* average = "SELECT avg_cost_minor FROM products WHERE id = ?";
    // The selects leave out id and time columns, so the rows of the two products can match field
    // for field; each table must also hold rows for the imported product.
    for (const char* sql : {movement, batch, price, audit, average}) {
        const QList<QVariantMap> mine = rowsOf(sql, imported.id());
        EXPECT_FALSE(mine.isEmpty()) << sql;
        EXPECT_EQ(mine, rowsOf(sql, saved.id())) << sql;
    }
}

TEST_F(CatalogueImportTest, TheJobChecksOffTheWindowsThreadAndListsEveryRefusedLine)
{
    ProductFields bread;
    bread.name = QStringLiteral("Хлеб «Бородинский»");
    bread.barcode = QStringLiteral("4600561020035");
    repo->saveProduct(bread);
    const QList<int> before = footprint();

    CatalogueImportJob job(*repo);
    job.check("Название;Штрихкод;Цена;Остаток\n"
              "Молоко;4607053470012;89,90;24\n"
              "Хлеб нарезной;4600561020035;54;1\n" // taken by a product
              "Кефир;4607053470012;79;3\n"         // the same code as line 2
              "Сметана;;дешево;\n"                 // unreadable price
              "Сливки;;-5;\n"                      // the card's own check
              "Творог;;150;2\n");
    // check returns at once, with the work still running in the background.
    EXPECT_EQ(job.stage(), CatalogueImportJob::Stage::checking);
    waitWhileRunning(job);
    ASSERT_EQ(job.stage(), CatalogueImportJob::Stage::checked) << job.failure().toStdString();
    const QList<ImportLineError> expected = {
        {3, QStringLiteral("Такой штрихкод уже используется")},
        {4, QStringLiteral("Такой штрихкод уже используется")},
        {5, QStringLiteral("Цена «дешево» не похожа на сумму")},
        {6, QStringLiteral("Цена и количество не могут быть отрицательными")},
    };
    EXPECT_EQ(job.errors(), expected);
    EXPECT_EQ(footprint(), before);
    // With refused lines present, save does nothing and the stage stays checked.
    job.save(); // refused lines: nothing to save
    EXPECT_EQ(job.stage(), CatalogueImportJob::Stage::checked);
}

TEST_F(CatalogueImportTest, TheJobSavesOnAConnectionOfItsOwnAndCancelStopsItWithNothingWritten)
{
    CatalogueImportJob job(*repo);
    // 3000 lines give 6000 progress steps in all, so a cancel right after save lands well before
    // the end.
    job.check(bigFile(3000));
    waitWhileRunning(job);
    ASSERT_EQ(job.stage(), CatalogueImportJob::Stage::checked) << job.failure().toStdString();
    ASSERT_TRUE(job.errors().isEmpty());
    const QList<int> before = footprint();

    job.save();
    job.cancel(); // long before 6 000 steps are through
    waitWhileRunning(job);
    // The cancelled stage comes with an unchanged footprint, so the cancel rolled back whatever
    // part was saved.
    EXPECT_EQ(job.stage(), CatalogueImportJob::Stage::cancelled);
    EXPECT_EQ(footprint(), before);

    // The spy is created only for the second save, so it counts that save's signals alone.
    QSignalSpy changed(&job, &CatalogueImportJob::changed);
    job.save();
    waitWhileRunning(job);
    ASSERT_EQ(job.stage(), CatalogueImportJob::Stage::saved) << job.failure().toStdString();
    EXPECT_EQ(job.imported(), 3000);
    EXPECT_EQ(count("products") - before[0], 3000);
    EXPECT_GE(changed.count(), 2); // started, finished
    // The window's own connection sees the rows, and its audit rows name the window's employee.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE action = 'product.created' "
                                         "AND employee_id = ?"),
                          {administratorId})
                  .toInt(),
              3000);
}
