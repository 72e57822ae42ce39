/*
 * Tests the migration of a first-generation shop database through the baseline and
 * money-and-integrity migrations. A shared fixture writes the legacy file with
 * writeFirstGenerationDatabase, opens a Connection on it and runs a MigrationRunner over the
 * migrations in order. Each test then reads the result back with scalar or select. The checks
 * cover added columns, money turned into integer kopecks, rows that keep their meaning, and
 * duplicate barcodes and PINs recorded as integrity issues in place of unique indexes. They also
 * cover a stock journal that refuses deletes and edits, and a bad price that undoes the second
 * migration as a whole.
 */
#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"
#include "fixtures/legacy_database.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>

using namespace vildo::db;

namespace {

// Each test gets its own temporary folder, so the file at path starts absent and no two tests
// share data.
struct FirstGenerationTest : ::testing::Test
{
    vildo::test::TempDir dir;
    QString path = dir.path(QStringLiteral("old.db"));

    // Writes the legacy file and runs both migrations, baseline first. withLaterColumns is passed
    // straight to the fixture writer, and the returned connection stays open on the migrated file.
    std::unique_ptr<Connection> migrate(bool withLaterColumns = true)
    {
        vildo::test::writeFirstGenerationDatabase(path, withLaterColumns);
        auto db = std::make_unique<Connection>(path);
        MigrationRunner(*db, {}, {std::make_shared<M001Baseline>(), std::make_shared<M002MoneyAndIntegrity>()}).run();
        return db;
    }

    static QVariant value(Connection& db, const QString& sql) { return db.scalar(sql); }
};

// The query selects a constant, so a valid result means sqlite_master lists an index of that name,
// and an invalid one means no row matched.
bool indexExists(Connection& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})
        .isValid();
}

} // namespace

TEST_F(FirstGenerationTest, OldestDatabaseGainsTheMissingColumns)
{
    vildo::test::writeFirstGenerationDatabase(path, false);
    Connection db(path);
    // Only the baseline runs here, so the checks below show what it alone adds to the oldest shape
    // of the file.
    MigrationRunner(db, {}, {std::make_shared<M001Baseline>()}).run();
    const auto sales = tableColumns(db, QStringLiteral("sales"));
    for (const char* column : {"employee_id", "shift_id", "returned_at"})
        EXPECT_TRUE(sales.contains(QString::fromLatin1(column))) << column;
    EXPECT_TRUE(tableColumns(db, QStringLiteral("documents")).contains(QStringLiteral("supplier_id")));
    // After the baseline, exactly four employees carry the 'sell' permission.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM employees WHERE permissions = 'sell'")).toInt(), 4);
    // Duplicated barcodes keep the unique index away, silently.
    EXPECT_FALSE(indexExists(db, QStringLiteral("idx_products_barcode_unique")));
}

TEST_F(FirstGenerationTest, MoneyBecomesKopecksByTheRoundingOfTheEngine)
{
    auto db = migrate();
    struct Case
    {
        const char* sql;
        qint64 expected;
    };
    // Each expected value is the old amount times 100, with halves rounded away from zero. 12.345
    // gives 1234.5 and then 1235, 0.125 gives 12.5 and then 13, and -0.005 gives -1. 1.005 has no
    // exact binary form, so it lands under 100.5 and gives 100.
    const Case cases[] = {
        {"SELECT price_minor FROM products WHERE id = 1", 1235}, // 12.345
        {"SELECT cost_minor FROM products WHERE id = 1", 13},    // 0.125
        {"SELECT price_minor FROM products WHERE id = 2", 100},  // 1.005 lies just below 100.5
        {"SELECT amount_minor FROM cash_movements WHERE id = 1", -1}, // -0.005
        {"SELECT total_minor FROM sales WHERE id = 1", 2469},
        {"SELECT change_due_minor FROM sales WHERE id = 1", 2531},
        {"SELECT price_minor FROM sale_items WHERE sale_id = 1", 1235},
        {"SELECT total_minor FROM documents WHERE id = 1", 6250},
        {"SELECT cost_minor FROM document_items WHERE document_id = 1", 1250},
    };
    // The query text is streamed into each failure, so a wrong column names itself.
    for (const Case& c : cases)
        EXPECT_EQ(db->scalar(QString::fromUtf8(c.sql)).toLongLong(), c.expected) << c.sql;
    // The old names now read roubles from the kopecks.
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT price FROM products WHERE id = 1")).toDouble(), 12.35);
}

