/*
 * Tests the update service end to end against a local HTTP server and a fake platform. Covered are
 * version rules, fetching and verifying the signed manifest, artifact checks, downloading with
 * size, hash and cancellation checks, bounded and path-checked unpacking, handing the staged
 * program to PowerShell, and reading the install result once. The fixture makes temp, app and data
 * folders in a temporary directory, points the fake platform at them and builds a service through
 * makeService. A test first calls publish, which serves an archive and a manifest signed with the
 * fixture key and returns the checked info. Download and install take that info, so publish must
 * come first. The last test checks the administrator rule against a real repository.
 */
#include "core/errors.h"
#include "data/services/update_archive.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/temp_dir.h"
#include "services/update_test_support.h"

#include <QDirIterator>

#include <utility>

using namespace vildo;
using namespace vildo::test;

namespace {

// Returns the message of a UserError thrown by the action, or an empty string when the action
// finishes. Success is therefore compared against "". Other exception types pass through to the
// test.
QString userErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UserError& e) {
        return e.message();
    }
    return {};
}

class UpdateServiceTest : public ::testing::Test
{
protected:
    LocalHttpServer server;
    TempDir dir;
    SigningKey key;
    std::shared_ptr<FakeUpdatePlatform> platform = std::make_shared<FakeUpdatePlatform>();
    // Read by the requireAdministrator hook at the time of each call, so a test can flip it before
    // installing without rebuilding the service.
    bool isAdministrator = true;
    std::unique_ptr<UpdateService> service;

    void SetUp() override
    {
        QDir().mkpath(dir.path("temp"));
        QDir().mkpath(dir.path("app"));
        QDir().mkpath(dir.path("data"));
        platform->temp = dir.path("temp");
        platform->executable = dir.path("app/vildo.exe");
        // Built with the default config. Tests needing other limits or addresses make their own
        // service through makeService.
        service = makeService();
    }

