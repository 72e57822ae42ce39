/*
 * Checks the hash chain over audit_log. Each row the program writes carries a 64-character
 * chain_hash, and the check returns how many rows it verified and the first break, with its kind,
 * row id and the id before it. FiveRows builds a fully migrated database holding five price-change
 * rows a minute apart. Tests that tamper first drop the triggers forbidding UPDATE and DELETE,
 * because those triggers would refuse the edit. The migration case shows rows from an older schema
 * being chained where they stand.
 */
#include "data/db/audit_chain_rows.h"
#include "data/db/sqlite.h"
#include "data/repositories/audit_log.h"
#include "fixtures/migration_steps.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vildo;
using Kind = audit_chain::Break::Kind;

namespace {

// Both guards must go before tampering, or the edits in the cases would fail just as the program's
// own would.
const QString dropGuards =
    QStringLiteral("DROP TRIGGER audit_log_no_update; DROP TRIGGER audit_log_no_delete;");

// A shop's log of five rows written by the program, ids 1 to 5.
struct FiveRows
{
    test::MigrationSteps steps;
    // The clock is shared with the log, so advancing it between records gives each row its own
    // time.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // The log reaches the database through a callable, so it always writes through the fixture's
    // current connection.
    AuditLog log{[this]() -> db::Connection& { return steps.db(); }, clock, QStringLiteral("касса-1")};

