/*
 * Exercises the repository's settings, stores and backups against a fresh database that each test
 * builds, starting every test as the administrator. The tests change the acting employee with
 * actAs and clearActor to show which right each save needs. They read the settings and audit_log
 * tables directly, through db() and test::storedSetting, to see what was really written. Together
 * they check that only changed values reach the audit log with secrets masked, that stored text is
 * read back with defaults, how each value is serialized, and how stores, warehouses, backups and
 * report mail bookkeeping behave.
 */
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::notPermitted;

class SettingsStoresTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Acting as the administrator lets every save succeed unless a test switches the actor.
        actAs(administratorId);
    }
};

} // namespace

TEST_F(SettingsStoresTest, OnlyChangedValuesAreWrittenToTheAuditLog)
{
    ShopRequisites shop = repo->shopRequisites();
    ASSERT_EQ(shop.shopName, QStringLiteral("Магазин"));
    shop.phone = QStringLiteral("+7 900 000-00-00");
    shop.legalName = QStringLiteral("ИП Иванова");
    // Only the phone and the legal name differ from what is stored, so exactly two audit rows
    // follow; the unchanged shop name writes none.
    repo->saveShopRequisites(shop);
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("phone")), QStringLiteral("+7 900 000-00-00"));
    // Any login rows are left out, so only the rows of this save are counted.
    const auto rows = db().select(
        QStringLiteral("SELECT entity, old_value, new_value FROM audit_log WHERE action <> 'login' ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("entity")).toString(), QStringLiteral("settings"));
    // Each row holds "key: value"; a value that was empty before shows as the key followed by a
    // colon and a space.
    EXPECT_EQ(rows[0].value(QStringLiteral("old_value")).toString(), QStringLiteral("legal_name: "));
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), QStringLiteral("legal_name: ИП Иванова"));
    EXPECT_EQ(rows[1].value(QStringLiteral("old_value")).toString(), QStringLiteral("phone: "));
    EXPECT_EQ(rows[1].value(QStringLiteral("new_value")).toString(), QStringLiteral("phone: +7 900 000-00-00"));

    // The same values again change nothing.
    repo->saveShopRequisites(shop);
    // The count stays at two because a save with identical values writes no row.
    EXPECT_EQ(auditCount(), 2);
}

TEST_F(SettingsStoresTest, RightsAreCheckedAgainstTheEmployeeAsHeIsNow)
{
    // The first employee gets only a name; the second gets the cashier role with the
    // manage_settings right added.
    const qint64 cashier = addEmployee(QStringLiteral("Борис"));
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,manage_settings"));
    // Returns the user error text of the attempted save, or an empty string when it succeeds.
    const auto saveName = [&](const char* name) {
        return userErrorOf([&] {
            ShopRequisites shop = repo->shopRequisites();
            shop.shopName = QString::fromUtf8(name);
            repo->saveShopRequisites(shop);
        });
    };

    repo->clearActor();
    EXPECT_EQ(saveName("Никто"), notPermitted);
    actAs(cashier);
    EXPECT_EQ(saveName("Борис"), notPermitted);
    EXPECT_EQ(repo->shopRequisites().shopName, QStringLiteral("Магазин"));
    // Refused saves left neither a changed name nor an audit row.
    EXPECT_EQ(auditCount(), 0);

    actAs(manager);
    EXPECT_EQ(saveName("Вера"), QString());
    // The costing method and the stores are the administrator's alone.
    EXPECT_EQ(userErrorOf([&] { repo->setCostingMethod(CostingMethod::fifo); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->saveStore(std::nullopt, QStringLiteral("Склад 2"), {}); }), notPermitted);
    // createBackup itself is allowed for a settings manager, so the refusal here comes from
    // restoreBackup.
    EXPECT_EQ(userErrorOf([&] { repo->restoreBackup(repo->createBackup()); }), notPermitted);

    // Archived after he logged in: the right is gone at once.
    db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {manager});
    EXPECT_EQ(saveName("Вера снова"), notPermitted);
    // The name stays the one saved while the right was still held.
    EXPECT_EQ(repo->shopRequisites().shopName, QStringLiteral("Вера"));

    actAs(administratorId);
    repo->setCostingMethod(CostingMethod::fifo);
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("costing_method")), QStringLiteral("fifo"));
    EXPECT_EQ(repo->costingMethod(), CostingMethod::fifo);
}

