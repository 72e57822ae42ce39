/*
 * Checks a signed JSON manifest for a newer Windows build, downloads and verifies its zip, and
 * hands installation to a PowerShell script that swaps the files after the program exits.
 * checkForUpdates fetches the manifest, validates its version and checks the signature over
 * version, hash and size. download streams the archive through a local event loop under size, time
 * and SHA-256 checks. installAndRestart runs the administrator check, downloads, unpacks, writes
 * the script, starts it detached and quits; the script's result file is read and deleted by
 * takeInstallResult on the next start.
 */
#include "data/services/update_service.h"

#include "build_config.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/http_exchange.h"
#include "data/services/network_rules.h"
#include "data/services/update_archive.h"
#include "data/services/update_signature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace vildo {

namespace {

// Sentences thrown as UserError and shown to the user as they are.
const QString notConnected = QStringLiteral("Сервер обновлений ещё не подключён");
const QString noConnection = QStringLiteral("Нет связи с сервером обновлений");
const QString tooSlow = QStringLiteral("Сервер обновлений не ответил вовремя");
const QString badFormat = QStringLiteral("Неверный формат файла обновления");
const QString badVersion = QStringLiteral("Сервер передал неверную версию");
const QString badSignature =
    QStringLiteral("Файл обновления не подписан производителем. Обновление отклонено.");
const QString notPublished = QStringLiteral("Установщик для этой системы ещё не опубликован");
const QString incomplete = QStringLiteral("Обновление скачалось не полностью");
const QString tooLarge = QStringLiteral("Обновление больше заявленного размера. Установка отменена.");
const QString noDigest = QStringLiteral("Не удалось проверить обновление");
const QString hashMismatch = QStringLiteral("Контрольная сумма обновления не совпала. Установка отменена.");
const QString cancelled = QStringLiteral("Скачивание обновления отменено");
const QString noProgram = QStringLiteral("В архиве обновления нет программы. Установка отменена.");
const QString cannotStart = QStringLiteral("Не удалось запустить установку обновления");
const QString cannotSave = QStringLiteral("Не удалось сохранить обновление на диск");
const QString adminsOnly = QStringLiteral("Обновление устанавливает только администратор");

// Four numbers from a version, any "-" or "+" suffix cut off, unreadable parts counted as 0 and
// missing ones filled with 0. Example: "1.2.3-beta" gives [1, 2, 3, 0].
QList<qint64> versionParts(const QString& version)
{
    const QString core = version.trimmed().section(QRegularExpression(QStringLiteral("[-+]")), 0, 0);
    QList<qint64> parts;
    for (const QString& part : core.split(u'.')) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        parts.append(ok ? value : 0);
    }
    while (parts.size() < 4)
        parts.append(0);
    return parts;
}

} // namespace

UpdateArtifact UpdateArtifact::fromJson(const QJsonObject& json)
{
    UpdateArtifact artifact;
    // Only a JSON true enables the artifact; a string "true" or a number does not.
    artifact.enabled =
        json.value(QStringLiteral("enabled")).isBool() && json.value(QStringLiteral("enabled")).toBool();
    artifact.url = json.value(QStringLiteral("url")).toString();
    // Lowercased so it can be compared with the lowercase hex digest computed after the download.
    artifact.sha256 = json.value(QStringLiteral("sha256")).toString().toLower();
    const QJsonValue size = json.value(QStringLiteral("size"));
    // A JSON number counts only when it is a whole non-negative value; 1.5 or -1 leave size as it
    // was.
    if (size.isDouble()) {
        const double value = size.toDouble();
        if (value >= 0 && value == static_cast<double>(static_cast<qint64>(value)))
            artifact.size = static_cast<qint64>(value);
    } else if (size.isString()) {
        bool ok = false;
        const qint64 value = size.toString().trimmed().toLongLong(&ok);
        // A string must parse as a positive integer, otherwise size is 0, which download treats as
        // unknown.
        artifact.size = ok && value > 0 ? value : 0;
    }
    return artifact;
}