    FiveRows()
    {
        steps.migrateAll();
        log.setActor(1, QStringLiteral("Анна"));
        for (int i = 1; i <= 5; ++i) {
            log.record(AuditAction::productPrice, QStringLiteral("product"),
                       {.entityId = i,
                        .oldValue = QStringLiteral("10,00 ₽"),
                        .newValue = QStringLiteral("1%1,00 ₽").arg(i),
                        .reason = QStringLiteral("Молоко «Весёлое»")});
            clock->advanceSeconds(60);
        }
        // With no arguments, setActor clears the employee, so later rows name nobody.
        log.setActor();
    }
};

TEST(AuditChain, RowsTheProgramWritesMakeAWholeChain)
{
    FiveRows shop;
    // An empty new value is hashed and chained like any other, which makes six rows, each with a
    // 64-character hash.
    shop.log.record(AuditAction::backupCreated, QStringLiteral("backup"), {.newValue = QStringLiteral("")});
    const auto outcome = shop.log.checkChain();
    EXPECT_FALSE(outcome.firstBreak.has_value());
    EXPECT_EQ(outcome.checked, 6);
    EXPECT_EQ(
        shop.steps.count(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE length(chain_hash) = 64")), 6);
}

TEST(AuditChain, AnEmptyLogIsWhole)
{
    test::MigrationSteps steps;
    steps.migrateAll();
    const auto outcome = db::checkAuditChain(steps.db());
    EXPECT_FALSE(outcome.firstBreak.has_value());
    EXPECT_EQ(outcome.checked, 0);
}

// What somebody does with a SQLite tool, and the row the check names for it.
TEST(AuditChain, EditsMadeOutsideTheProgramAreFoundAndNamed)
{
    struct Case
    {
        const char* what;
        QString sql;
        bool programWritesAfter;
        Kind kind;
        qint64 rowId;
        qint64 previousId;
    };
    // An edited row breaks at itself and names the row before it. A deletion is reported at the
    // next surviving row: deleting 3 names 4 after 2, and deleting 1 names 2 after 0. Deleting the
    // last row names the missing 5 after 4 as removedAtEnd, but once the program writes row 6, the
    // gap shows as removed at 6 after 3. A hashless inserted row reads as inserted, while one with
    // a made-up hash reads as changed.
    const Case cases[] = {
        {"a row edited", QStringLiteral("UPDATE audit_log SET new_value = '9,00 ₽' WHERE id = 3"), false,
         Kind::changed, 3, 2},
        {"a row's time moved", QStringLiteral("UPDATE audit_log SET at = '2026-03-01 06:00:00' WHERE id = 2"),
         false, Kind::changed, 2, 1},
        {"a value set to NULL", QStringLiteral("UPDATE audit_log SET entity_id = NULL WHERE id = 4"), false,
         Kind::changed, 4, 3},
        {"a row deleted", QStringLiteral("DELETE FROM audit_log WHERE id = 3"), false, Kind::removed, 4, 2},
        {"the first row deleted", QStringLiteral("DELETE FROM audit_log WHERE id = 1"), false, Kind::removed,
         2, 0},
        {"the last row deleted", QStringLiteral("DELETE FROM audit_log WHERE id = 5"), false,
         Kind::removedAtEnd, 5, 4},
        {"the last rows deleted, then the program writes",
         QStringLiteral("DELETE FROM audit_log WHERE id >= 4"), true, Kind::removed, 6, 3},
        {"a row inserted",
         QStringLiteral("INSERT INTO audit_log (action, entity) VALUES ('sale.voided', 'sale')"), false,
         Kind::inserted, 6, 5},
        {"a row inserted, then the program writes",
         QStringLiteral("INSERT INTO audit_log (action, entity) VALUES ('sale.voided', 'sale')"), true,
         Kind::inserted, 6, 5},
        {"a row inserted with a made-up hash",
         QStringLiteral(
             "INSERT INTO audit_log (action, entity, chain_hash) VALUES ('sale.voided', 'sale', '%1')")
             .arg(QString(64, QLatin1Char('a'))),
         false, Kind::changed, 6, 5},
        {"two rows swapped",
         QStringLiteral("UPDATE audit_log SET id = -1 WHERE id = 2; UPDATE audit_log SET id = 2 "
                        "WHERE id = 3; UPDATE audit_log SET id = 3 WHERE id = -1"),
         false, Kind::changed, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh shop, so one case's tampering never leaks into the next.
        FiveRows shop;
        shop.steps.db().execute(dropGuards);
        shop.steps.db().execute(c.sql);
        // Writing after the tampering checks that the program's next row does not hide the break.
        if (c.programWritesAfter)
            shop.log.record(AuditAction::login, QStringLiteral("employee"));
        const auto outcome = shop.log.checkChain();
        ASSERT_TRUE(outcome.firstBreak.has_value());
        EXPECT_EQ(outcome.firstBreak->kind, c.kind);
        EXPECT_EQ(outcome.firstBreak->rowId, c.rowId);
        EXPECT_EQ(outcome.firstBreak->previousId, c.previousId);
    }
}

TEST(AuditChain, ANamedRowCarriesItsTimeAndAction)
{
    FiveRows shop;
    shop.steps.db().execute(dropGuards);
    shop.steps.db().execute(QStringLiteral("UPDATE audit_log SET reason = 'Кефир' WHERE id = 4"));
    const auto outcome = shop.log.checkChain();
    ASSERT_TRUE(outcome.firstBreak.has_value());
    // Rows 1 to 3 verify before the edited row 4 fails, so checked counts only the rows that
    // passed.
    EXPECT_EQ(outcome.checked, 3);
    EXPECT_EQ(outcome.firstBreak->action, AuditAction::productPrice);
    EXPECT_FALSE(outcome.firstBreak->at.isEmpty());
}

// Rows an older program left, with a gap it made before the log could not be trimmed and a counter past
// the last row, are chained once as they stand; the program's rows then follow on.
TEST(AuditChain, TheMigrationChainsTheRowsAlreadyThere)
{
    test::MigrationSteps steps;
    // Step 15 predates the chain: rows go in with ids 1, 2 and 5, and the counter is pushed past
    // them to 12.
    steps.migrateTo(15);
    auto& db = steps.db();
    for (const qint64 id : {1, 2, 5}) {
        db.run(
            QStringLiteral("INSERT INTO audit_log (id, at, employee_name, action, entity, entity_id, reason) "
                           "VALUES (?, '2025-01-10 08:00:00', 'Пётр', 'sale.created', 'sale', ?, 'Хлеб')"),
            {id, id * 10});
    }
    db.execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 12 WHERE name = 'audit_log'"));

    // Step 16 hashes the existing rows once, gap included, and from then on a trigger refuses to
    // clear the hashes.
    steps.migrateTo(16);
    EXPECT_EQ(steps.count(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE chain_hash IS NULL")), 0);
    auto outcome = db::checkAuditChain(db);
    EXPECT_FALSE(outcome.firstBreak.has_value());
    EXPECT_EQ(outcome.checked, 3);
    EXPECT_EQ(test::failureOf([&] { db.execute(QStringLiteral("UPDATE audit_log SET chain_hash = NULL")); }),
              QStringLiteral("Журнал действий изменять нельзя"));

    steps.migrateAll();
    AuditLog log([&]() -> db::Connection& { return db; },
                 std::make_shared<FixedClock>(QDateTime(QDate(2026, 1, 1), QTime(10, 0))));
    log.record(AuditAction::login, QStringLiteral("employee"));
    // The new row gets id 6, after the highest existing row rather than the counter's 12, and the
    // chain carries on from row 5.
    EXPECT_EQ(steps.count(QStringLiteral("SELECT MAX(id) FROM audit_log")), 6);
    outcome = db::checkAuditChain(db);
    EXPECT_FALSE(outcome.firstBreak.has_value());
    EXPECT_EQ(outcome.checked, 4);
}

} // namespace
