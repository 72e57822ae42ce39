/*
 * Tests UpdateViewModel over a real UpdateService that talks to a local HTTP server and a fake
 * platform, checking status text, flags and signals after manifest checks, downloads and installs.
 * serveManifest signs each manifest with the fixture's key and fills in the archive address, hash
 * and size from the served archive unless a case sets them, so one field can be broken at a time.
 * The service reports 2.1.1 as the current version and works in temp and data folders under a
 * temporary directory. check() and install() are expected to have finished by the time they
 * return, so each test checks the model right after calling them.
 */
#include "core/errors.h"
#include "fixtures/temp_dir.h"
#include "services/update_test_support.h"
#include "ui/view_models/update_view_model.h"

#include <QSignalSpy>
#include <QTest>

#include <utility>

using namespace vildo;
using namespace vildo::test;

namespace {

class UpdateViewModelTest : public ::testing::Test
{
protected:
    LocalHttpServer server;
    TempDir dir;
    SigningKey key;
    // Shared with the service, so the test can read what the service asked it to do, such as its
    // started list.
    std::shared_ptr<FakeUpdatePlatform> platform = std::make_shared<FakeUpdatePlatform>();
    std::unique_ptr<UpdateService> service;

    void SetUp() override
    {
        QDir().mkpath(dir.path("temp"));
        QDir().mkpath(dir.path("data"));
        platform->temp = dir.path("temp");
        platform->executable = dir.path("app/vildo.exe");
        // requireAdministrator is an empty function, so nothing is demanded of the user before an
        // install.
        service = std::make_unique<UpdateService>(
            UpdateConfig{.manifestUrl = server.url("/downloads/vildo-update.json"),
                         .currentVersion = "2.1.1",
                         .publicKey = key.publicKey,
                         .dataFolder = dir.path("data"),
                         .requireAdministrator = [] {},
                         .manifestLimitMs = 500},
            platform);
    }

    // The archive route is registered before the manifest so that the filled-in address resolves.
    // The default ten-byte archive is not a zip and is only used by tests that never install.
    void serveManifest(ManifestPlan plan, const QByteArray& archive = QByteArray(10, 'a'))
    {
        server.route("/files/u.zip", {.body = archive});
        if (plan.url.isEmpty())
            plan.url = server.url("/files/u.zip").toString();
        if (plan.sha256.isEmpty())
            plan.sha256 = sha256Hex(archive);
        if (plan.size == 0)
            plan.size = archive.size();
        server.route("/downloads/vildo-update.json", {.body = manifestBytes(plan, key)});
    }

