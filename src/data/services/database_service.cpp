#include "data/services/database_service.h"

#include "build_config.h"
#include "core/errors.h"
#include "core/period.h"
#include "core/pin_digest.h"
#include "data/db/read_indexes.h"
#include "data/db/schema_utils.h"
#include "data/services/database_service_background.h"
#include "data/services/database_service_files.h"
#include "data/services/database_service_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <sqlite3.h>

namespace vildo {

namespace {

const QString databaseFileName = QStringLiteral("vildo.db");
const QString lockFileName = QStringLiteral("vildo.lock");

struct SeedSetting
{
    const char* key;
    const char* value;
};

// Written at every start without replacing: a value the shop changed is never overwritten.
constexpr SeedSetting seedSettings[] = {
    {"shop_name", "Магазин"},
    {"legal_name", ""},
    {"inn", ""},
    {"address", ""},
    {"phone", ""},
    {"receipt_footer", "Спасибо за покупку!"},
    {"report_email_enabled", "0"},
    {"report_email_recipients", ""},
    {"report_email_frequency", "daily"},
    {"report_email_time", "09:00"},
    {"report_email_times", "09:00"},
    {"report_email_sections", "all"},
    {"printer_url", ""},
    {"printer_name", ""},
    {"receipt_direct_print", "0"},
    {"receipt_width_mm", "80"},
    {"label_width_mm", "45"},
    {"label_height_mm", "60"},
    {"label_columns", "1"},
    {"label_rows", "1"},
    {"label_gap_x_mm", "2"},
    {"label_gap_y_mm", "2"},
    {"label_margin_mm", "2"},
    {"label_show_name", "1"},
    {"label_show_price", "1"},
    {"label_show_sku", "1"},
    {"label_show_code", "1"},
};

int userVersion(db::Connection& db)
{
    return int(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

// The path is bound, never quoted into the statement.
// Page by page through the engine's online backup: one consistent read like VACUUM INTO, but without
// rebuilding every table and index, so a large shop copies in about the time the file takes. The copy is
// switched to a rollback journal, so it stands alone as one file.
void copyInto(db::Connection& db, const QString& path)
{
    db::Connection copy(path);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", db.handle(), "main");
    if (!backup)
        copy.raise(sqlite3_errcode(copy.handle()));
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        copy.raise(rc);
    copy.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void convertPlainPins(db::Connection& db)
{
    const auto rows = db.select(QStringLiteral("SELECT id, pin FROM employees"));
    for (const auto& row : rows) {
        const QString pin = row.value(QStringLiteral("pin")).toString();
        if (pin_digest::isPlain(pin)) {
            db.run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                   {pin_digest::digest(pin), row.value(QStringLiteral("id"))});
        }
    }
}

// The engine's English text tells a shop owner nothing: say what is wrong and what to do, and keep
// the engine's words for the details.
void refuseAtStart(const db::SqliteError& error, const QString& dataFolder)
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    QString message;
    switch (error.code() & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        message =
            QStringLiteral("Файл базы данных vildo.db в папке %1 повреждён — замените его копией из папки "
                           "backups рядом с ним.")
                .arg(folder);
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        message =
            QStringLiteral("Программе не разрешено записывать в папку данных %1 — проверьте права доступа "
                           "к ней и к файлам в ней.")
                .arg(folder);
        break;
    case SQLITE_FULL:
    case SQLITE_IOERR:
        message =
            QStringLiteral("Не удалось записать в папку данных %1 — проверьте, что на диске есть свободное "
                           "место.")
                .arg(folder);
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        message =
            QStringLiteral("База данных занята другой программой — закройте её и запустите Вилдо снова.");
        break;
    default:
        return;
    }
    throw DatabaseRefused(message, error.message());
}

// One program per data folder: a second copy would go on selling into a file that a restore in the first one
// replaces. The lock lives as long as the service; the system frees it however the process dies.
std::unique_ptr<QLockFile> lockDataFolder(const QString& dataFolder)
{
    auto lock = std::make_unique<QLockFile>(QDir(dataFolder).filePath(lockFileName));
    // A lock is taken over only when its process is gone, never for its age: the program runs for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    const QString folder = QDir::toNativeSeparators(dataFolder);
    switch (lock->error()) {
    case QLockFile::LockFailedError: {
        // A lock file cut short before its owner was written in names nobody; the system's own lock on the
        // file still keeps it from being removed while a live copy holds it.
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock->getLockInfo(&pid, &host, &application) && lock->removeStaleLockFile() && lock->tryLock(0))
            return lock;
        throw UserError(QStringLiteral("Вилдо уже запущено с этой папкой данных"));
    }
    case QLockFile::PermissionError:
        throw DatabaseRefused(
            QStringLiteral("Программе не разрешено записывать в папку данных %1 — проверьте права доступа "
                           "к ней и к файлам в ней.")
                .arg(folder),
            QStringLiteral("%1: permission denied").arg(lockFileName));
    default:
        throw DatabaseRefused(
            QStringLiteral("Не удалось записать в папку данных %1 — проверьте, что на диске есть свободное "
                           "место.")
                .arg(folder),
            QStringLiteral("%1: cannot be written").arg(lockFileName));
    }
}

} // namespace

QString BackupFile::name() const
{
    return QFileInfo(path).fileName();
}

QString DatabaseService::defaultDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Вилдо"));
}

