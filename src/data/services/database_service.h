#pragma once

#include "core/app_clock.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite.h"
#include "data/db/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace vildo {

// One file in the backup folder.
struct BackupFile
{
    QString path;
    QDateTime modified;
    qint64 size = 0;
    QString name() const;
};

struct RestoreReport
{
    QString safetyCopyPath;
    int sourceVersion = 0;
    int finalVersion = 0;
};

// What open() needs from the outside world; tests fill it in, the program takes the defaults.
struct DatabaseOptions
{
    // Home folder that may hold the older data folder "vildo-data"; empty means HOME, else USERPROFILE.
    QString homeFolder;
    QString initialAdminPin;
    std::shared_ptr<const AppClock> clock;
    // The schema steps to apply; empty means every migration of the program.
    db::MigrationList migrations;
};

// Owns the one connection of the program and everything about the database as a file:
// where it lives, the older location, the schema, first rows, transactions and backups.
class DatabaseService
{
public:
    static QString defaultDataFolder();
    // Creates the folder, takes over the older database once, opens, migrates and seeds.
    // Any failure closes the connection and propagates.
    static std::unique_ptr<DatabaseService> open(const QString& dataFolder, DatabaseOptions options = {});

    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // The live connection; a restore replaces it, so callers ask for it at every use.
    db::Connection& connection();
    QString dataFolder() const { return m_dataFolder; }
    QString databasePath() const { return m_databasePath; }
    int schemaVersion();
    int transactionDepth() const { return m_transactions.depth(); }
    QString backupDirectory() const;

    // Runs the action in BEGIN IMMEDIATE at the outermost level and in savepoint sp_N inside it.
    // A failure undoes exactly its own level and propagates; see db::TransactionStack for what
    // happens when the engine itself drops the transaction.
    template <typename Action> auto transaction(Action&& action) -> std::invoke_result_t<Action>
    {
        return m_transactions.run(connection(), std::forward<Action>(action));
    }

    QString backupSync(const QString& prefix = QStringLiteral("vildo"));
    QString createBackup() { return backupSync(); }

    QList<BackupFile> listBackups() const;
    std::optional<QDateTime> lastBackupAt() const;
    RestoreReport restore(const QString& path);
    // Opens the copy read-only and runs the full integrity check, as a restore would before using it;
    // returns its schema version. Fails with the restore's sentences; the live database is not touched.
    int verifyBackup(const QString& path) const;

private:
    DatabaseService(QString dataFolder, QString databasePath, DatabaseOptions options);

    static void _importLegacyDatabaseIfNeeded(const QString& databasePath, const QString& homeFolder);
    void _initializeOrClose();
    void _initialize();
    // The same steps on any connection: the live one, or a restored copy before it goes live.
    void _initialize(db::Connection& db);
    void _seed(db::Connection& db);
    void _ensureUsableAdministratorPin(db::Connection& db);
    void _giveInitialPin(db::Connection& db, qint64 employeeId, bool makeAdministrator);
    int _inspectBackup(const QString& path, bool fullCheck = false) const;
    QString _backupBeforeMigration(db::Connection& db, int version);
    QString _writeBackup(db::Connection& db, const QString& prefix);

    QString m_dataFolder;
    QString m_databasePath;
    DatabaseOptions m_options;
    std::unique_ptr<db::Connection> m_connection;
    db::TransactionStack m_transactions;
    // Set while a restore swaps the file: the window may run one on a worker thread, and nothing else
    // may reach the connection meanwhile.
    std::atomic<bool> m_restoring = false;
};

} // namespace vildo
