#pragma once

#include "core/app_clock.h"
#include "data/db/migration_runner.h"
#include "data/db/server_address.h"
#include "data/db/sqlite.h"
#include "data/db/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLockFile;

namespace vildo {

namespace database_schema {
class Reference;
}
class BackgroundBackup;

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
    // On a server: this computer's own folder for what stays on it (exports); empty means
    // defaultDataFolder(). Not locked: several programs on one computer may share it.
    QString localFolder;
    // Tests only: called between the steps of a restore with the step's name, so that a test can stop the
    // process or change a file there.
    std::function<void(const QString& step)> restoreStep;
};

// Owns the one connection of the program and everything about the database as a file:
// where it lives, the older location, the schema, first rows, transactions and backups.
class DatabaseService
{
public:
    static QString defaultDataFolder();
    // Creates the folder and locks it for as long as the service lives ("vildo.lock"; a second copy of the
    // program on the folder fails with "Вилдо уже запущено с этой папкой данных", the lock of a copy that
    // died is taken over). Then removes what a killed backup or restore left, takes over the older database
    // once, opens, migrates and seeds. Any failure closes the connection, frees the folder and propagates.
    static std::unique_ptr<DatabaseService> open(const QString& dataFolder, DatabaseOptions options = {});
    // A second connection to a database another service has open, for long work on a worker thread: no
    // lock, no migration, no seeding. WAL lets a reader read while the other connection writes; on a
    // read-only one anything that tries to write fails with the engine's message. A writer's transaction
    // makes the other connection's writes wait. (database_service_second.cpp)
    enum class SecondAccess
    {
        readOnly,
        readWrite,
    };
    static std::unique_ptr<DatabaseService> openSecond(const QString& databasePath, SecondAccess access,
                                                       std::shared_ptr<const AppClock> clock = {});
    // A second connection to these books wherever they are: the same file, or the same server database
    // (a read-only one there refuses every write in its session). No schema work, no seeding.
    std::unique_ptr<DatabaseService> openSecondConnection(SecondAccess access,
                                                          std::shared_ptr<const AppClock> clock) const;

    // The shop's books on a PostgreSQL server (database_service_server.cpp): connects at once, makes the
    // schema on an empty database, seeds as open() does. No lock file, no folder and no file backups (the
    // server's administrator keeps those); several tills work on it at once. A refused or unreachable
    // server fails with one Russian sentence, as does a database that another program's tables fill.
    static std::unique_ptr<DatabaseService> openServer(const db::ServerAddress& address,
                                                       DatabaseOptions options = {});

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

    bool isServer() const { return m_connection && m_connection->isServer(); }

    // Runs the action in BEGIN IMMEDIATE at the outermost level and in savepoint sp_N inside it.
    // A failure undoes exactly its own level and propagates; see db::TransactionStack for what
    // happens when the engine itself drops the transaction.
    // On a server the outermost level is SERIALIZABLE: when another till's transaction collided with this
    // one, the server undid this one whole and the action runs again, a few times at most; then the
    // person reads a sentence. The action must therefore read what it needs inside it, as every
    // repository operation does.
    template <typename Action> auto transaction(Action&& action) -> std::invoke_result_t<Action>
    {
        if (m_transactions.depth() > 0 || !isServer())
            return m_transactions.run(connection(), std::forward<Action>(action));
        for (int attempt = 1;; ++attempt) {
            try {
                return m_transactions.run(connection(), action);
            } catch (const db::SqliteError& error) {
                _retryAfterCollision(error, attempt);
            }
        }
    }

    // The automatic copies on their own thread and connection (database_service_background.h). A restore
    // stops a copy under way first.
    BackgroundBackup& background();
    // False on a second connection (openSecond), which makes none.
    bool makesAutomaticBackups() const { return m_background != nullptr; }

    QString backupSync(const QString& prefix = QStringLiteral("vildo"));
    QString createBackup() { return backupSync(); }

    QList<BackupFile> listBackups() const;
    std::optional<QDateTime> lastBackupAt() const;
    // Checks the copy, writes the safety copy, migrates the copy beside the live file and checks the result
    // (integrity, this program's data at the newest version, only this program's schema objects), then puts
    // it in place of the live file in one rename. Until that rename any failure leaves the live database as
    // it was; after it, a failure brings back the safety copy.
    RestoreReport restore(const QString& path);
    // Opens the copy read-only and runs the full integrity check, as a restore would before using it;
    // returns its schema version. Fails with the restore's sentences; the live database is not touched.
    // A copy holding a table, index, trigger or view that this program does not make at the copy's version
    // is refused ("Резервная копия изменена вне программы: в ней есть чужой триггер «…»").
    int verifyBackup(const QString& path) const;

private:
    DatabaseService(QString dataFolder, QString databasePath, DatabaseOptions options);

    // Rethrows an error that is no collision; waits a moment before another attempt, or gives the
    // person's sentence after the last one.
    static void _retryAfterCollision(const db::SqliteError& error, int attempt);
    void _initializeServer(db::Connection& db);
    void _refuseOnServer(const char* what) const;

    static void _importLegacyDatabaseIfNeeded(const QString& databasePath, const QString& homeFolder);
    void _initializeOrClose();
    void _initialize();
    // The same steps on any connection: the live one, or a restored copy before it goes live.
    void _initialize(db::Connection& db);
    void _seed(db::Connection& db);
    void _ensureUsableAdministratorPin(db::Connection& db);
    void _giveInitialPin(db::Connection& db, qint64 employeeId, bool makeAdministrator);
    int _inspectBackup(const QString& path, bool fullCheck = false) const;
    QString _stagedPath() const { return m_databasePath + QStringLiteral(".restore"); }
    void _stageRestore(const QString& path, const QString& staged, const RestoreReport& report);
    void _checkStaged(const QString& staged) const;
    void _swapIn(const QString& staged);
    void _restoreStep(const char* step);
    void _removeLeftovers();
    QString _backupBeforeMigration(db::Connection& db, int version);
    QString _writeBackup(db::Connection& db, const QString& prefix);

    QString m_dataFolder;
    QString m_databasePath;
    DatabaseOptions m_options;
    // Declared before the connection, so the folder is freed only after the connection is closed.
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<database_schema::Reference> m_schema;
    std::unique_ptr<db::Connection> m_connection;
    // Where the server books are, for a second connection to them; empty for a file.
    std::optional<db::ServerAddress> m_serverAddress;
    db::TransactionStack m_transactions;
    // Set while a restore swaps the file: the window may run one on a worker thread, and nothing else
    // may reach the connection meanwhile.
    std::atomic<bool> m_restoring = false;
    // Last, so its thread is stopped before anything else goes.
    std::unique_ptr<BackgroundBackup> m_background;
};

} // namespace vildo
