/*
 * Tests AuditLog over the shared test connection. Rows carry the actor, device and document; list
 * returns the newest first, at most 300, with an optional filter by action; a row rolls back with
 * the transaction that wrote it; and triggers refuse UPDATE and DELETE on audit_log.
 * AuditEntry::change and AuditAction::title are also checked on their own.
 */
#include "data/db/sqlite.h"
#include "data/repositories/audit_log.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

// The log on its own, over the test shop's connection; the repository keeps its own to itself.
class AuditTest : public test::RepositoryTest
{
protected:
    // The log gets the fixture's clock, so the times it stamps can be compared with clock->now().
    AuditLog log{[this]() -> db::Connection& { return db(); }, clock};
    AuditLog& audit() { return log; }
};

} // namespace

TEST(AuditEntryTest, ChangeShowsWhatWasSet)
{
    struct Case
    {
        const char* oldValue;
        const char* newValue;
        const char* change;
    };
    // change joins the values with an arrow only when both are set. When one side is empty it
    // shows the other alone, and when both are empty it is empty.
    const Case cases[] = {
        {"", "", ""},
        {"", "Молоко", "Молоко"},
        {"Молоко", "", "Молоко"},
        {"10,00 ₽", "12,00 ₽", "10,00 ₽ → 12,00 ₽"},
    };
    for (const Case& c : cases) {
        AuditEntry entry;
        entry.oldValue = QString::fromUtf8(c.oldValue);
        entry.newValue = QString::fromUtf8(c.newValue);
        EXPECT_EQ(entry.change(), QString::fromUtf8(c.change)) << c.oldValue << " / " << c.newValue;
    }
}

TEST(AuditActionTest, TitlesAndUnknownActions)
{
    EXPECT_EQ(AuditAction::title(AuditAction::saleCredit), QStringLiteral("Продажа в долг"));
    EXPECT_EQ(AuditAction::title(AuditAction::login), QStringLiteral("Вход в программу"));
    // An action with no known title falls back to its own text.
    EXPECT_EQ(AuditAction::title(QStringLiteral("something.new")), QStringLiteral("something.new"));
}

TEST_F(AuditTest, RowsCarryTheActorAndDeviceAndReadBack)
{
    audit().setActor(administratorId, QStringLiteral("Администратор"));
    audit().record(AuditAction::productPrice, QStringLiteral("product"),
                   {.entityId = 7, .oldValue = QStringLiteral("10,00 ₽"), .newValue = QStringLiteral("12,00 ₽"),
                    .reason = QStringLiteral("Молоко"), .documentId = 3});
    audit().setActor();
    // Recorded after setActor() cleared the actor, so its employee columns must come back empty.
    audit().record(AuditAction::backupCreated, QStringLiteral("backup"), {.newValue = QStringLiteral("/tmp/x.db")});

    const auto rows = db().select(QStringLiteral("SELECT * FROM audit_log ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("employee_id")).toLongLong(), administratorId);
    EXPECT_EQ(rows[0].value(QStringLiteral("employee_name")).toString(), QStringLiteral("Администратор"));
    EXPECT_EQ(rows[0].value(QStringLiteral("document_id")).toLongLong(), 3);
    EXPECT_EQ(rows[0].value(QStringLiteral("device")).toString(), audit().device());
    // After log-out nobody is named.
    EXPECT_FALSE(rows[1].value(QStringLiteral("employee_id")).isValid());
    EXPECT_EQ(rows[1].value(QStringLiteral("employee_name")).toString(), QString());

    // list orders the newest first, so the backup row written second comes back first.
    const auto entries = audit().list();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].action, AuditAction::backupCreated);
    EXPECT_EQ(entries[1].entityId, 7);
    EXPECT_EQ(entries[1].change(), QStringLiteral("10,00 ₽ → 12,00 ₽"));
    EXPECT_EQ(entries[1].title(), QStringLiteral("Изменена цена"));
    // Stamped by the program's clock, the one the readers of "today" use.
    EXPECT_EQ(entries[1].at, clock->now());
}

TEST_F(AuditTest, ListShowsTheNewestThreeHundredAndFiltersByAction)
{
    // The 310 rows alternate: shiftOpened for even i and cashMoved for odd. The newest 300 run
    // from entityId 309 down to 10, and the odd i among 0 to 309 number 155.
    database->transaction([&] {
        for (int i = 0; i < 310; ++i)
            audit().record(i % 2 ? AuditAction::cashMoved : AuditAction::shiftOpened, QStringLiteral("x"),
                           {.entityId = i});
    });
    const auto all = audit().list();
    ASSERT_EQ(all.size(), 300);
    EXPECT_EQ(all.first().entityId, 309);
    EXPECT_EQ(all.last().entityId, 10);

    const auto cash = audit().list(AuditAction::cashMoved);
    EXPECT_EQ(cash.size(), 155);
    for (const auto& entry : cash)
        EXPECT_EQ(entry.action, AuditAction::cashMoved);
    EXPECT_TRUE(audit().list(AuditAction::saleCreated).isEmpty());
}

TEST_F(AuditTest, RowIsRolledBackWithItsFailingOperation)
{
    // The row is written inside the transaction before the throw, so it disappears with the
    // rollback instead of being kept on its own.
    EXPECT_THROW(database->transaction([&] {
        audit().record(AuditAction::expenseRecorded, QStringLiteral("expense"));
        throw UserError(QStringLiteral("Введите сумму"));
    }),
                 UserError);
    EXPECT_EQ(auditCount(), 0);
}

TEST_F(AuditTest, TheLogCannotBeChangedOrDeleted)
{
    audit().record(AuditAction::backupCreated, QStringLiteral("backup"), {.newValue = QStringLiteral("/tmp/x.db")});
    // Both statements are refused by the database itself, so the single row survives.
    EXPECT_THROW(db().execute(QStringLiteral("UPDATE audit_log SET reason = 'x'")), db::SqliteError);
    EXPECT_THROW(db().execute(QStringLiteral("DELETE FROM audit_log")), db::SqliteError);
    EXPECT_EQ(auditCount(), 1);
}