DatabaseService::DatabaseService(QString dataFolder, QString databasePath, DatabaseOptions options)
    : m_dataFolder(std::move(dataFolder)), m_databasePath(std::move(databasePath)),
      m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = std::make_shared<AppClock>();
    if (m_options.initialAdminPin.isEmpty())
        m_options.initialAdminPin = QString::fromUtf8(build::initialAdminPin);
    if (m_options.migrations.empty())
        m_options.migrations = db::allMigrations();
    m_schema = std::make_unique<database_schema::Reference>(m_options.migrations);
}

DatabaseService::~DatabaseService() = default;

std::unique_ptr<DatabaseService> DatabaseService::open(const QString& dataFolder, DatabaseOptions options)
{
    if (!QDir().mkpath(dataFolder))
        throw UserError(
            QStringLiteral("Не удалось создать папку данных %1").arg(QDir::toNativeSeparators(dataFolder)));
    // Before anything in the folder is touched.
    std::unique_ptr<QLockFile> lock = lockDataFolder(dataFolder);
    const QString databasePath = QDir(dataFolder).filePath(databaseFileName);
    const QString homeFolder = options.homeFolder;
    std::unique_ptr<DatabaseService> service(
        new DatabaseService(dataFolder, databasePath, std::move(options)));
    service->m_lock = std::move(lock);
    service->_removeLeftovers();
    _importLegacyDatabaseIfNeeded(databasePath, homeFolder);

    try {
        service->m_connection = std::make_unique<db::Connection>(databasePath);
        service->_initializeOrClose();
    } catch (const db::SqliteError& error) {
        refuseAtStart(error, dataFolder);
        throw;
    }
    service->m_background = std::make_unique<BackgroundBackup>(databasePath, service->backupDirectory(),
                                                               service->m_options.clock);
    return service;
}

void DatabaseService::_importLegacyDatabaseIfNeeded(const QString& databasePath, const QString& homeFolder)
{
    if (QFileInfo::exists(databasePath))
        return;
    QString home = homeFolder;
    if (home.isEmpty())
        home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = qEnvironmentVariable("USERPROFILE");
    if (home.isEmpty())
        return;
    const QString legacy = QDir(home).filePath(QStringLiteral("vildo-data/vildo.db"));
    if (!QFileInfo::exists(legacy))
        return;
    // Copied, never moved: the older program may still be in use.
    if (!QFile::copy(legacy, databasePath))
        throw UserError(
            QStringLiteral("Не удалось скопировать базу из %1").arg(QDir::toNativeSeparators(legacy)));
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(legacy + suffix) && !QFile::copy(legacy + suffix, databasePath + suffix)) {
            database_files::removeWithSideFiles(databasePath);
            throw UserError(
                QStringLiteral("Не удалось скопировать базу из %1").arg(QDir::toNativeSeparators(legacy)));
        }
    }
}

void DatabaseService::_removeLeftovers()
{
    // A restore's staged copy is never the only copy of anything: until its rename the live file is whole.
    database_files::removeWithSideFiles(_stagedPath());
    const QDir backups(QDir(m_dataFolder).filePath(QStringLiteral("backups")));
    const QStringList partial =
        backups.entryList({QStringLiteral("*.part"), QStringLiteral("*.part-journal"),
                           QStringLiteral("*.part-wal"), QStringLiteral("*.part-shm")},
                          QDir::Files | QDir::Hidden);
    for (const QString& name : partial)
        QFile::remove(backups.filePath(name));
}

void DatabaseService::_initializeOrClose()
{
    try {
        _initialize();
    } catch (...) {
        m_connection.reset();
        throw;
    }
}

void DatabaseService::_initialize()
{
    _initialize(*m_connection);
}

void DatabaseService::_initialize(db::Connection& db)
{
    // A file from a newer program is refused before anything, even the journal mode, is changed.
    db::MigrationRunner runner(
        db, [this, &db](int version) { _backupBeforeMigration(db, version); }, m_options.migrations,
        [this] { return Period::formatForSql(m_options.clock->now()); });
    const int found = runner.schemaVersion();
    if (found > runner.supportedVersion())
        throw db::SchemaTooNewException(found, runner.supportedVersion());
    if (db::databaseContents(db) == db::DatabaseContents::foreign) {
        throw DatabaseRefused(
            QStringLiteral("Файл vildo.db в папке данных создан другой программой — перенесите его "
                           "в другое место, и Вилдо начнёт новую базу."),
            QDir::toNativeSeparators(db.path()));
    }

    db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // A year's sales and their lines stay in memory between the reports that read them; the cache only
    // grows as pages are read.
    db.execute(QStringLiteral("PRAGMA cache_size = -262144"));
    runner.run();
    db::ensureReadIndexes(db);
    _seed(db);
}

