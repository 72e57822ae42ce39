#include "data/services/database_service.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/schema_utils.h"
#include "data/services/database_service_background.h"
#include "data/services/database_service_files.h"
#include "data/services/database_service_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace vildo {

using database_files::copyOver;
using database_files::removeSideFiles;
using database_files::removeWithSideFiles;
using database_files::replaceFile;
using database_files::syncFile;
using database_files::syncFolder;

namespace {

[[noreturn]] void fail(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

} // namespace

QList<BackupFile> DatabaseService::listBackups() const
{
    QList<BackupFile> files;
    // A server's copies are its administrator's; the till lists none.
    if (isServer())
        return files;
    const QFileInfoList entries = QDir(backupDirectory()).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (entry.filePath().endsWith(QLatin1String(".db")))
            files.append({entry.absoluteFilePath(), entry.lastModified(), entry.size()});
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const BackupFile& a, const BackupFile& b) { return a.modified > b.modified; });
    return files;
}

std::optional<QDateTime> DatabaseService::lastBackupAt() const
{
    const auto files = listBackups();
    if (files.isEmpty())
        return std::nullopt;
    return files.first().modified;
}

int DatabaseService::verifyBackup(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Файл резервной копии не найден"));
    return _inspectBackup(path, true);
}

int DatabaseService::_inspectBackup(const QString& path, bool fullCheck) const
{
    try {
        db::Connection file(path, db::Connection::Mode::ReadOnly);
        const int version = int(file.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
        const int target = db::targetSchemaVersion();
        if (version > target)
            throw db::SchemaTooNewException(version, target);
        const QString check = file.scalar(fullCheck ? QStringLiteral("PRAGMA integrity_check")
                                                    : QStringLiteral("PRAGMA quick_check"))
                                  .toString();
        if (check.toLower() != QLatin1String("ok"))
            throw UserError(QStringLiteral("Резервная копия повреждена: %1").arg(check));
        // An empty file or another program's database passes both checks; restoring it would put an
        // empty shop in place of the real one.
        switch (db::databaseContents(file)) {
        case db::DatabaseContents::empty:
            throw UserError(QStringLiteral("Это не файл резервной копии: в нём нет ни одной таблицы"));
        case db::DatabaseContents::foreign:
            throw UserError(QStringLiteral("Это не файл резервной копии: в нём нет данных этой программы"));
        case db::DatabaseContents::program:
            break;
        }
        // A trigger or view in the copy would run inside the live shop once restored.
        const QString foreign = m_schema->foreignObject(file, version);
        if (!foreign.isEmpty())
            throw UserError(
                QStringLiteral("Резервная копия изменена вне программы: в ней есть %1").arg(foreign));
        return version;
    } catch (const db::SqliteError& error) {
        throw UserError(QStringLiteral("Это не файл резервной копии: %1").arg(error.message()));
    }
}

void DatabaseService::_restoreStep(const char* step)
{
    if (m_options.restoreStep)
        m_options.restoreStep(QString::fromLatin1(step));
}

RestoreReport DatabaseService::restore(const QString& path)
{
    _refuseOnServer("восстанавливает");
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Файл резервной копии не найден"));
    RestoreReport report;
    report.sourceVersion = _inspectBackup(path);
    // An automatic copy must not hold the file while it is replaced.
    if (m_background)
        m_background->cancelAndWait();
    db::Connection& live = connection();
    // From here on the connection is the restore's alone.
    m_restoring = true;
    struct RestoringFlag
    {
        std::atomic<bool>& flag;
        ~RestoringFlag() { flag = false; }
    } restoring{m_restoring};
    report.safetyCopyPath = _writeBackup(live, QStringLiteral("before-restore"));
    _restoreStep("safety copy");

    // The copy is migrated, seeded and checked beside the live file first: if any of that fails, the live
    // database has not been touched and stays open.
    const QString staged = _stagedPath();
    try {
        _stageRestore(path, staged, report);
        _restoreStep("staged");
        _checkStaged(staged);
        _restoreStep("checked");
    } catch (const std::exception& error) {
        removeWithSideFiles(staged);
        throw UserError(
            QStringLiteral("Не удалось восстановить копию: %1").arg(QString::fromUtf8(error.what())));
    }

    m_connection.reset();
    _restoreStep("closed");
    try {
        _swapIn(staged);
        m_connection = std::make_unique<db::Connection>(m_databasePath);
        _initialize(*m_connection);
    } catch (const std::exception& error) {
        // Whatever went wrong, the shop gets back the data it had a moment ago, put in place the same way.
        const QString message = QString::fromUtf8(error.what());
        m_connection.reset();
        removeWithSideFiles(staged);
        copyOver(report.safetyCopyPath, staged);
        _swapIn(staged);
        m_connection = std::make_unique<db::Connection>(m_databasePath);
        _initializeOrClose();
        throw UserError(QStringLiteral("Не удалось восстановить копию: %1").arg(message));
    }
    report.finalVersion = int(m_connection->scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
    _restoreStep("reopened");
    return report;
}

void DatabaseService::_stageRestore(const QString& path, const QString& staged, const RestoreReport& report)
{
    // A restore killed earlier may have left the staged copy with a journal that the engine would play into
    // the new one.
    if (!removeWithSideFiles(staged))
        fail(QStringLiteral("не удалось убрать файлы прерванного восстановления рядом с базой"));
    copyOver(path, staged);
    _restoreStep("copied");
    db::Connection copy(staged);
    _initialize(copy);
    _restoreStep("migrated");
    copy.execute(database_schema::restoreLogStatement());
    copy.run(
        QStringLiteral(
            "INSERT INTO restore_log (at, source, source_version, safety_copy) VALUES (?, ?, ?, ?)"),
        {Period::formatForSql(m_options.clock->now()), path, report.sourceVersion, report.safetyCopyPath});
    // Folds the write-ahead log into the file, so the one file holds everything.
    copy.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    copy.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void DatabaseService::_checkStaged(const QString& staged) const
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(staged + QLatin1String(suffix)))
            fail(QStringLiteral("рядом с обновлённой копией остался файл %1").arg(QLatin1String(suffix)));
    }
    db::Connection file(staged, db::Connection::Mode::ReadOnly);
    const QString check = file.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check.toLower() != QLatin1String("ok"))
        fail(QStringLiteral("после обновления копия не прошла проверку целостности (%1)").arg(check));
    if (db::databaseContents(file) != db::DatabaseContents::program)
        fail(QStringLiteral("после обновления в копии нет данных этой программы"));
    int expected = 0;
    for (const auto& migration : m_options.migrations)
        expected = std::max(expected, migration->version());
    const int version = int(file.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
    if (version != expected)
        fail(QStringLiteral("после обновления копия осталась в версии %1 вместо %2")
                 .arg(version)
                 .arg(expected));
    const QString foreign = m_schema->foreignObject(file, version);
    if (!foreign.isEmpty())
        fail(QStringLiteral("после обновления в копии есть %1").arg(foreign));
}

void DatabaseService::_swapIn(const QString& staged)
{
    // The live file's own log and journal would be played into the file that takes its name. The connection
    // is closed, so they hold nothing the safety copy lacks.
    if (!removeSideFiles(m_databasePath))
        fail(QStringLiteral("не удалось убрать журнал базы данных рядом с файлом %1")
                 .arg(QDir::toNativeSeparators(m_databasePath)));
    _restoreStep("side files removed");
    syncFile(staged);
    replaceFile(staged, m_databasePath);
    // The rename itself must reach the disk, or a power cut could bring back the old file under the name.
    syncFolder(m_dataFolder);
    _restoreStep("swapped");
}

} // namespace vildo