TEST_F(SettingsStoresTest, WhoeverPrintsLabelsKeepsTheLabelTemplateButNoOtherSetting)
{
    const qint64 printer = addEmployee(QStringLiteral("Лена"), QStringLiteral("cashier"), QStringLiteral("sell,print_labels"));
    actAs(printer);
    LabelTemplate labels = repo->labelTemplate();
    labels.width = 58;
    labels.showSku = false;
    // The width and the SKU flag change, so two settings.changed rows are written, one per field.
    repo->saveLabelTemplate(labels);
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_width_mm")), QStringLiteral("58"));
    EXPECT_EQ(auditCount(QStringLiteral("settings.changed")), 2);
    // The shop's own settings are not his.
    EXPECT_EQ(userErrorOf([&] {
                  ShopRequisites shop = repo->shopRequisites();
                  shop.shopName = QStringLiteral("Моя лавка");
                  repo->saveShopRequisites(shop);
              }),
              QStringLiteral("Недостаточно прав для этого действия"));
    EXPECT_EQ(repo->shopRequisites().shopName, QStringLiteral("Магазин"));

    // A fresh employee without print_labels may not save the label template either.
    actAs(addEmployee(QStringLiteral("Олег")));
    labels.labelRows = 3;
    EXPECT_EQ(userErrorOf([&] { repo->saveLabelTemplate(labels); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    // The stored label rows keep their earlier value, so the refused save wrote nothing.
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_rows")), QStringLiteral("1"));
}

TEST_F(SettingsStoresTest, TheReportDeliveryKeepsItsBookkeepingWithoutARight)
{
    // With no actor, these bookkeeping writes still succeed and add no audit row.
    repo->clearActor();
    repo->recordReportMailError(QStringLiteral("Нет связи"));
    EXPECT_EQ(repo->reportMailBookkeeping().lastError, QStringLiteral("Нет связи"));
    repo->recordReportMailAttempt(QDateTime(QDate(2024, 5, 1), QTime(10, 15)));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("report_email_last_attempt_at")),
              QStringLiteral("2024-05-01T10:15:00"));
    EXPECT_EQ(auditCount(), 0);

    // A report is never marked half sent: the period, the time and the cleared error go together.
    db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_error BEFORE INSERT ON settings "
                                "WHEN NEW.key = 'report_email_last_error' "
                                "BEGIN SELECT RAISE(ABORT, 'диск недоступен'); END"));
    EXPECT_ANY_THROW(repo->recordReportMailSent(QDateTime(QDate(2024, 5, 1), QTime(11, 0)),
                                                QStringLiteral("daily:01.05.2024")));
    // The period and send time are empty and the old error remains, so the whole record was rolled
    // back as one.
    const ReportMailBookkeeping kept = repo->reportMailBookkeeping();
    EXPECT_EQ(kept.lastPeriod, QString());
    EXPECT_EQ(kept.lastSentAt, QString());
    EXPECT_EQ(kept.lastError, QStringLiteral("Нет связи"));
    // The trigger is dropped so the next send is recorded in full.
    db().execute(QStringLiteral("DROP TRIGGER refuse_error"));

    repo->recordReportMailSent(QDateTime(QDate(2024, 5, 1), QTime(11, 0)),
                               QStringLiteral("daily:01.05.2024"));
    const ReportMailBookkeeping sent = repo->reportMailBookkeeping();
    EXPECT_EQ(sent.lastPeriod, QStringLiteral("daily:01.05.2024"));
    EXPECT_EQ(sent.lastSentAt, QStringLiteral("2024-05-01T11:00:00"));
    // A recorded send clears the stored error.
    EXPECT_EQ(sent.lastError, QString());
    EXPECT_EQ(auditCount(), 0);
}

TEST_F(SettingsStoresTest, OnlyTheLoginWritesItsLockOut)
{
    // freeAttempts wrong PINs in a row set the lockout time.
    for (int i = 0; i < LoginLockout::freeAttempts; ++i)
        EXPECT_THROW(repo->login(QStringLiteral("0000")), UserError);
    const QString failures = QStringLiteral("login_failed_attempts");
    const QString before = test::storedSetting(db(), failures);
    ASSERT_TRUE(repo->loginLockedUntil().isValid());
    // Not even an administrator clears it: no save reaches it.
    repo->saveShopRequisites(repo->shopRequisites());
    repo->savePrinterSettings(repo->printerSettings());
    repo->saveLabelTemplate(repo->labelTemplate());
    repo->saveReportMailSettings(repo->reportMailSettings());
    repo->setCustomersEnabled(repo->customersEnabled());
    repo->setCostingMethod(repo->costingMethod());
    EXPECT_EQ(test::storedSetting(db(), failures), before);
    EXPECT_TRUE(repo->loginLockedUntil().isValid());
}

