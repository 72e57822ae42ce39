#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

const QString notPermitted = QStringLiteral("Недостаточно прав для этого действия");

class SettingsStoresTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }
};

} // namespace

TEST_F(SettingsStoresTest, OnlyChangedValuesAreWrittenToTheAuditLog)
{
    repo->saveSettings({{QStringLiteral("shop_name"), QStringLiteral("Магазин")},
                        {QStringLiteral("phone"), QStringLiteral("+7 900 000-00-00")},
                        {QStringLiteral("brand_new"), QStringLiteral("1")}});
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("phone")), QStringLiteral("+7 900 000-00-00"));
    const auto rows = db().select(
        QStringLiteral("SELECT entity, old_value, new_value FROM audit_log WHERE action <> 'login' ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("entity")).toString(), QStringLiteral("settings"));
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QStringLiteral("phone: "));
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("phone: +7 900 000-00-00"));
    EXPECT_EQ(rows[1].value(QStringLiteral("old_value")).toString(), QStringLiteral("brand_new: "));
}

TEST_F(SettingsStoresTest, RightsAreCheckedAgainstTheEmployeeAsHeIsNow)
{
    const qint64 cashier = addEmployee(QStringLiteral("Борис"));
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_settings"));
    const auto saveName = [&](const char* name) {
        return userErrorOf([&] { repo->saveSettings({{QStringLiteral("shop_name"), QString::fromUtf8(name)}}); });
    };

    repo->clearActor();
    EXPECT_EQ(saveName("Никто"), notPermitted);
    actAs(cashier);
    EXPECT_EQ(saveName("Борис"), notPermitted);
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("shop_name")), QStringLiteral("Магазин"));
    EXPECT_EQ(auditCount(), 0);

    actAs(manager);
    EXPECT_EQ(saveName("Вера"), QString());
    // The costing method and the stores are the administrator's alone.
    EXPECT_EQ(userErrorOf([&] { repo->saveSettings({{QStringLiteral("costing_method"), QStringLiteral("fifo")}}); }),
              notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->saveStore(std::nullopt, QStringLiteral("Склад 2"), {}); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->restoreBackup(repo->createBackup()); }), notPermitted);

    // Archived after he logged in: the right is gone at once.
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {manager});
    EXPECT_EQ(saveName("Вера снова"), notPermitted);
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("shop_name")), QStringLiteral("Вера"));

    actAs(administratorId);
    repo->saveSettings({{QStringLiteral("costing_method"), QStringLiteral("fifo")}});
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("costing_method")), QStringLiteral("fifo"));
}

TEST_F(SettingsStoresTest, WhoeverPrintsLabelsKeepsTheLabelTemplateButNoOtherSetting)
{
    const qint64 printer = addEmployee(QStringLiteral("Лена"), QStringLiteral("cashier"), QStringLiteral("sell,print_labels"));
    actAs(printer);
    repo->saveSettings({{QStringLiteral("label_width_mm"), QStringLiteral("58")},
                        {QStringLiteral("label_show_sku"), QStringLiteral("0")}});
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("label_width_mm")), QStringLiteral("58"));
    EXPECT_EQ(auditCount(QStringLiteral("settings.changed")), 2);
    // The whole save is refused when one key is not his: nothing of it stays.
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveSettings({{QStringLiteral("label_rows"), QStringLiteral("3")},
                                      {QStringLiteral("shop_name"), QStringLiteral("Моя лавка")}});
              }),
              QStringLiteral("Недостаточно прав для этого действия"));
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("label_rows")), QStringLiteral("1"));

    actAs(addEmployee(QStringLiteral("Олег")));
    EXPECT_EQ(userErrorOf([&] { repo->saveSettings({{QStringLiteral("label_rows"), QStringLiteral("3")}}); }),
              QStringLiteral("Недостаточно прав для этого действия"));
}