TEST_F(FirstGenerationTest, RowsAreCarriedOverWithTheirMeaning)
{
    auto db = migrate();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT archived FROM products WHERE id = 3")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT status FROM documents WHERE id = 1")).toString(), QStringLiteral("posted"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT status FROM documents WHERE id = 2")).toString(), QStringLiteral("draft"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT product_name FROM stock_movements WHERE id = 1")).toString(),
              QStringLiteral("Молоко"));
    // Made during two overlapping shifts of its employee: the later shift; no shift at all: none.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT shift_id FROM cash_movements WHERE id = 1")).toInt(), 2);
    // Movement 2 had no shift of its employee, and its NULL shift_id reads back as an invalid
    // QVariant.
    EXPECT_FALSE(db->scalar(QStringLiteral("SELECT shift_id FROM cash_movements WHERE id = 2")).isValid());
    // Shifts carried over start with 0 in the new opening_cash_minor column.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT opening_cash_minor FROM shifts WHERE id = 1")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT returned_at FROM sales WHERE id = 2")).toString(),
              QStringLiteral("2024-05-02 09:00:00"));
}

TEST_F(FirstGenerationTest, DuplicatesBecomeIssuesInsteadOfUniqueIndexes)
{
    auto db = migrate();
    // Ordering by id returns the issues in the order they were recorded, barcode first; the
    // indexing below depends on that order.
    const auto issues = db->select(QStringLiteral("SELECT kind, details FROM integrity_issues ORDER BY id"));
    // ASSERT stops the test before issues[0] and issues[1] are read from a shorter list.
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].value(QStringLiteral("kind")).toString(), QStringLiteral("duplicate_barcode"));
    EXPECT_EQ(issues[0].value(QStringLiteral("details")).toString(),
              QStringLiteral("Штрихкод 4600001 используется у 2 товаров"));
    EXPECT_EQ(issues[1].value(QStringLiteral("kind")).toString(), QStringLiteral("duplicate_pin"));
    EXPECT_EQ(issues[1].value(QStringLiteral("details")).toString(), QStringLiteral("Одинаковый PIN у 2 сотрудников"));
    EXPECT_FALSE(indexExists(*db, QStringLiteral("idx_products_barcode_unique")));
    EXPECT_FALSE(indexExists(*db, QStringLiteral("idx_employees_pin_unique")));
    // Non-unique indexes such as the one on shifts are still created when the unique ones are held
    // back.
    EXPECT_TRUE(indexExists(*db, QStringLiteral("idx_shifts_employee")));
}

// With no legacy rows there are no duplicates, so both unique indexes are created and no issue is
// recorded.
TEST(CleanDatabase, GetsBothUniqueIndexes)
{
    vildo::test::TempDir dir;
    Connection db(dir.path(QStringLiteral("new.db")));
    MigrationRunner(db, {}, {std::make_shared<M001Baseline>(), std::make_shared<M002MoneyAndIntegrity>()}).run();
    EXPECT_TRUE(indexExists(db, QStringLiteral("idx_products_barcode_unique")));
    EXPECT_TRUE(indexExists(db, QStringLiteral("idx_employees_pin_unique")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM integrity_issues")).toInt(), 0);
}

TEST_F(FirstGenerationTest, StockMovementsAreAPermanentJournal)
{
    auto db = migrate();
    // Runs a statement that must fail. If it succeeds, the test records a failure; if it throws,
    // the SqliteError must carry exactly the given message.
    const auto expectRefused = [&](const char* sql, const char* message) {
        try {
            db->execute(QString::fromUtf8(sql));
            ADD_FAILURE() << sql << " was allowed";
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    };
    expectRefused("DELETE FROM stock_movements WHERE id = 1", "Движения товара удалять нельзя");
    expectRefused("UPDATE stock_movements SET qty = 7 WHERE id = 1", "Движения товара изменять нельзя");
    // A change to created_at over every row is refused as well, not only a change to qty.
    expectRefused("UPDATE stock_movements SET created_at = '2020-01-01 00:00:00'", "Движения товара изменять нельзя");
    // Renaming the product in a movement is the edit the journal still accepts.
    db->execute(QStringLiteral("UPDATE stock_movements SET product_name = 'Молоко 3,2%' WHERE id = 1"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT product_name FROM stock_movements")).toString(),
              QStringLiteral("Молоко 3,2%"));
}

TEST_F(FirstGenerationTest, NegativePriceFailsTheWholeMigration)
{
    vildo::test::writeFirstGenerationDatabase(path);
    Connection db(path);
    // Product 4 gets a negative price before any migration runs.
    db.execute(QStringLiteral("UPDATE products SET price = -1 WHERE id = 4"));
    MigrationRunner runner(db, {}, {std::make_shared<M001Baseline>(), std::make_shared<M002MoneyAndIntegrity>()});
    EXPECT_THROW(runner.run(), SqliteError);
    // A user_version of 1 means the baseline stayed committed while everything M002 did was rolled
    // back. The products table keeps its old price column and gains no price_minor.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_TRUE(tableColumns(db, QStringLiteral("products")).contains(QStringLiteral("price")));
    EXPECT_FALSE(tableColumns(db, QStringLiteral("products")).contains(QStringLiteral("price_minor")));
}