TEST_F(SettingsStoresTest, StoredTextsAreReadWithTheirDefaults)
{
    // As an older program or a damaged file left them.
    struct WidthCase
    {
        const char* stored;
        double width;
    };
    // Numbers are read with surrounding spaces trimmed and 200 is kept unclamped; text that is not
    // a number, an empty value, or a missing key gives 80.
    for (const WidthCase& c : {WidthCase{"58", 58}, WidthCase{" 57.5 ", 57.5}, WidthCase{"200", 200},
                               WidthCase{"abc", 80}, WidthCase{"", 80}}) {
        test::storeSettings(db(), {{QStringLiteral("receipt_width_mm"), QString::fromUtf8(c.stored)}});
        EXPECT_DOUBLE_EQ(repo->printerSettings().receiptWidthMm, c.width) << c.stored;
    }
    db().run(QStringLiteral("DELETE FROM settings WHERE key = 'receipt_width_mm'"));
    EXPECT_DOUBLE_EQ(repo->printerSettings().receiptWidthMm, 80);
    for (const char* on : {"1", "0", "yes", ""}) {
        test::storeSettings(db(), {{QStringLiteral("receipt_direct_print"), QString::fromUtf8(on)},
                                   {QStringLiteral("customers_enabled"), QString::fromUtf8(on)},
                                   {QStringLiteral("report_email_enabled"), QString::fromUtf8(on)}});
        // Only "1" reads as true; "0", "yes" and an empty value are all false.
        const bool expected = QByteArray(on) == "1";
        EXPECT_EQ(repo->printerSettings().directPrint, expected) << on;
        EXPECT_EQ(repo->customersEnabled(), expected) << on;
        EXPECT_EQ(repo->reportMailSettings().enabled, expected) << on;
    }

    // A file from before several times a day: its single time, and letters keyed without it.
    db().run(QStringLiteral("DELETE FROM settings WHERE key = 'report_email_times'"));
    test::storeSettings(db(), {{QStringLiteral("report_email_time"), QStringLiteral("10:30")},
                               {QStringLiteral("report_email_frequency"), QStringLiteral("hourly")},
                               {QStringLiteral("report_email_sections"), QStringLiteral("cash,nonsense")}});
    ReportMailSettings mail = repo->reportMailSettings();
    EXPECT_EQ(mail.times, QList<QTime>{QTime(10, 30)});
    EXPECT_FALSE(mail.severalTimes);
    EXPECT_EQ(mail.frequency, ReportFrequency::daily);
    EXPECT_EQ(mail.sections, QList<ReportSection>{ReportSection::cash});
    db().run(QStringLiteral("DELETE FROM settings WHERE key = 'report_email_time'"));
    // With neither time key, the time defaults to 09:00.
    EXPECT_EQ(repo->reportMailSettings().times, QList<QTime>{QTime(9, 0)});
    // One invalid entry empties the whole list rather than keeping the valid one, and the error
    // names the bad entry.
    test::storeSettings(db(), {{QStringLiteral("report_email_times"), QStringLiteral("18:00, 25:00")}});
    mail = repo->reportMailSettings();
    EXPECT_TRUE(mail.times.isEmpty());
    EXPECT_TRUE(mail.severalTimes);
    EXPECT_EQ(mail.timesError, QStringLiteral("Неверное время отчёта: 25:00"));

    // The name and the footer take their defaults only when nothing is stored; stored empty they stay empty.
    db().run(QStringLiteral("DELETE FROM settings WHERE key IN ('shop_name', 'receipt_footer')"));
    EXPECT_EQ(repo->shopRequisites().shopName, QStringLiteral("Магазин"));
    EXPECT_EQ(repo->shopRequisites().receiptFooter, QStringLiteral("Спасибо за покупку!"));
    test::storeSettings(db(),
                        {{QStringLiteral("shop_name"), QString()}, {QStringLiteral("receipt_footer"), QString()}});
    EXPECT_EQ(repo->shopRequisites().shopName, QString());
    EXPECT_EQ(repo->shopRequisites().receiptFooter, QString());
}

