/*
 * Migrates a database to version 16 with MigrationSteps and writes a posted receipt with one line.
 * It then steps to 17 and checks four things: the line keeps its values, the new batch, expiry,
 * VAT and zone columns state nothing, impossible VAT values are refused, and a further migrateAll
 * leaves the single line in place.
 */
#include "fixtures/migration_steps.h"

#include <gtest/gtest.h>

using namespace vildo;

// Lines written before a receipt could state its batch keep what they had and state nothing; the new
// columns refuse a VAT rate or amount no invoice can carry.
TEST(ReceiptLinesMigration, EarlierLinesStateNothingAndImpossibleVatIsRefused)
{
    test::MigrationSteps steps;
    steps.migrateTo(16);
    db::Connection& db = steps.db();
    db.run(QStringLiteral("INSERT INTO documents (type, status, created_at) VALUES ('receipt', 'posted', "
                          "'2024-05-01 09:00:00')"));
    // The id of the receipt just inserted links the line to it.
    const qint64 document = db.lastInsertId();
    db.run(
        QStringLiteral("INSERT INTO document_items (document_id, name, qty, cost_minor) VALUES (?, 'Чай', 3, "
                       "17500)"),
        {document});

    steps.migrateTo(17);
    EXPECT_EQ(steps.version(), 17);
    const QVariantMap line =
        db.select(
              QStringLiteral("SELECT name, qty, cost_minor, batch_number, expires_on, vat_rate, vat_minor, "
                             "zone FROM document_items"))
            .value(0);
    EXPECT_EQ(line.value(QStringLiteral("name")).toString(), QStringLiteral("Чай"));
    EXPECT_EQ(line.value(QStringLiteral("cost_minor")).toLongLong(), 17500);
    EXPECT_EQ(line.value(QStringLiteral("batch_number")).toString(), QString());
    EXPECT_TRUE(line.value(QStringLiteral("expires_on")).isNull());
    EXPECT_TRUE(line.value(QStringLiteral("vat_rate")).isNull());
    // vat_minor reads 0, while expires_on and vat_rate stay NULL.
    EXPECT_EQ(line.value(QStringLiteral("vat_minor")).toLongLong(), 0);
    EXPECT_EQ(line.value(QStringLiteral("zone")).toString(), QString());

    // failureOf yields the error text of the call, so a non-empty result means the update was
    // refused.
    for (const char* update :
         {"UPDATE document_items SET vat_rate = 120", "UPDATE document_items SET vat_rate = -1",
          "UPDATE document_items SET vat_minor = -5"})
        EXPECT_FALSE(test::failureOf([&] { db.execute(QString::fromLatin1(update)); }).isEmpty()) << update;
    // Migrating again changes nothing.
    steps.migrateAll();
    // A single row after migrateAll means no step duplicated the line.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM document_items")), 1);
}