    std::unique_ptr<UpdateService> makeService(UpdateConfig config = {})
    {
        // The address is filled in only when the caller leaves it empty, so a test can aim at a
        // closed port or a non-HTTPS scheme.
        if (config.manifestUrl.isEmpty())
            config.manifestUrl = server.url("/downloads/vildo-update.json");
        // Version 2.1.1 against the plan's default 2.2.0 makes every published update newer.
        config.currentVersion = QStringLiteral("2.1.1");
        config.publicKey = key.publicKey;
        config.dataFolder = dir.path("data");
        config.requireAdministrator = [this] {
            if (!isAdministrator)
                throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
        };
        // A manifest limit left at 12'000 is cut to 2'000 to keep tests short, while any other
        // value a test passes, such as 200, is kept.
        if (config.manifestLimitMs == 12'000)
            config.manifestLimitMs = 2'000;
        return std::make_unique<UpdateService>(config, platform);
    }

    // Publishes the archive and a manifest describing it; returns the checked info.
    AppUpdateInfo publish(const QByteArray& archive, ManifestPlan plan = {})
    {
        // The archive route is registered first so its URL can go into the manifest. An empty hash
        // or a zero size is filled from the real archive, and any value a test sets on purpose is
        // kept.
        server.route("/files/vildo.zip", {.body = archive});
        if (plan.url.isEmpty())
            plan.url = server.url("/files/vildo.zip").toString();
        if (plan.sha256.isEmpty())
            plan.sha256 = sha256Hex(archive);
        if (plan.size == 0)
            plan.size = archive.size();
        server.route("/downloads/vildo-update.json", {.body = manifestBytes(plan, key)});
        // Any refusal while checking the manifest is thrown from here, so callers wrap publish in
        // userErrorOf.
        return service->checkForUpdates();
    }

    // Files and folders alike: a failed try leaves not even an empty folder behind.
    static QStringList entriesIn(const QString& path)
    {
        // Hidden entries are listed too, so a leftover dot-file or empty folder still makes the
        // list non-empty.
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Only files are listed, as full paths and through every subfolder.
    QStringList filesUnder(const QString& path) const
    {
        QStringList files;
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

// Compares each version against 2.1.1 and checks its validity. "2.2" is newer yet invalid, so the
// two answers are independent. A pre-release suffix on the same numbers is not newer. "v2.2.0" is
// neither newer nor valid.
TEST(UpdateVersions, ComparisonAndValidity)
{
    struct Case
    {
        const char* version;
        bool newer;
        bool valid;
    };
    const Case cases[] = {
        {"2.1.1", false, true}, {"2.1.1-beta", false, true},   {"2.1.1.1", true, true},
        {"2.1.2", true, true},  {"2.2.0+build.5", true, true}, {"2.1.0", false, true},
        {"2.2", true, false},   {"v2.2.0", false, false},      {"2.2.0 beta", true, false},
        {"10.0.0", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateService::isNewerVersion(c.version, "2.1.1"), c.newer) << c.version;
        EXPECT_EQ(UpdateService::isValidVersion(c.version), c.valid) << c.version;
    }
    // Parts compare as numbers: 10 > 9. A plain string comparison would order these the other way.
    EXPECT_TRUE(UpdateService::isNewerVersion("2.1.10", "2.1.9"));
}

TEST_F(UpdateServiceTest, ManifestFailuresEachHaveTheirSentence)
{
    struct Case
    {
        const char* name;
        PlannedReply reply;
        QString message;
    };
    const Case cases[] = {
        {"status", {.status = 500, .body = "oops"}, "Сервер обновлений ответил 500"},
        {"not json", {.body = "<html>"}, "Неверный формат файла обновления"},
        {"json array", {.body = "[1,2]"}, "Неверный формат файла обновления"},
        {"two numbers", {.body = R"({"latestVersion":"2.2"})"}, "Сервер передал неверную версию"},
        {"no version", {.body = R"({"platforms":{}})"}, "Сервер передал неверную версию"},
        {"silent", {.hang = true}, "Сервер обновлений не ответил вовремя"},
    };
    // A 200 ms limit makes the hanging reply fail fast. Each case replaces the route on the same
    // path before checking.
    auto quick = makeService({.manifestLimitMs = 200});
    for (const auto& c : cases) {
        server.route("/downloads/vildo-update.json", c.reply);
        EXPECT_EQ(userErrorOf([&] { quick->checkForUpdates(); }), c.message) << c.name;
    }
    // Nobody listens on the port any more.
    quint16 closedPort = 0;
    {
        // The server is destroyed at the end of this block. Its port then refuses connections,
        // which must give the "no connection" sentence rather than the timeout one.
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    auto unreachable =
        makeService({.manifestUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/m.json").arg(closedPort))});
    EXPECT_EQ(userErrorOf([&] { unreachable->checkForUpdates(); }), "Нет связи с сервером обновлений");
}

TEST_F(UpdateServiceTest, OnlyHttpsOrLoopbackManifestAddresses)
{
    // Plain HTTP to a non-loopback host and FTP even to loopback are both refused, each with the
    // same sentence.
    for (const char* address :
         {"http://updates.example.org/downloads/vildo-update.json", "ftp://127.0.0.1/m.json"}) {
        auto plain = makeService({.manifestUrl = QUrl(address)});
        EXPECT_EQ(userErrorOf([&] { plain->checkForUpdates(); }), "Сервер обновлений ещё не подключён")
            << address;
    }
}

TEST_F(UpdateServiceTest, ManifestIsReadAsPublished)
{
    // The version carries spaces, the hash is uppercase and the size is a string. There is no
    // signature, and the version equals the current one.
    server.route(
        "/downloads/vildo-update.json",
        {.body =
             R"({"latestVersion":" 2.1.1 ","platforms":{"windows":{"enabled":true,"url":"https://x/y.zip",)"
             R"("sha256":"ABC","size":"120"}},"websiteUrl":"https://site/"})"});
    const auto info = service->checkForUpdates();
    // The version is trimmed and then equals the current one, so no update is reported. The hash
    // is lowercased and the string size is read as a number.
    EXPECT_EQ(info.latestVersion, "2.1.1");
    EXPECT_FALSE(info.updateAvailable());
    EXPECT_EQ(info.websiteUrl, "https://site/");
    ASSERT_TRUE(info.windows);
    EXPECT_EQ(info.windows->sha256, "abc");
    EXPECT_EQ(info.windows->size, 120);
}

TEST_F(UpdateServiceTest, ArtifactInstallability)
{
    const QString hash(64, u'a');
    struct Case
    {
        UpdateArtifact artifact;
        bool canInstall;
    };
    // An artifact installs only when it is enabled, uses HTTPS, or plain HTTP to loopback as the
    // local test server does, and carries exactly 64 hex digits. Here 63 characters or the letter
    // "g" fail.
    const Case cases[] = {
        {{true, "https://host/u.zip", hash, 1}, true},
        {{false, "https://host/u.zip", hash, 1}, false},
        {{true, "http://host/u.zip", hash, 1}, false},
        {{true, "https://host/u.zip", hash.left(63), 1}, false},
        {{true, "https://host/u.zip", QString(64, u'g'), 1}, false},
        {{true, "http://127.0.0.1:8/u.zip", hash, 1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.artifact.canInstall(), c.canInstall) << c.artifact.url.toStdString();
}

TEST_F(UpdateServiceTest, UnsignedOrWronglySignedManifestsAreRefused)
{
    const QByteArray archive = zipBytes({{"vildo.exe", "new program"}});
    EXPECT_TRUE(publish(archive).canInstall());

    const QString refused = "Файл обновления не подписан производителем. Обновление отклонено.";
    EXPECT_EQ(userErrorOf([&] { publish(archive, {.sign = false}); }), refused);
    // Signing a size one byte larger than the one published gives a signature that no longer
    // matches the manifest.
    EXPECT_EQ(userErrorOf([&] { publish(archive, {.signedSize = archive.size() + 1}); }), refused);
    SigningKey stranger;
    ManifestPlan plan{.url = server.url("/files/vildo.zip").toString(),
                      .sha256 = sha256Hex(archive),
                      .size = archive.size()};
    // The manifest is routed directly because publish would sign with the fixture key.
    server.route("/downloads/vildo-update.json", {.body = manifestBytes(plan, stranger)});
    EXPECT_EQ(userErrorOf([&] { service->checkForUpdates(); }), refused);
    // A version that is not offered for installing needs no signature to be announced.
    const auto announced = publish(archive, {.enabled = false, .sign = false});
    EXPECT_TRUE(announced.updateAvailable());
    EXPECT_FALSE(announced.canInstall());
    // Across every refusal and the unsigned announcement, the archive itself was never requested.
    EXPECT_EQ(server.requestsTo("/files/vildo.zip"), 0);
}

TEST_F(UpdateServiceTest, DownloadChecksSizeAndHash)
{
    const QByteArray archive(1000, 'z');
    QList<double> progress;
    // An uppercase hash still passes, so hashes are compared without regard to case.
    const auto info = publish(archive, {.sha256 = sha256Hex(archive).toUpper()});
    const QString file = service->download(info, [&](double value) { progress << value; });
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), archive);
    EXPECT_EQ(QFileInfo(file).fileName(), "update.zip");
    EXPECT_TRUE(QFileInfo(file).absolutePath().contains("vildo-update-2.2.0-"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // Progress never goes backwards and ends at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(server.requests().last().headers.value("accept"), "application/zip");
}

TEST_F(UpdateServiceTest, DownloadFailures)
{
    const QByteArray archive(1000, 'z');
    struct Case
    {
        const char* name;
        ManifestPlan plan;
        PlannedReply file;
        QString message;
    };
    const Case cases[] = {
        {"wrong hash",
         {.sha256 = QString(64, u'0')},
         {.body = archive},
         "Контрольная сумма обновления не совпала. Установка отменена."},
        {"one byte short", {.size = 1000}, {.body = archive.left(999)}, "Обновление скачалось не полностью"},
        {"larger than declared",
         {.size = 100},
         {.body = QByteArray(1'000'000, 'z')},
         "Обновление больше заявленного размера. Установка отменена."},
        {"missing", {}, {.status = 404}, "Не удалось скачать обновление (404)"},
        {"silent", {}, {.hang = true}, "Сервер обновлений не ответил вовремя"},
        {"cut off half way",
         {},
         {.body = archive.left(500), .declaredLength = 1000},
         "Обновление скачалось не полностью"},
    };
    for (const auto& c : cases) {
        ManifestPlan plan = c.plan;
        // Plans without a hash get the real archive's hash, so each case trips only its intended
        // fault.
        if (plan.sha256.isEmpty())
            plan.sha256 = sha256Hex(archive);
        const auto info = publish(archive, plan);
        // The manifest describes the real archive, and only the file route is then replaced with
        // the faulty reply.
        server.route("/files/vildo.zip", c.file);
        // The 200 ms response limit lets the hanging case end quickly.
        UpdateConfig quick;
        quick.responseLimitMs = 200;
        auto downloader = makeService(quick);
        EXPECT_EQ(userErrorOf([&] { downloader->download(info, {}); }), c.message) << c.name;
        // Neither the half-written archive nor its folder is left in the temporary folder.
        EXPECT_EQ(entriesIn(dir.path("temp")), QStringList()) << c.name;
    }
}

TEST_F(UpdateServiceTest, ACancelledDownloadLeavesNoHalfWrittenFile)
{
    // 2 << 20 is 2,097,152 bytes of noise, large enough for several progress calls before the
    // download ends.
    const QByteArray archive = noiseBytes(2 << 20);
    const auto info = publish(archive);
    for (const bool closing : {false, true}) {
        auto downloader = makeService();
        bool cancelled = false;
        const auto onProgress = [&](double) {
            // std::exchange returns the old value, so only the first progress call cancels and
            // later calls return at once.
            if (std::exchange(cancelled, true))
                return;
            // The archive has been started by now.
            EXPECT_EQ(filesUnder(dir.path("temp")).size(), 1);
            // Both cases are tried: dispose, as when the program closes, and a plain cancel. Both
            // must remove the partial file and its folder.
            if (closing)
                downloader->dispose();
            else
                downloader->cancelDownload();
        };
        EXPECT_EQ(userErrorOf([&] { downloader->download(info, onProgress); }),
                  "Скачивание обновления отменено")
            << closing;
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(entriesIn(dir.path("temp")), QStringList()) << closing;
        if (closing) {
            // After dispose the service no longer reaches its server.
            EXPECT_EQ(userErrorOf([&] { downloader->checkForUpdates(); }),
                      "Сервер обновлений ещё не подключён");
        }
    }
    // Outside a download a cancel does nothing.
    service->cancelDownload();
    // A cancel outside any download must not spoil the next one, which still saves the full
    // archive.
    EXPECT_EQ(QFileInfo(service->download(info, {})).size(), archive.size());
}

TEST_F(UpdateServiceTest, AnArchiveUnpacksOnlyToAFewTimesItsSize)
{
    const QByteArray zeros(5 << 20, '\0');
    // Each entry is one byte over half the bound, so two of them together exceed it: 2 × (floor/2
    // + 1) = floor + 2.
    const QByteArray third((UnpackLimits::floor / 2) + 1, '\0');
    const QString tooLarge = "Распакованное обновление оказалось слишком большим. Установка отменена.";
    struct Case
    {
        const char* name;
        QByteArray archive;
        QString message;
    };
    const Case cases[] = {
        {"declares 5 MB in a few KB", zipBytes({{"vildo.exe", "x"}, {"data.bin", zeros}}), tooLarge},
        {"entries that add up past the bound",
         zipBytes({{"vildo.exe", "x"}, {"a.bin", third}, {"b.bin", third}}), tooLarge},
        // The sizes an archive declares can lie; the bytes written are counted.
        {"declares 1000 bytes, unpacks 5 MB", withDeclaredSize(zipBytes({{"data.bin", zeros}}), 1000),
         tooLarge},
        {"declares more than it holds",
         withDeclaredSize(zipBytes({{"data.bin", QByteArray(1000, 'a')}}), 2000),
         "Архив обновления повреждён. Установка отменена."},
        {"a program that compresses to a third",
         zipBytes({{"vildo.exe", noiseBytes(400'000) + zeros.left(800'000)}}),
         {}},
    };
    for (const auto& c : cases) {
        TempDir scratch;
        QFile zip(scratch.path("a.zip"));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write(c.archive);
        zip.close();
        EXPECT_EQ(userErrorOf([&] {
                      // The target's parent folder does not exist yet, so a failed unpack must
                      // also remove the folders it created.
                      UpdateService::extractArchive(scratch.path("a.zip"), scratch.path("out/extracted"));
                  }),
                  c.message)
            << c.name;
        // The last case expects success: 400,000 bytes of noise plus 800,000 zeros pack to about a
        // third of their unpacked size, which stays within the allowed ratio.
        if (!c.message.isEmpty()) {
            // What it began to write is gone again, folders included.
            EXPECT_FALSE(QFileInfo::exists(scratch.path("out"))) << c.name;
        }
    }
}

TEST_F(UpdateServiceTest, ArchiveEntriesLeavingTheFolderAreRefused)
{
    // These cover parent references, absolute paths and a drive letter, each with forward slashes
    // and with backslashes.
    const char* escaping[] = {"../evil.txt",  "/etc/evil.txt", "bin/../../evil.txt",
                              "C:\\evil.txt", "..\\evil.txt",  "bin/..\\..\\evil.txt"};
    for (const char* name : escaping) {
        TempDir scratch;
        QFile zip(scratch.path("a.zip"));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        zip.write(zipBytes({{"vildo.exe", "ok"}, {name, "evil"}}));
        zip.close();
        // The target is created beforehand, so the check below proves that no entry was written
        // into it, not merely that no folder appeared.
        QDir().mkpath(scratch.path("out/extracted"));
        EXPECT_EQ(userErrorOf([&] {
                      UpdateService::extractArchive(scratch.path("a.zip"), scratch.path("out/extracted"));
                  }),
                  "Архив обновления содержит недопустимый путь. Установка отменена.")
            << name;
        // Nothing at all is written, not even the harmless entry.
        EXPECT_TRUE(filesUnder(scratch.path("out")).isEmpty()) << name;
    }
    {
        // A link could carry later entries out of the folder.
        TempDir scratch;
        QFile zip(scratch.path("a.zip"));
        ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
        // "lib" is stored as a symbolic link whose target is /etc.
        zip.write(zipBytes({{"vildo.exe", "ok"}, {"lib", "/etc"}}, {"lib"}));
        zip.close();
        EXPECT_EQ(
            userErrorOf([&] { UpdateService::extractArchive(scratch.path("a.zip"), scratch.path("out")); }),
            "Архив обновления содержит недопустимый путь. Установка отменена.");
    }
    TempDir scratch;
    QFile zip(scratch.path("a.zip"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    // A folder entry with a file inside it is accepted, and so is "a..b.txt": ".." inside a name
    // is not a path step.
    zip.write(zipBytes({{"vildo.exe", "ok"}, {"lib/", {}}, {"lib/plugin.dll", "dll"}, {"a..b.txt", "x"}}));
    zip.close();
    UpdateService::extractArchive(scratch.path("a.zip"), scratch.path("out"));
    QFile plugin(scratch.path("out/lib/plugin.dll"));
    ASSERT_TRUE(plugin.open(QIODevice::ReadOnly));
    EXPECT_EQ(plugin.readAll(), "dll");
}

TEST_F(UpdateServiceTest, InstallStagesTheProgramAndHandsOverToPowershell)
{
    const auto info = publish(zipBytes({{"vildo.exe", "new program"}, {"lib/qt.dll", "qt"}}));
    // A single call downloads, unpacks into a staging folder, writes the script and starts
    // PowerShell with arguments pointing at both.
    service->installAndRestart(info, {});

    ASSERT_EQ(platform->started.size(), 1);
    const auto& [program, arguments] = platform->started.first();
    // The PowerShell path is built under the platform's system folder.
    EXPECT_EQ(program, "/fake/System32/WindowsPowerShell/v1.0/powershell.exe");
    const QString script = arguments.value(4);
    const QString staged = arguments.value(arguments.indexOf("-Staged") + 1);
    // The first four arguments are fixed, and the script path follows at index 4. The rest are
    // named pairs, each found by the value after its switch.
    EXPECT_EQ(arguments.mid(0, 4), QStringList({"-NoProfile", "-ExecutionPolicy", "Bypass", "-File"}));
    // 4242 is the fake platform's process id, the process the script waits for before replacing
    // files.
    EXPECT_EQ(arguments.value(arguments.indexOf("-PidToWait") + 1), "4242");
    EXPECT_EQ(arguments.value(arguments.indexOf("-Destination") + 1), dir.path("app"));
    EXPECT_EQ(arguments.value(arguments.indexOf("-Executable") + 1), dir.path("app/vildo.exe"));
    EXPECT_EQ(arguments.value(arguments.indexOf("-ResultFile") + 1), dir.path("data/update-result.txt"));
    EXPECT_EQ(arguments.value(arguments.indexOf("-Version") + 1), "2.2.0");
    QFile written(script);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), UpdateService::installScript());
    QFile stagedProgram(staged + "/vildo.exe");
    ASSERT_TRUE(stagedProgram.open(QIODevice::ReadOnly));
    EXPECT_EQ(stagedProgram.readAll(), "new program");
    // The running program is asked to quit once, so the script can replace its files.
    EXPECT_EQ(platform->quits, 1);
}

TEST_F(UpdateServiceTest, InstallRefusalsRunNothing)
{
    struct Case
    {
        const char* name;
        QByteArray archive;
        bool administrator;
        QString system;
        QString message;
    };
    const Case cases[] = {
        {"cashier", zipBytes({{"vildo.exe", "x"}}), false, "/fake/System32",
         "Недостаточно прав для этого действия"},
        {"escaping entry", zipBytes({{"vildo.exe", "x"}, {"../../evil.ps1", "x"}}), true, "/fake/System32",
         "Архив обновления содержит недопустимый путь. Установка отменена."},
        {"no program", zipBytes({{"readme.txt", "x"}}), true, "/fake/System32",
         "В архиве обновления нет программы. Установка отменена."},
        {"not a zip", QByteArray("PK not really"), true, "/fake/System32",
         "Архив обновления повреждён. Установка отменена."},
        {"no system folder", zipBytes({{"vildo.exe", "x"}}), true, "",
         "Не удалось запустить установку обновления"},
        {"zip bomb", withDeclaredSize(zipBytes({{"vildo.exe", QByteArray(5 << 20, 'z')}}), 100), true,
         "/fake/System32", "Распакованное обновление оказалось слишком большим. Установка отменена."},
    };
    for (const auto& c : cases) {
        // Each case sets who is acting and which system folder exists, and clears earlier starts,
        // before publishing its archive.
        isAdministrator = c.administrator;
        platform->system = c.system;
        platform->started.clear();
        const auto info = publish(c.archive);
        // The request count taken before installing shows that a refused user causes no download
        // at all.
        const int downloads = server.requestsTo("/files/vildo.zip");
        EXPECT_EQ(userErrorOf([&] { service->installAndRestart(info, {}); }), c.message) << c.name;
        if (!c.administrator) {
            EXPECT_EQ(server.requestsTo("/files/vildo.zip"), downloads) << c.name;
        }
        EXPECT_EQ(platform->quits, 0) << c.name;
        // With no system folder the failure comes from starting the script, so the nothing-started
        // check is skipped for that case.
        if (!c.system.isEmpty()) {
            EXPECT_TRUE(platform->started.isEmpty()) << c.name;
        }
        // The download, whatever was unpacked and the script are gone; the program's folder untouched.
        EXPECT_EQ(entriesIn(dir.path("temp")), QStringList()) << c.name;
        EXPECT_EQ(entriesIn(dir.path("app")), QStringList()) << c.name;
    }
    // Without a rights check wired in, nobody installs.
    UpdateService unguarded(
        {.manifestUrl = server.url("/m"), .currentVersion = "2.1.1", .publicKey = key.publicKey}, platform);
    const auto info = publish(zipBytes({{"vildo.exe", "x"}}));
    EXPECT_EQ(userErrorOf([&] { unguarded.installAndRestart(info, {}); }),
              "Обновление устанавливает только администратор");
}

TEST_F(UpdateServiceTest, ScriptOnlySwapsRollsBackRestartsAndReports)
{
    const QString script = UpdateService::installScript();
    // The script must open with its param block, and each listed fragment must appear in it.
    EXPECT_TRUE(script.startsWith("param(\n"));
    for (const char* piece : {"$ErrorActionPreference = \"Stop\"", "Wait-Process -Id $PidToWait", "catch {",
                              "Copy-Item -LiteralPath (Join-Path $Backup $relative)", "finally {",
                              "Set-Content -LiteralPath $ResultFile", "Start-Process -FilePath $Executable"})
        EXPECT_TRUE(script.contains(piece)) << piece;
    // The program unpacks; the script never does.
    EXPECT_FALSE(script.contains("Expand-Archive"));
}

TEST_F(UpdateServiceTest, InstallResultIsReadOnce)
{
    // No result file yet, so there is no result.
    EXPECT_FALSE(service->takeInstallResult());
    struct Case
    {
        QByteArray text;
        bool succeeded;
        QString version;
    };
    // A UTF-8 byte order mark and CRLF line ends are tolerated. The first line says "ok" or
    // "failed" and the second gives the version. An empty file still gives a result, marked as
    // failed with no version.
    const Case cases[] = {
        {"\xEF\xBB\xBFok\r\n2.2.0\r\n", true, "2.2.0"},
        {"failed\n2.2.0\n", false, "2.2.0"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        QFile file(service->resultFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const auto result = service->takeInstallResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->succeeded, c.succeeded);
        EXPECT_EQ(result->version, c.version);
        // The file is deleted after reading, so each result is reported only once.
        EXPECT_FALSE(QFile::exists(service->resultFilePath()));
    }
}

class UpdateRightsTest : public RepositoryTest
{
};

TEST_F(UpdateRightsTest, OnlyALoggedInActiveAdministratorMayInstall)
{
    // The returned check throws when the current user may not install and does nothing otherwise.
    const auto check = administratorCheck(*repo);
    const QString refused = "Недостаточно прав для этого действия";
    EXPECT_EQ(userErrorOf(check), refused) << "nobody logged in";
    // A cashier holding settings rights is still refused, while an admin role with no listed
    // rights passes.
    const qint64 cashier = addEmployee("Кассир", "cashier", "sell,manage_settings");
    actAs(cashier);
    EXPECT_EQ(userErrorOf(check), refused);
    const qint64 admin = addEmployee("Второй админ", "admin", "");
    actAs(admin);
    EXPECT_EQ(userErrorOf(check), "");
    // Rights are read again on every call: an administrator archived meanwhile is refused.
    db().run("UPDATE employees SET archived = 1 WHERE id = ?", {admin});
    EXPECT_EQ(userErrorOf(check), refused);
}

} // namespace