bool UpdateArtifact::canInstall() const
{
    // 64 lowercase hex characters, the length of a SHA-256 digest in hex.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // https; plain http only on a loopback address, where the test suite serves it.
    return enabled && isAcceptedServiceAddress(QUrl(url, QUrl::StrictMode)) && hex.match(sha256).hasMatch();
}

bool AppUpdateInfo::updateAvailable() const
{
    return UpdateService::isNewerVersion(latestVersion, currentVersion);
}

bool AppUpdateInfo::canInstall() const
{
    // All must hold: a newer version, a Windows artifact, an accepted address and a well-formed
    // hash, and a valid signature.
    return updateAvailable() && windows && windows->canInstall() && signatureValid;
}

QString UpdatePlatform::tempFolder() const
{
    return QDir::tempPath();
}

QString UpdatePlatform::executablePath() const
{
    return QCoreApplication::applicationFilePath();
}

qint64 UpdatePlatform::processId() const
{
    return QCoreApplication::applicationPid();
}

// Empty on other systems and when the Windows call fails, which leaves powershellPath empty so
// installation refuses to start.
QString UpdatePlatform::systemFolder() const
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    // The call returns the length without the terminator, or the size it needs when the buffer is
    // too small, hence the upper bound.
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        return QString::fromWCharArray(buffer, static_cast<int>(length));
#endif
    return {};
}

bool UpdatePlatform::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void UpdatePlatform::quit()
{
    QCoreApplication::exit(0);
}

// Outside Windows the program comes with system packages, so checking and installing are refused
// there.
bool UpdatePlatform::updatesComeWithTheSystem()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

QString updatesComeWithTheSystemText()
{
    return QStringLiteral("Новые версии приходят с обновлениями системы: обновите пакет vildo её средствами");
}

// Returns a check to run later; it holds the repository by reference, so the repository must
// outlive it. It passes only when the current audit actor is an employee marked as administrator.
std::function<void()> administratorCheck(VildoRepository& repository)
{
    return [&repository] {
        const auto actor = repository.auditActorId();
        const auto employees = repository.listEmployees();
        const bool administrator =
            actor && std::any_of(employees.begin(), employees.end(),
                                 [&](const Employee& e) { return e.id() == *actor && e.isAdmin(); });
        if (!administrator)
            throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
    };
}

UpdateConfig defaultUpdateConfig(const QString& dataFolder)
{
    UpdateConfig config;
    config.manifestUrl = QUrl(QString::fromUtf8(build::updateManifestUrl));
    config.currentVersion = QString::fromUtf8(build::version);
    config.websiteUrl = QString::fromUtf8(build::websiteUrl);
    config.publicKey = QByteArray::fromHex(build::updatePublicKey);
    config.dataFolder = dataFolder;
    config.systemPackages = UpdatePlatform::updatesComeWithTheSystem();
    return config;
}

// With no platform given, the real process and system calls are used.
UpdateService::UpdateService(UpdateConfig config, std::shared_ptr<UpdatePlatform> platform)
    : m_config(std::move(config)),
      m_platform(platform ? std::move(platform) : std::make_shared<UpdatePlatform>()),
      m_network(std::make_unique<QNetworkAccessManager>())
{
    // Redirects are followed unless they go from https to plain http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateService::~UpdateService() = default;

// A running download still reads its reply, so the manager is parked in m_closing and the download
// aborted; the guard at the end of download drops the manager once download returns.
void UpdateService::dispose()
{
    if (m_cancelDownload) {
        // The running download still reads its reply, which the client owns: it lets go when it returns.
        m_closing = std::move(m_network);
        cancelDownload();
        return;
    }
    m_network.reset();
}

bool UpdateService::isValidVersion(const QString& version)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d+\\.\\d+\\.\\d+(?:\\.\\d+)?(?:[-+][A-Za-z0-9.-]+)?$"));
    return pattern.match(version.trimmed()).hasMatch();
}