TEST_F(SettingsStoresTest, BookkeepingKeysNeedNoRightButNoOtherKeyPassesThatWay)
{
    repo->clearActor();
    repo->saveBookkeepingSetting(QStringLiteral("report_email_last_error"), QStringLiteral("Нет связи"));
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("report_email_last_error")), QStringLiteral("Нет связи"));
    EXPECT_THROW(repo->saveBookkeepingSetting(QStringLiteral("costing_method"), QStringLiteral("fifo")),
                 std::invalid_argument);
    EXPECT_EQ(auditCount(), 0);
}

TEST_F(SettingsStoresTest, OnlyTheLoginWritesItsLockOut)
{
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        EXPECT_THROW(repo->login(QStringLiteral("0000")), UserError);
    const auto before = repo->getSettings();
    ASSERT_TRUE(repo->loginLockedUntil().isValid());
    for (const QString& key : {QStringLiteral("login_failed_attempts"), QStringLiteral("login_locked_until")}) {
        EXPECT_THROW(repo->saveBookkeepingSetting(key, QString()), std::invalid_argument);
        EXPECT_THROW(repo->saveBookkeepingSettings({{QStringLiteral("report_email_last_error"), QString()}, {key, QString()}}),
                     std::invalid_argument);
        // Not even an administrator clears it through the settings.
        EXPECT_EQ(userErrorOf([&] { repo->saveSettings({{key, QString()}}); }), notPermitted);
    }
    EXPECT_EQ(repo->getSettings(), before);
    EXPECT_TRUE(repo->loginLockedUntil().isValid());
    EXPECT_EQ(auditCount(), 0);
}

TEST_F(SettingsStoresTest, ABackupIsMadeByWhoeverMayOpenTheSettings)
{
    const qint64 seller = addEmployee(QStringLiteral("Борис"));
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_settings"));
    struct Case
    {
        const char* who;
        std::optional<qint64> employee;
        bool allowed;
    };
    const Case cases[] = {
        {"nobody", std::nullopt, false},
        {"a seller", seller, false},
        {"a settings manager", manager, true},
        {"an administrator", administratorId, true},
    };
    for (const Case& c : cases) {
        if (c.employee)
            actAs(*c.employee);
        else
            repo->clearActor();
        const auto backups = repo->listBackups().size();
        const int created = auditCount(QStringLiteral("backup.created"));
        EXPECT_EQ(userErrorOf([&] { repo->createBackup(); }), c.allowed ? QString() : notPermitted) << c.who;
        EXPECT_EQ(repo->listBackups().size(), backups + (c.allowed ? 1 : 0)) << c.who;
        EXPECT_EQ(auditCount(QStringLiteral("backup.created")), created + (c.allowed ? 1 : 0)) << c.who;
        clock->advanceSeconds(1); // backups are named by the second
    }
}

TEST_F(SettingsStoresTest, NewStoreComesWithOneWarehouseAndOneTill)
{
    EXPECT_EQ(userErrorOf([&] { repo->saveStore(std::nullopt, QStringLiteral("   "), {}); }),
              QStringLiteral("Введите название"));
    const Store store = repo->saveStore(std::nullopt, QStringLiteral(" У дома "), QStringLiteral(" ул. Мира, 1 "));
    EXPECT_EQ(store.name(), QStringLiteral("У дома"));
    EXPECT_EQ(store.address(), QStringLiteral("ул. Мира, 1"));
    const auto warehouses = repo->listWarehouses(store.id());
    ASSERT_EQ(warehouses.size(), 1);
    EXPECT_EQ(warehouses[0].name(), QStringLiteral("Основной склад"));
    EXPECT_TRUE(warehouses[0].isDefault());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM cash_registers WHERE store_id = ?"), {store.id()}).toString(),
              QStringLiteral("Касса 1"));

    const Store renamed = repo->saveStore(store.id(), QStringLiteral("Ромашка-2"), {});
    EXPECT_EQ(renamed.name(), QStringLiteral("Ромашка-2"));
    EXPECT_EQ(repo->listStores().size(), 2);
}