    // Plants the result a previous install leaves behind; a model constructed afterwards picks it
    // up.
    void writeResult(const QByteArray& text)
    {
        QFile file(service->resultFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(UpdateViewModelTest, StatusAfterEachManifest)
{
    struct Case
    {
        const char* name;
        ManifestPlan plan;
        bool available;
        bool canInstall;
        QString status;
    };
    // The disabled, plain-http and 63-character-hash cases still report the version as available,
    // but all three block installing with the same not-yet-published status.
    const Case cases[] = {
        {"same version", {.version = "2.1.1"}, false, false, "Установлена актуальная версия"},
        {"newer", {.version = "2.2.0"}, true, true, "Доступна версия 2.2.0"},
        {"disabled",
         {.version = "2.2.0", .enabled = false},
         true,
         false,
         "Версия 2.2.0 готовится к публикации"},
        {"http address",
         {.version = "2.2.0", .url = "http://updates.example.org/u.zip"},
         true,
         false,
         "Версия 2.2.0 готовится к публикации"},
        {"short hash",
         {.version = "2.2.0", .sha256 = QString(63, u'a')},
         true,
         false,
         "Версия 2.2.0 готовится к публикации"},
    };
    for (const auto& c : cases) {
        // A new model for each case, so each case starts from the never-checked status.
        UpdateViewModel model(*service);
        EXPECT_EQ(model.statusText(), "Обновления ещё не проверялись");
        serveManifest(c.plan);
        QSignalSpy spy(&model, &UpdateViewModel::changed);
        model.check();
        EXPECT_EQ(spy.count(), 2) << c.name;
        EXPECT_EQ(model.updateAvailable(), c.available) << c.name;
        EXPECT_EQ(model.canInstall(), c.canInstall) << c.name;
        EXPECT_EQ(model.statusText(), c.status) << c.name;
    }
}

TEST_F(UpdateViewModelTest, FailedCheckKeepsTheLastInfo)
{
    UpdateViewModel model(*service);
    serveManifest({.version = "2.2.0"});
    model.check();
    // The second check gets a 503: its error becomes the status, but the info from the first check
    // is kept.
    server.route("/downloads/vildo-update.json", {.status = 503});
    model.check();
    EXPECT_EQ(model.error(), "Сервер обновлений ответил 503");
    EXPECT_EQ(model.statusText(), "Сервер обновлений ответил 503");
    ASSERT_TRUE(model.info());
    EXPECT_EQ(model.info()->latestVersion, "2.2.0");
    EXPECT_FALSE(model.isChecking());
}

TEST_F(UpdateViewModelTest, DownloadProgressText)
{
    struct Case
    {
        double progress;
        QString text;
    };
    // downloadText rounds to a whole percent, and when that is 0 it shows text with no number:
    // 0,4% shows no number, 0,6% shows 1% and 99,5% shows 100%.
    const Case cases[] = {{0.0, "Скачивание обновления…"},
                          {0.004, "Скачивание обновления…"},
                          {0.006, "Скачивание: 1%"},
                          {0.5, "Скачивание: 50%"},
                          {0.995, "Скачивание: 100%"}};
    UpdateViewModel model(*service);
    // A real zip holding vildo.exe lets the install run until it hands off to the fake platform.
    serveManifest({.version = "2.2.0"}, zipBytes({{"vildo.exe", "x"}}));
    model.check();
    QStringList seen;
    QObject::connect(&model, &UpdateViewModel::changed, [&] { seen << model.statusText(); });
    model.install();
    EXPECT_TRUE(seen.contains("Скачивание обновления…"));
    EXPECT_TRUE(seen.contains("Скачивание: 100%"));
    EXPECT_EQ(platform->started.size(), 1);
    for (const auto& c : cases)
        EXPECT_EQ(UpdateViewModel::downloadText(c.progress), c.text) << c.progress;
}

TEST_F(UpdateViewModelTest, FailedInstallShowsItsSentence)
{
    UpdateViewModel model(*service);
    serveManifest({.version = "2.2.0"}, zipBytes({{"vildo.exe", "x"}}));
    model.check();
    // The archive is swapped after the check, so the download no longer matches the signed hash
    // and size.
    server.route("/files/u.zip", {.body = "tampered"});
    model.install();
    EXPECT_FALSE(model.isInstalling());
    EXPECT_EQ(model.error(), "Обновление скачалось не полностью");
    EXPECT_TRUE(platform->started.isEmpty());
}

TEST_F(UpdateViewModelTest, ClosingDuringTheDownloadCancelsItAndLeavesNoFile)
{
    UpdateViewModel model(*service);
    // 2 << 20 is 2 097 152 bytes, enough for progress to be reported before the download ends.
    serveManifest({.version = "2.2.0"}, noiseBytes(2 << 20));
    model.check();
    bool closed = false;
    QObject::connect(&model, &UpdateViewModel::changed, [&] {
        // std::exchange lets dispose run only on the first change that shows progress, even if
        // more signals follow.
        if (model.isInstalling() && model.progress() > 0 && !std::exchange(closed, true))
            model.dispose();
    });
    model.install();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(model.isInstalling());
    EXPECT_EQ(model.error(), "Скачивание обновления отменено");
    // Cancelling also removes the partial download from the temp folder.
    EXPECT_EQ(QDir(dir.path("temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(platform->started.isEmpty());
}

TEST_F(UpdateViewModelTest, PeriodicCheckStopsOnceAnUpdateIsAvailable)
{
    UpdateViewModel model(*service, nullptr, 10);
    serveManifest({.version = "2.1.1"});
    model.startPeriodicCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasChecked(); }, 5000));
    // The same version as installed keeps the periodic check going.
    EXPECT_TRUE(model.periodicCheckRunning());
    serveManifest({.version = "2.2.0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.updateAvailable(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.periodicCheckRunning(); }, 5000));
    // After the periodic check stops, a manual check still fetches the manifest: exactly one more
    // request.
    const int manifestRequests = server.requestsTo("/downloads/vildo-update.json");
    serveManifest({.version = "2.3.0"});
    model.check();
    EXPECT_EQ(server.requestsTo("/downloads/vildo-update.json"), manifestRequests + 1);
    EXPECT_EQ(model.info()->latestVersion, "2.3.0");
}

TEST_F(UpdateViewModelTest, OutcomeOfThePreviousInstallIsShownAtStart)
{
    // Status line first, then the version.
    writeResult("ok\n2.2.0\n");
    {
        UpdateViewModel model(*service);
        EXPECT_EQ(model.installedVersion(), "2.2.0");
        EXPECT_EQ(model.statusText(), "Установлено обновление до версии 2.2.0");
        serveManifest({.version = "2.1.1"});
        model.check();
        // A check that finds nothing newer does not replace the message about the last install.
        EXPECT_EQ(model.statusText(), "Установлено обновление до версии 2.2.0");
    }
    writeResult("failed\n2.2.0\n");
    UpdateViewModel model(*service);
    EXPECT_EQ(model.statusText(), "Обновление не установилось, программа осталась прежней версии");
    serveManifest({.version = "2.1.1"});
    model.check();
    // The start-up check does not hide it.
    EXPECT_EQ(model.statusText(), "Обновление не установилось, программа осталась прежней версии");
    // Read once: the next start shows nothing.
    UpdateViewModel next(*service);
    EXPECT_EQ(next.statusText(), "Обновления ещё не проверялись");
}

} // namespace

TEST_F(UpdateViewModelTest, WhereTheSystemBringsNewVersionsNothingIsCheckedOrOffered)
{
    serveManifest({.version = "2.2.0"});
    UpdateConfig config = service->config();
    // systemPackages turns off every update path: the model makes no request, and the service
    // throws UserError if called directly.
    config.systemPackages = true;
    UpdateService packaged(config, platform);
    UpdateViewModel model(packaged, nullptr, 10);
    model.startPeriodicCheck();
    model.check();
    EXPECT_FALSE(model.periodicCheckRunning());
    EXPECT_FALSE(model.hasChecked());
    EXPECT_FALSE(model.offersDownload());
    EXPECT_FALSE(model.canInstall());
    EXPECT_EQ(model.statusText(), updatesComeWithTheSystemText());
    EXPECT_EQ(server.requestsTo("/downloads/vildo-update.json"), 0);
    try {
        packaged.checkForUpdates();
        FAIL() << "a packaged program checked for updates";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), updatesComeWithTheSystemText());
    }
}