// Compares the four numbers left to right and ignores suffixes, so "2.0.0-rc" is not newer than
// "2.0.0". Example: "1.10.0" against "1.9.5" is newer, since 10 > 9.
bool UpdateService::isNewerVersion(const QString& version, const QString& current)
{
    const auto mine = versionParts(current);
    const auto theirs = versionParts(version);
    for (int i = 0; i < 4; ++i) {
        if (theirs[i] != mine[i])
            return theirs[i] > mine[i];
    }
    return false;
}

AppUpdateInfo UpdateService::checkForUpdates()
{
    // Checked first, so with system packages the network is never touched.
    if (m_config.systemPackages)
        throw UserError(updatesComeWithTheSystemText());
    // Also refuses after dispose, when the manager is gone, and for a manifest address that is not
    // accepted.
    if (!m_network || !isAcceptedServiceAddress(m_config.manifestUrl))
        throw UserError(notConnected);
    QNetworkRequest request(m_config.manifestUrl);
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("cache-control", "no-cache");
    const HttpOutcome outcome = runHttpExchange(*m_network, request, "GET", {}, m_config.manifestLimitMs);
    if (outcome.timedOut)
        throw UserError(tooSlow);
    // Status 0 is reported as no connection; any other status but 200 is shown with its number.
    if (outcome.status == 0)
        throw UserError(noConnection);
    if (outcome.status != 200)
        throw UserError(QStringLiteral("Сервер обновлений ответил %1").arg(outcome.status));
    const QJsonDocument document = QJsonDocument::fromJson(outcome.body);
    if (!document.isObject())
        throw UserError(badFormat);
    const QJsonObject manifest = document.object();
    const QString latest = manifest.value(QStringLiteral("latestVersion")).toString().trimmed();
    // A manifest without a well-formed latestVersion is rejected outright, even when nothing would
    // be offered.
    if (!isValidVersion(latest))
        throw UserError(badVersion);

    AppUpdateInfo info;
    info.currentVersion = m_config.currentVersion;
    info.latestVersion = latest;
    // The manifest's site address wins only when it is a string; otherwise the built-in one is
    // kept.
    info.websiteUrl = manifest.value(QStringLiteral("websiteUrl")).isString()
                          ? manifest.value(QStringLiteral("websiteUrl")).toString()
                          : m_config.websiteUrl;
    info.releaseNotes = manifest.value(QStringLiteral("releaseNotes")).toString();
    const QJsonValue windows =
        manifest.value(QStringLiteral("platforms")).toObject().value(QStringLiteral("windows"));
    // Only a "windows" object under a "platforms" object counts; without it info.windows stays
    // empty and nothing can be installed.
    if (manifest.value(QStringLiteral("platforms")).isObject() && windows.isObject())
        info.windows = UpdateArtifact::fromJson(windows.toObject());
    if (info.windows) {
        // The signature is checked over a message built from the version, the artifact's hash and
        // its size.
        info.signatureValid =
            verifyUpdateSignature(updateSignedMessage(latest, info.windows->sha256, info.windows->size),
                                  manifest.value(QStringLiteral("signature")).toString(), m_config.publicKey);
        // An installer offered without the maker's signature may come from anyone on the way.
        if (info.updateAvailable() && info.windows->canInstall() && !info.signatureValid)
            throw UserError(badSignature);
    }
    return info;
}