QString DatabaseService::_backupBeforeMigration(db::Connection& db, int version)
{
    const QString path = _writeBackup(db, QStringLiteral("before-v%1").arg(version));
    // The old file may hold PINs in the clear; the copy must not keep them.
    db::Connection copy(path);
    if (db::tableExists(copy, QStringLiteral("employees")))
        convertPlainPins(copy);
    return path;
}

void DatabaseService::_seed(db::Connection& db)
{
    auto insert = db.prepare(
        QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO NOTHING"));
    for (const auto& setting : seedSettings) {
        insert.bind(1, QString::fromUtf8(setting.key)).bind(2, QString::fromUtf8(setting.value)).run();
        insert.reset();
    }

    if (db.scalar(QStringLiteral("SELECT COUNT(*) AS count FROM employees")).toLongLong() == 0) {
        db.run(QStringLiteral("INSERT INTO employees (name, role, pin) VALUES (?, 'admin', ?)"),
               {QStringLiteral("Администратор"), pin_digest::digest(m_options.initialAdminPin)});
    }
    convertPlainPins(db);
    _ensureUsableAdministratorPin(db);
}

void DatabaseService::_ensureUsableAdministratorPin(db::Connection& db)
{
    const auto admins = db.select(
        QStringLiteral("SELECT id, pin FROM employees WHERE role = 'admin' AND archived = 0 ORDER BY id"));
    for (const auto& admin : admins) {
        if (pin_digest::isUsable(admin.value(QStringLiteral("pin")).toString()))
            return;
    }
    if (!admins.isEmpty()) {
        _giveInitialPin(db, admins.first().value(QStringLiteral("id")).toLongLong(), false);
        return;
    }
    const QVariant first =
        db.scalar(QStringLiteral("SELECT id FROM employees WHERE archived = 0 ORDER BY id LIMIT 1"));
    if (first.isValid())
        _giveInitialPin(db, first.toLongLong(), true);
}

void DatabaseService::_giveInitialPin(db::Connection& db, qint64 employeeId, bool makeAdministrator)
{
    // Nobody else may keep the initial PIN, or he would log in as the administrator.
    const auto others = db.select(
        QStringLiteral("SELECT id, pin FROM employees WHERE archived = 0 AND id <> ?"), {employeeId});
    for (const auto& other : others) {
        if (pin_digest::verify(m_options.initialAdminPin, other.value(QStringLiteral("pin")).toString())) {
            db.run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                   {pin_digest::unusable(), other.value(QStringLiteral("id"))});
        }
    }
    const QString pin = pin_digest::digest(m_options.initialAdminPin);
    if (makeAdministrator)
        db.run(QStringLiteral("UPDATE employees SET role = 'admin', pin = ? WHERE id = ?"),
               {pin, employeeId});
    else
        db.run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"), {pin, employeeId});
}

db::Connection& DatabaseService::connection()
{
    if (m_restoring)
        throw UserError(QStringLiteral("Идёт восстановление резервной копии — подождите"));
    if (!m_connection)
        throw UserError(QStringLiteral("База данных закрыта, перезапустите программу"));
    return *m_connection;
}

int DatabaseService::schemaVersion()
{
    if (isServer())
        return db::MigrationRunner(connection(), {}, m_options.migrations).schemaVersion();
    return userVersion(connection());
}

QString DatabaseService::backupDirectory() const
{
    _refuseOnServer("копирует");
    const QString path = QDir(m_dataFolder).filePath(QStringLiteral("backups"));
    QDir().mkpath(path);
    return path;
}

BackgroundBackup& DatabaseService::background()
{
    if (!m_background)
        throw std::logic_error("this connection makes no automatic backups");
    return *m_background;
}

QString DatabaseService::backupSync(const QString& prefix)
{
    _refuseOnServer("копирует");
    return _writeBackup(connection(), prefix);
}

QString DatabaseService::_writeBackup(db::Connection& db, const QString& prefix)
{
    const QString stamp = m_options.clock->now().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    const QDir folder(backupDirectory());
    // A second copy within the same second gets a counter rather than failing on a taken name.
    QString path = folder.filePath(QStringLiteral("%1-%2.db").arg(prefix, stamp));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2-%3.db").arg(prefix, stamp).arg(n));
    // Written under a name the list ignores and renamed only when complete, so a copy cut short by a
    // crash or a full disk is never offered for a restore. What a copy killed under the same name left,
    // its journal above all, goes first.
    const QString partial = path + QStringLiteral(".part");
    database_files::removeWithSideFiles(partial);
    try {
        copyInto(db, partial);
        database_files::replaceFile(partial, path);
    } catch (...) {
        database_files::removeWithSideFiles(partial);
        throw;
    }
    return path;
}

} // namespace vildo