TEST_F(SettingsStoresTest, CurrentStoreFallsBackToTheFirst)
{
    EXPECT_EQ(repo->currentStoreId(), 1);
    EXPECT_EQ(repo->currentWarehouseId(), 1);
    const Store second = repo->saveStore(std::nullopt, QStringLiteral("Вторая"), {});
    const Warehouse extra = repo->saveWarehouse(QStringLiteral("Подсобка"), second.id());

    repo->setCurrentStoreId(second.id());
    EXPECT_EQ(repo->currentStoreId(), second.id());
    EXPECT_EQ(repo->currentStore().name(), QStringLiteral("Вторая"));
    EXPECT_NE(repo->currentWarehouseId(), extra.id()); // the default warehouse comes first
    const int rows = auditCount();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT old_value || ' / ' || new_value FROM audit_log WHERE entity = 'store'"))
                  .toString(),
              QStringLiteral("точка 1 / точка %1").arg(second.id()));

    // Choosing the store that is current changes nothing.
    repo->setCurrentStoreId(second.id());
    EXPECT_EQ(auditCount(), rows);

    // Its warehouses archived: warehouse 1. The store archived: store 1.
    db().run(QStringLiteral("UPDATE warehouses SET archived = 1 WHERE store_id = ?"), {second.id()});
    EXPECT_EQ(repo->currentWarehouseId(), 1);
    db().run(QStringLiteral("UPDATE stores SET archived = 1 WHERE id = ?"), {second.id()});
    EXPECT_EQ(repo->currentStoreId(), 1);
    db().run(QStringLiteral("UPDATE settings SET value = 'abc' WHERE key = 'current_store_id'"));
    EXPECT_EQ(repo->currentStoreId(), 1);
}

TEST_F(SettingsStoresTest, RestoreIsRecordedInTheRestoredDatabase)
{
    const QString backup = repo->createBackup();
    EXPECT_EQ(auditCount(QStringLiteral("backup.created")), 1);
    const RestoreReport report = repo->restoreBackup(backup);
    // The backup was taken before its own audit row, so the restored log holds only the restore.
    EXPECT_EQ(auditCount(QStringLiteral("backup.created")), 0);
    const auto rows = db().select(QStringLiteral("SELECT new_value, reason FROM audit_log WHERE action = 'backup.restored'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), backup);
    EXPECT_EQ(rows[0].value(QStringLiteral("reason")).toString(),
              QStringLiteral("Копия текущей базы: ") + report.safetyCopyPath);
}

TEST_F(SettingsStoresTest, TheMailTokenIsSeededOnceAndNeverShownInTheLog)
{
    repo->seedSecretSetting(QStringLiteral("report_email_token"), QStringLiteral("built-in-secret"));
    repo->seedSecretSetting(QStringLiteral("report_email_token"), QStringLiteral("other"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'report_email_token'")).toString(),
              QStringLiteral("built-in-secret"));
    // Whoever reads the settings, logged in or not, never gets it.
    repo->clearActor();
    EXPECT_FALSE(repo->getSettings().contains(QStringLiteral("report_email_token")));
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("shop_name")), QStringLiteral("Магазин"));
    actAs(administratorId);
    EXPECT_THROW(repo->seedSecretSetting(QStringLiteral("shop_name"), QStringLiteral("x")), std::invalid_argument);
    EXPECT_EQ(auditCount(), 0);

    repo->saveSettings({{QStringLiteral("report_email_token"), QStringLiteral("new-secret")}});
    const auto rows = db().select(QStringLiteral("SELECT old_value, new_value FROM audit_log WHERE action = 'settings.changed'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QStringLiteral("report_email_token: •••"));
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("report_email_token: •••"));

    // Bookkeeping keys go together or not at all.
    EXPECT_THROW(repo->saveBookkeepingSettings({{QStringLiteral("report_email_last_error"), QStringLiteral("x")},
                                                {QStringLiteral("shop_name"), QStringLiteral("y")}}),
                 std::invalid_argument);
    EXPECT_EQ(repo->getSettings().value(QStringLiteral("report_email_last_error")), QString());
}