QString UpdateService::download(const AppUpdateInfo& info, const std::function<void(double)>& onProgress)
{
    // The signature sentence is thrown when everything but the signature holds, the not-published
    // one for any other reason.
    if (!info.canInstall() || !info.windows)
        throw UserError(info.updateAvailable() && info.windows && info.windows->canInstall() ? badSignature
                                                                                             : notPublished);
    if (!m_network)
        throw UserError(noConnection);
    const UpdateArtifact& artifact = *info.windows;
    // Each try gets its own folder, named by version and the current milliseconds, so a leftover
    // from an earlier try is not reused.
    const QString folder = QDir(m_platform->tempFolder())
                               .filePath(QStringLiteral("vildo-update-%1-%2")
                                             .arg(info.latestVersion)
                                             .arg(QDateTime::currentMSecsSinceEpoch()));
    if (!QDir().mkpath(folder))
        throw UserError(cannotSave);
    // A half-written or unchecked archive is of no use to anyone: every way out but success removes it.
    bool verified = false;
    // Declared before the file, so when the scope unwinds the file is closed first and the folder
    // can be deleted.
    const auto removeFolder = qScopeGuard([&] {
        if (!verified)
            QDir(folder).removeRecursively();
    });
    const QString archivePath = QDir(folder).filePath(QStringLiteral("update.zip"));
    QFile file(archivePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(cannotSave);

    QNetworkRequest request{QUrl(artifact.url)};
    request.setRawHeader("accept", "application/zip");
    QNetworkReply* reply = m_network->get(request);
    QEventLoop loop;
    QTimer waiting; // the response, then silence in the body
    waiting.setSingleShot(true);
    QTimer whole;
    whole.setSingleShot(true);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 received = 0;
    // A size from the manifest comes first; -1 means not known yet, and Content-Length may fill it
    // in on the first chunk.
    qint64 expected = artifact.size > 0 ? artifact.size : -1;
    // The most bytes accepted; settled once the headers are seen.
    qint64 ceiling = expected;
    QString failure;
    bool headersSeen = false;

    // Keeps only the first reason, then aborts; the abort makes the reply finish, which ends the
    // loop.
    const auto stop = [&](const QString& message) {
        if (failure.isEmpty())
            failure = message;
        reply->abort();
    };
    const auto takeChunk = [&] {
        if (!failure.isEmpty())
            return;
        // The status and length are read once, with the first data or, for an empty body, at the
        // end.
        if (!headersSeen) {
            headersSeen = true;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200)
                return stop(QStringLiteral("Не удалось скачать обновление (%1)").arg(status));
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (expected < 0 && length > 0)
                expected = length;
            // Example: no manifest size and Content-Length 5000000 give expected and ceiling
            // 5000000; with neither, the ceiling is unknownSizeCeiling and no progress is
            // reported.
            ceiling = expected > 0 ? expected : m_config.unknownSizeCeiling;
        }
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Counted before writing, so no chunk that crosses the ceiling reaches the disk.
        if (received > ceiling)
            return stop(tooLarge);
        if (file.write(chunk) != chunk.size())
            return stop(cannotSave);
        // The hash is fed exactly the bytes written, so it describes the file on disk.
        digest.addData(chunk);
        if (expected > 0 && onProgress)
            onProgress(std::clamp(static_cast<double>(received) / static_cast<double>(expected), 0.0, 1.0));
        // Each chunk restarts the timer, so a body silent for longer than bodyInactivityMs fails
        // even while the overall limit has time left.
        waiting.start(m_config.bodyInactivityMs);
    };
    // Lets cancelDownload and dispose reach this download's stop; it captures locals by reference,
    // so the guard below clears it before they go.
    m_cancelDownload = [&] { stop(cancelled); };
    const auto release = qScopeGuard([this] {
        m_cancelDownload = nullptr;
        m_closing.reset();
    });
    // The reply is the context object, so these connections end with it.
    QObject::connect(&waiting, &QTimer::timeout, reply, [&] { stop(tooSlow); });
    QObject::connect(&whole, &QTimer::timeout, reply, [&] { stop(tooSlow); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, takeChunk);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The first limit covers the wait for the response; from the first chunk on, the same timer
    // measures silence between chunks.
    waiting.start(m_config.responseLimitMs);
    whole.start(m_config.downloadLimitMs);
    // A reply that has already finished will not emit finished again, so the loop would never end.
    if (!reply->isFinished())
        loop.exec();
    waiting.stop();
    whole.stop();
    // The loop also ends when the program quits under it; the download stops there.
    if (!reply->isFinished())
        stop(cancelled);
    // With no failure yet the end gets its own checks: status 0 is no connection, and unread data
    // or a reply never read is taken now, so its status and size are still checked.
    if (failure.isEmpty()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0)
            failure = noConnection;
        else if (reply->bytesAvailable() > 0 || !headersSeen)
            takeChunk();
        // A reply that ends with a network error after a 200 counts as incomplete.
        if (failure.isEmpty() && status != 200)
            failure = QStringLiteral("Не удалось скачать обновление (%1)").arg(status);
        else if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
            failure = incomplete;
    }
    // The manager owns the reply; deleteLater frees it once control is back in an event loop.
    reply->deleteLater();
    file.close();
    if (!failure.isEmpty())
        throw UserError(failure);
    // With a declared size the body must match it exactly; without one, only the hash decides.
    if (artifact.size > 0 && received != artifact.size)
        throw UserError(incomplete);
    const QString actual = QString::fromLatin1(digest.result().toHex());
    // SHA-256 gives 32 bytes, 64 hex characters; any other length means no digest was computed.
    if (actual.size() != 64)
        throw UserError(noDigest);
    // A mismatch throws, and the guard removes the folder with the archive.
    if (actual != artifact.sha256)
        throw UserError(hashMismatch);
    // Only from here does the folder outlive this call, for installAndRestart to use.
    verified = true;
    if (onProgress)
        onProgress(1.0);
    return archivePath;
}