TEST_F(SettingsStoresTest, EachRecordIsWrittenAsItHasAlwaysBeenStored)
{
    PrinterSettings printer;
    printer.printerUrl = QStringLiteral("ipp://shop/till");
    printer.printerName = QStringLiteral("Касса-58");
    printer.directPrint = true;
    printer.receiptWidthMm = 80;
    repo->savePrinterSettings(printer);
    ReportMailSettings mail;
    mail.enabled = true;
    mail.recipients = QStringLiteral("owner@example.com");
    mail.frequency = ReportFrequency::weekly;
    mail.times = {QTime(9, 0), QTime(18, 30)};
    mail.sections = {ReportSection::summary, ReportSection::cash};
    repo->saveReportMailSettings(mail);
    repo->setCustomersEnabled(true);
    // The width is written with one decimal, booleans as "1", and the first time also goes to the
    // single-time key beside the full list.
    const QMap<QString, QString> expected = {
        {QStringLiteral("printer_url"), QStringLiteral("ipp://shop/till")},
        {QStringLiteral("printer_name"), QStringLiteral("Касса-58")},
        {QStringLiteral("receipt_direct_print"), QStringLiteral("1")},
        {QStringLiteral("receipt_width_mm"), QStringLiteral("80.0")},
        {QStringLiteral("report_email_enabled"), QStringLiteral("1")},
        {QStringLiteral("report_email_recipients"), QStringLiteral("owner@example.com")},
        {QStringLiteral("report_email_frequency"), QStringLiteral("weekly")},
        {QStringLiteral("report_email_time"), QStringLiteral("09:00")},
        {QStringLiteral("report_email_times"), QStringLiteral("09:00,18:30")},
        {QStringLiteral("report_email_sections"), QStringLiteral("summary,cash")},
        {QStringLiteral("customers_enabled"), QStringLiteral("1")},
    };
    const auto stored = test::storedSettings(db());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
    // The times read back equal the times saved.
    EXPECT_EQ(repo->reportMailSettings().times, mail.times);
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
        // The counts are taken afresh per case because they grow across iterations.
        const auto backups = repo->listBackups().size();
        const int created = auditCount(QStringLiteral("backup.created"));
        // A refused case expects the shared not-permitted text; an allowed one expects no error,
        // one more backup and one more audit row.
        EXPECT_EQ(userErrorOf([&] { repo->createBackup(); }), c.allowed ? QString() : notPermitted) << c.who;
        EXPECT_EQ(repo->listBackups().size(), backups + (c.allowed ? 1 : 0)) << c.who;
        EXPECT_EQ(auditCount(QStringLiteral("backup.created")), created + (c.allowed ? 1 : 0)) << c.who;
        clock->advanceSeconds(1); // backups are named by the second
    }
}

TEST_F(SettingsStoresTest, NewStoreComesWithOneWarehouseAndOneTill)
{
    // A name of spaces only is refused.
    EXPECT_EQ(userErrorOf([&] { repo->saveStore(std::nullopt, QStringLiteral("   "), {}); }),
              QStringLiteral("Введите название"));
    // The name and address are trimmed, and the new store comes with a default warehouse and a
    // till.
    const Store store = repo->saveStore(std::nullopt, QStringLiteral(" У дома "), QStringLiteral(" ул. Мира, 1 "));
    EXPECT_EQ(store.name(), QStringLiteral("У дома"));
    EXPECT_EQ(store.address(), QStringLiteral("ул. Мира, 1"));
    const auto warehouses = repo->listWarehouses(store.id());
    ASSERT_EQ(warehouses.size(), 1);
    EXPECT_EQ(warehouses[0].name(), QStringLiteral("Основной склад"));
    EXPECT_TRUE(warehouses[0].isDefault());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM cash_registers WHERE store_id = ?"), {store.id()}).toString(),
              QStringLiteral("Касса 1"));

    // Saving with an id renames the store instead of adding one, so there are two: the first store
    // and this.
    const Store renamed = repo->saveStore(store.id(), QStringLiteral("Ромашка-2"), {});
    EXPECT_EQ(renamed.name(), QStringLiteral("Ромашка-2"));
    EXPECT_EQ(repo->listStores().size(), 2);
}

