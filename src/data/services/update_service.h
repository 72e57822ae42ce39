#pragma once
// Output services layer: the update check, the download and the hand-over to the install script.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vildo {

class VildoRepository;

// The installer of one platform as the manifest describes it.
struct UpdateArtifact
{
    bool enabled = false;
    QString url{};
    QString sha256{}; // lower case
    qint64 size = 0;  // 0 when unknown

    static UpdateArtifact fromJson(const QJsonObject& json);
    // Enabled, on an https address (http only on loopback), with a hash of 64 lower-case hex digits.
    bool canInstall() const;
};

// The result of one check.
struct AppUpdateInfo
{
    QString currentVersion{};
    QString latestVersion{};
    QString websiteUrl{};
    QString releaseNotes{};
    std::optional<UpdateArtifact> windows{};
    // The manifest's signature over version, hash and size, checked against the built-in key.
    bool signatureValid = false;

    bool updateAvailable() const;
    bool canInstall() const;
};

// What the install script left in the data folder for the next start.
struct UpdateInstallResult
{
    bool succeeded = false;
    QString version{};
};

// The computer the program runs on; tests answer it.
class UpdatePlatform
{
public:
    virtual ~UpdatePlatform() = default;
    virtual QString tempFolder() const;
    virtual QString executablePath() const;
    virtual qint64 processId() const;
    // The system folder (System32 on Windows), from the system itself rather than from the environment.
    virtual QString systemFolder() const;
    virtual bool startDetached(const QString& program, const QStringList& arguments);
    virtual void quit();
    // Where the system's package manager brings new versions (Linux), the program neither checks nor
    // downloads any itself; only the Windows build updates itself.
    static bool updatesComeWithTheSystem();
};

struct UpdateConfig
{
    QUrl manifestUrl{};
    QString currentVersion{};
    QString websiteUrl{};
    QByteArray publicKey{}; // 32 raw bytes
    QString dataFolder{};
    // New versions come with the system's packages: checking and installing are refused with
    // updatesComeWithTheSystemText and nothing goes to the network.
    bool systemPackages = false;
    // Administrators only; throws the user's error otherwise. Unset means nobody may install.
    std::function<void()> requireAdministrator{};
    int manifestLimitMs = 12'000;
    int responseLimitMs = 20'000;
    int bodyInactivityMs = 60'000;
    int downloadLimitMs = 60 * 60'000;
    // Ceiling when neither the manifest nor the response gives the size.
    qint64 unknownSizeCeiling = 512LL * 1024 * 1024;
};

// The rights check for installing: the logged-in employee, read again from the database, must be an active
// administrator; fails with "Недостаточно прав для этого действия".
std::function<void()> administratorCheck(VildoRepository& repository);

// Built from build configuration (address, version, public key) and the data folder.
UpdateConfig defaultUpdateConfig(const QString& dataFolder);
// What the settings page says where the system's packages bring new versions.
QString updatesComeWithTheSystemText();

class UpdateService
{
public:
    explicit UpdateService(UpdateConfig config, std::shared_ptr<UpdatePlatform> platform = {});
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    const UpdateConfig& config() const { return m_config; }

    // Fetches and reads the manifest. Fails with "Сервер обновлений ответил " status,
    // "Неверный формат файла обновления", "Сервер передал неверную версию", "Сервер обновлений не ответил
    // вовремя", "Нет связи с сервером обновлений", "Сервер обновлений ещё не подключён", and, for an offered
    // installer whose signature does not match, "Файл обновления не подписан производителем. Обновление
    // отклонено.".
    AppUpdateInfo checkForUpdates();
    static bool isNewerVersion(const QString& version, const QString& current);
    static bool isValidVersion(const QString& version);

    // Downloads into a fresh temporary folder, stopping past the declared size, and checks size and SHA-256.
    // Any failure, a cancel included, removes that folder with whatever was written into it.
    QString download(const AppUpdateInfo& info, const std::function<void(double)>& onProgress);
    // Stops a running download, which then fails with "Скачивание обновления отменено"; nothing otherwise.
    void cancelDownload();

    // Unpacks the archive into destination within bounds, or removes what it wrote (extractUpdateArchive).
    static void extractArchive(const QString& archivePath, const QString& destination);
    // Administrators only: downloads, unpacks and checks the staged program, writes the script, starts
    // PowerShell by its full path and ends the program. The script swaps the files, rolls back on failure,
    // restarts the program and leaves its outcome in the data folder. A failure before the hand-over removes
    // the download folder; the program's own folder is never written here.
    void installAndRestart(const AppUpdateInfo& info, const std::function<void(double)>& onProgress);
    // The outcome the install script left, read once: the file is removed.
    std::optional<UpdateInstallResult> takeInstallResult();

    static QString installScript();
    QString powershellPath() const;
    QString resultFilePath() const;
    // Closes the HTTP client; a running download is cancelled first.
    void dispose();

private:
    UpdateConfig m_config;
    std::shared_ptr<UpdatePlatform> m_platform;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Set while a download runs.
    std::function<void()> m_cancelDownload;
    // The client closed during a download, kept until that download has let go of its reply.
    std::unique_ptr<QNetworkAccessManager> m_closing;
};

} // namespace vildo