void UpdateService::cancelDownload()
{
    // Does nothing when no download is running.
    if (m_cancelDownload)
        m_cancelDownload();
}

void UpdateService::extractArchive(const QString& archivePath, const QString& destination)
{
    extractUpdateArchive(archivePath, destination);
}

// The script waits up to 120 seconds for the program to exit, copies each staged file into the
// install folder and backs up each file it replaces. On any error it puts the backups back and
// deletes the files it added; in every case it writes "ok" or "failed" and the version to the
// result file and starts the program again.
QString UpdateService::installScript()
{
    // Only the swap is left to the script: everything that can be checked was checked by the program.
    return QStringLiteral(R"ps(param(
  [int]$PidToWait,
  [string]$Staged,
  [string]$Destination,
  [string]$Executable,
  [string]$Backup,
  [string]$ResultFile,
  [string]$Version
)
$ErrorActionPreference = "Stop"
$outcome = "failed"
$replaced = New-Object System.Collections.Generic.List[string]
$added = New-Object System.Collections.Generic.List[string]
try {
  Wait-Process -Id $PidToWait -Timeout 120 -ErrorAction SilentlyContinue
  $Staged = (Resolve-Path -LiteralPath $Staged).Path.TrimEnd('\')
  foreach ($file in Get-ChildItem -LiteralPath $Staged -Recurse -File) {
    $relative = $file.FullName.Substring($Staged.Length).TrimStart('\')
    $target = Join-Path $Destination $relative
    New-Item -ItemType Directory -Force -Path (Split-Path -Parent $target) | Out-Null
    if (Test-Path -LiteralPath $target) {
      $saved = Join-Path $Backup $relative
      New-Item -ItemType Directory -Force -Path (Split-Path -Parent $saved) | Out-Null
      Copy-Item -LiteralPath $target -Destination $saved -Force
      $replaced.Add($relative)
    } else {
      $added.Add($relative)
    }
    Copy-Item -LiteralPath $file.FullName -Destination $target -Force
  }
  $outcome = "ok"
} catch {
  foreach ($relative in $replaced) {
    Copy-Item -LiteralPath (Join-Path $Backup $relative) -Destination (Join-Path $Destination $relative) -Force -ErrorAction SilentlyContinue
  }
  foreach ($relative in $added) {
    Remove-Item -LiteralPath (Join-Path $Destination $relative) -Force -ErrorAction SilentlyContinue
  }
} finally {
  Set-Content -LiteralPath $ResultFile -Value @($outcome, $Version) -Encoding UTF8
  Start-Process -FilePath $Executable
}
)ps");
}

QString UpdateService::powershellPath() const
{
    // Uses the copy under the system folder rather than one found through PATH; empty when that
    // folder is unknown.
    const QString system = m_platform->systemFolder();
    if (system.isEmpty())
        return {};
    return QDir::toNativeSeparators(
        QDir(system).filePath(QStringLiteral("WindowsPowerShell/v1.0/powershell.exe")));
}

QString UpdateService::resultFilePath() const
{
    // The script writes here and takeInstallResult reads here, so both go through this one path.
    return QDir(m_config.dataFolder).filePath(QStringLiteral("update-result.txt"));
}

void UpdateService::installAndRestart(const AppUpdateInfo& info,
                                      const std::function<void(double)>& onProgress)
{
    if (m_config.systemPackages)
        throw UserError(updatesComeWithTheSystemText());
    // With no check configured, installing is refused rather than left unchecked.
    if (!m_config.requireAdministrator)
        throw UserError(adminsOnly);
    // Expected to throw for a user who may not install; it runs before anything is downloaded.
    m_config.requireAdministrator();
    const QString archive = download(info, onProgress);
    const QDir folder = QFileInfo(archive).absoluteDir();
    // Until the script has it, the download folder is ours to clear: nothing of a failed try stays behind.
    bool handedOver = false;
    // The folder holds the archive, the unpacked files, the script and later the backup; it stays
    // only once the detached script owns it.
    const auto removeFolder = qScopeGuard([&] {
        if (!handedOver)
            QDir(folder).removeRecursively();
    });
    const QString staged = folder.filePath(QStringLiteral("extracted"));
    // extractUpdateArchive removes what it wrote if it fails, and this guard removes the rest of
    // the folder.
    extractArchive(archive, staged);
    const QFileInfo executable(m_platform->executablePath());
    // The unpacked top level must hold a file named like the running program. Example: running
    // "C:/Apps/vildo.exe" requires "extracted/vildo.exe".
    if (!QFileInfo(QDir(staged).filePath(executable.fileName())).isFile())
        throw UserError(noProgram);

    const QString scriptPath = folder.filePath(QStringLiteral("install-update.ps1"));
    QFile script(scriptPath);
    // Written, flushed and closed before PowerShell starts, so it reads the whole script.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        script.write(installScript().toUtf8()) < 0 || !script.flush())
        throw UserError(cannotSave);
    script.close();
    const QString powershell = powershellPath();
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    // Bypass lets this one script run whatever the machine's execution policy; every path goes in
    // native form.
    const QStringList arguments = {
        QStringLiteral("-NoProfile"),
        QStringLiteral("-ExecutionPolicy"),
        QStringLiteral("Bypass"),
        QStringLiteral("-File"),
        native(scriptPath),
        QStringLiteral("-PidToWait"),
        QString::number(m_platform->processId()),
        QStringLiteral("-Staged"),
        native(staged),
        QStringLiteral("-Destination"),
        native(executable.absolutePath()),
        QStringLiteral("-Executable"),
        native(executable.absoluteFilePath()),
        QStringLiteral("-Backup"),
        native(folder.filePath(QStringLiteral("backup"))),
        QStringLiteral("-ResultFile"),
        native(resultFilePath()),
        QStringLiteral("-Version"),
        info.latestVersion,
    };
    // A missing PowerShell and a failed start mean the same to the user.
    if (powershell.isEmpty() || !m_platform->startDetached(powershell, arguments))
        throw UserError(cannotStart);
    // From here the folder belongs to the script, which reads it after this process has ended.
    handedOver = true;
    // The program must exit, so the script's Wait-Process returns and the files can be replaced.
    m_platform->quit();
}

std::optional<UpdateInstallResult> UpdateService::takeInstallResult()
{
    QFile file(resultFilePath());
    // No file means no install has run since the last one was reported.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Deleted once read, so each result is reported a single time.
    file.remove();
    // Drops a leading byte order mark, which Windows PowerShell writes with -Encoding UTF8 and
    // which would stop the first line matching "ok".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Lines may end in CRLF or LF; a missing second line gives an empty version.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    UpdateInstallResult result;
    // Anything but "ok" on the first line, an empty file included, counts as failure.
    result.succeeded = lines.value(0).trimmed() == QLatin1String("ok");
    result.version = lines.value(1).trimmed();
    return result;
}

} // namespace vildo