TEST_F(SettingsStoresTest, CurrentStoreFallsBackToTheFirst)
{
    // In a fresh database, store 1 and warehouse 1 are current.
    EXPECT_EQ(repo->currentStoreId(), 1);
    EXPECT_EQ(repo->currentWarehouseId(), 1);
    const Store second = repo->saveStore(std::nullopt, QStringLiteral("Вторая"), {});
    const Warehouse extra = repo->saveWarehouse(QStringLiteral("Подсобка"), second.id());

    repo->setCurrentStoreId(second.id());
    EXPECT_EQ(repo->currentStoreId(), second.id());
    EXPECT_EQ(repo->currentStore().name(), QStringLiteral("Вторая"));
    EXPECT_NE(repo->currentWarehouseId(), extra.id()); // the default warehouse comes first
    const int rows = auditCount();
    // The switch is logged as the old and the new store by id.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT old_value || ' / ' || new_value FROM audit_log WHERE entity = 'store'"))
                  .toString(),
              QStringLiteral("точка 1 / точка %1").arg(second.id()));

    // Choosing the store that is current changes nothing.
    repo->setCurrentStoreId(second.id());
    // Choosing the store that is already current adds no audit row.
    EXPECT_EQ(auditCount(), rows);

    // Its warehouses archived: warehouse 1. The store archived: store 1.
    db().run(QStringLiteral("UPDATE warehouses SET archived = 1 WHERE store_id = ?"), {second.id()});
    // With all its warehouses archived, the current warehouse falls back to 1; an archived store,
    // or a stored value that is not a number, falls back to store 1.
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
    // The restore row holds the backup's path, and its reason names the copy taken of the database
    // it replaced.
    EXPECT_EQ(rows[0].value(QStringLiteral("new_value")).toString(), backup);
    EXPECT_EQ(rows[0].value(QStringLiteral("reason")).toString(),
              QStringLiteral("Копия текущей базы: ") + report.safetyCopyPath);
}

TEST_F(SettingsStoresTest, MailSecretsAreKeptButNeverShown)
{
    ReportMailSettings mail = repo->reportMailSettings();
    EXPECT_FALSE(mail.passwordSet);
    EXPECT_FALSE(mail.tokenSet);
    mail.way = ReportMailWay::smtp;
    mail.smtp = {.host = QStringLiteral("smtp.example.ru"),
                 .port = 587,
                 .security = MailSecurity::startTls,
                 .login = QStringLiteral("owner@example.ru")};
    // The password and the token are passed apart from the settings; reading back tells only
    // whether each is set.
    repo->saveReportMailSettings(mail, QStringLiteral("Pa55-word"), QStringLiteral("service-token"));
    const ReportMailSettings read = repo->reportMailSettings();
    EXPECT_TRUE(read.passwordSet);
    EXPECT_TRUE(read.tokenSet);
    EXPECT_EQ(read.way, ReportMailWay::smtp);
    EXPECT_EQ(read.smtp, mail.smtp);
    // The audit rows for both secrets end in a mask instead of the value.
    const auto hidden = db().select(QStringLiteral(
        "SELECT old_value, new_value FROM audit_log WHERE new_value LIKE 'report_email_smtp_password%' "
        "OR new_value LIKE 'report_email_token%'"));
    ASSERT_EQ(hidden.size(), 2);
    for (const auto& row : hidden)
        EXPECT_TRUE(row.value(QStringLiteral("new_value")).toString().endsWith(QStringLiteral(": •••")));
    // No audit row anywhere holds either secret.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE old_value LIKE '%Pa55%' OR "
                                         "new_value LIKE '%Pa55%' OR new_value LIKE '%service-token%'"))
                  .toInt(),
              0);

    // A blank password keeps the one stored; nobody logged in changes nothing.
    const int rows = auditCount();
    // A password of spaces keeps the stored one, and the unchanged settings add no audit row.
    repo->saveReportMailSettings(read, QStringLiteral("  "));
    EXPECT_EQ(auditCount(), rows);
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("report_email_smtp_password")),
              QStringLiteral("Pa55-word"));
    repo->clearActor();
    // With no actor, neither the token nor the settings can be saved.
    EXPECT_EQ(userErrorOf([&] { repo->saveReportMailToken(QStringLiteral("stolen")); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->saveReportMailSettings(read, QStringLiteral("stolen")); }),
              notPermitted);
}

TEST_F(SettingsStoresTest, TheMailBackOffIsKeptAndClearedBySending)
{
    const QDateTime at(QDate(2024, 5, 15), QTime(10, 5));
    // Two failures are stored for the period with the next retry time.
    repo->recordReportMailRetry(QStringLiteral("daily:15.05.2024@09:00"), 2, at);
    ReportMailBookkeeping kept = repo->reportMailBookkeeping();
    EXPECT_EQ(kept.retryPeriod, QStringLiteral("daily:15.05.2024@09:00"));
    EXPECT_EQ(kept.retryFailures, 2);
    EXPECT_EQ(kept.retryAt, at);
    // Sending that same period clears the retry period, its failure count and its time.
    repo->recordReportMailSent(at, QStringLiteral("daily:15.05.2024@09:00"));
    kept = repo->reportMailBookkeeping();
    EXPECT_TRUE(kept.retryPeriod.isEmpty());
    EXPECT_EQ(kept.retryFailures, 0);
    EXPECT_FALSE(kept.retryAt.isValid());
}
