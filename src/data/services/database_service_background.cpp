/*
 * Makes automatic copies of the database on a worker thread and sends each finished one to an
 * optional second folder. startDaily and startAfterShift queue a name prefix, and _start starts
 * _work if no worker is running. _work drains the queue through makeCopy, which copies page by
 * page into a ".part" file, checks it, renames it, then thins the folder and calls
 * _sendToSecondPlace. m_mutex guards the queue, the busy flag, the callback and the second-folder
 * state, and the atomic m_cancel lets cancelAndWait stop a copy between steps. status() reports
 * the newest copy, the last failure and the live state of the second folder.
 */
#include "data/services/database_service_background.h"

#include "core/backup_retention.h"
#include "core/errors.h"
#include "core/formatters.h"
#include "data/db/sqlite.h"
#include "data/services/database_service_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>

#include <sqlite3.h>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace vildo {

namespace {

const QString goodThereFile = QStringLiteral("second-place.txt");
const QString stampFormat = QStringLiteral("yyyy-MM-dd-HH-mm-ss");

// A copy stopped by the program itself: at its end, or before a restore.
struct Stopped : std::runtime_error
{
    // Thrown from _copyInSteps when m_cancel is seen; makeCopy catches it like any other failure,
    // removes the ".part" and rethrows it as a UserError.
    Stopped() : std::runtime_error("копирование остановлено") {}
};

// A second copy within the same second gets a counter rather than failing on a taken name.
QString freePath(const QString& folder, const QString& prefix, const QDateTime& at)
{
    // With prefix P the first choice is "P-<stamp>.db"; if it or its ".part" exists,
    // "P-<stamp>-2.db" is tried, then "-3", and so on.
    const QDir dir(folder);
    const QString stamp = at.toString(stampFormat);
    QString path = dir.filePath(QStringLiteral("%1-%2.db").arg(prefix, stamp));
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n)
        path = dir.filePath(QStringLiteral("%1-%2-%3.db").arg(prefix, stamp).arg(n));
    return path;
}

QStringList copyNames(const QString& folder)
{
    // Only names ending in ".db", sorted by name, so unfinished "….db.part" files are never
    // matched.
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

// Gives an empty sentence for notSet and ok, so an empty problem means nothing to report.
QString problemOf(const SecondPlaceState& state)
{
    const QString folder = QDir::toNativeSeparators(state.folder);
    const QString last = state.lastGoodAt
                             ? QStringLiteral("последняя копия там — %1").arg(dateTimeText(*state.lastGoodAt))
                             : QStringLiteral("копий там ещё не было");
    switch (state.status) {
    case SecondPlaceState::Status::missing:
        return QStringLiteral("Папка для второй копии «%1» недоступна — подключите диск или выберите другую "
                              "папку; %2.")
            .arg(folder, last);
    case SecondPlaceState::Status::full:
        return QStringLiteral("На диске с папкой для второй копии «%1» нет места; %2.").arg(folder, last);
    case SecondPlaceState::Status::notWritable:
        return QStringLiteral("В папку для второй копии «%1» нельзя записать — проверьте права доступа; %2.")
            .arg(folder, last);
    case SecondPlaceState::Status::notSet:
    case SecondPlaceState::Status::ok:
        break;
    }
    return {};
}

// Matched by errno value, so the std::errc codes made below map as well: no_space_on_device gives
// full, and io_error falls through to notWritable.
SecondPlaceState::Status statusOf(const std::error_code& error)
{
    switch (error.value()) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return SecondPlaceState::Status::full;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SecondPlaceState::Status::missing;
    default:
        return SecondPlaceState::Status::notWritable;
    }
}

} // namespace

BackgroundBackup::BackgroundBackup(QString databasePath, QString backupFolder,
                                   std::shared_ptr<const AppClock> clock, BackgroundBackupOptions options)
    : m_databasePath(std::move(databasePath)), m_folder(std::move(backupFolder)), m_clock(std::move(clock)),
      m_options(std::move(options))
{
}

BackgroundBackup::~BackgroundBackup()
{
    // A copy in progress stops at its next step and its ".part" is removed before the object goes.
    cancelAndWait();
}

void BackgroundBackup::setSecondFolder(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    std::lock_guard lock(m_mutex);
    // m_lastSend describes one folder only, so a change of folder drops it rather than showing the
    // old folder's outcome.
    if (m_secondFolder != trimmed)
        m_lastSend.reset();
    m_secondFolder = trimmed;
}

QString BackgroundBackup::secondFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_secondFolder;
}

void BackgroundBackup::setFinished(std::function<void()> finished)
{
    std::lock_guard lock(m_mutex);
    m_finished = std::move(finished);
}

bool BackgroundBackup::_hasAutomatic(const std::function<bool(const QString&)>& matches) const
{
    // Matches file names in the main backup folder only; a copy still being written has just a
    // ".part" there and is not counted.
    for (const QString& name : copyNames(m_folder)) {
        if (matches(name))
            return true;
    }
    return false;
}

bool BackgroundBackup::startDaily()
{
    // Today comes from the injected clock, and the date parsed from the file name is compared with
    // it, not the file's modification time.
    const QDate today = m_clock->now().date();
    const QString prefix = backup_retention::automaticPrefix();
    const bool made = _hasAutomatic([&](const QString& name) {
        const auto copy = backup_retention::parse(name);
        return copy && copy->kind == backup_retention::Kind::automatic && copy->at.date() == today;
    });
    if (made)
        return false;
    {
        std::lock_guard lock(m_mutex);
        // A daily copy already waiting in the queue is not queued twice; one being made has left
        // the queue, so the file check alone covers it once renamed.
        if (m_queue.contains(prefix))
            return false;
    }
    _start(prefix);
    return true;
}

bool BackgroundBackup::startAfterShift(qint64 shiftId)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_shiftsDone.contains(shiftId))
            return false;
        // Recorded before the file check, so a repeated call for the same shift returns false for
        // as long as this object lives, even when the first call found an existing copy.
        m_shiftsDone.insert(shiftId);
    }
    const bool made = _hasAutomatic([&](const QString& name) {
        const auto copy = backup_retention::parse(name);
        return copy && copy->shiftId == shiftId;
    });
    if (made)
        return false;
    _start(backup_retention::automaticPrefix(shiftId));
    return true;
}

void BackgroundBackup::_start(const QString& prefix)
{
    std::lock_guard lock(m_mutex);
    // A prefix already queued is dropped; otherwise the running worker picks it up without a new
    // thread.
    if (m_queue.contains(prefix))
        return;
    m_queue << prefix;
    if (m_busy)
        return;
    m_busy = true;
    // The thread before has set m_busy to false as the last thing it did.
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this] { _work(); });
}

void BackgroundBackup::_work()
{
    // The till's thread comes first whenever both want the processor.
#if defined(Q_OS_LINUX)
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#elif defined(Q_OS_WIN)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
    for (;;) {
        QString prefix;
        {
            std::lock_guard lock(m_mutex);
            // A cancel leaves with the queue cleared, and m_busy is set false under the lock, so
            // wait() and _start see the same state.
            if (m_queue.isEmpty() || m_cancel) {
                m_queue.clear();
                m_busy = false;
                m_idle.notify_all();
                return;
            }
            prefix = m_queue.takeFirst();
        }
        QString failure;
        try {
            // Each failure, including a cancel, becomes the text stored in m_lastFailure; success
            // stores an empty string.
            makeCopy(prefix);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        std::function<void()> finished;
        {
            std::lock_guard lock(m_mutex);
            m_lastFailure = failure;
            // The callback is copied under the lock and called after it is released, so it may
            // call status() or setFinished without deadlocking.
            finished = m_finished;
        }
        if (finished)
            finished();
    }
}

void BackgroundBackup::wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy; });
}

void BackgroundBackup::cancelAndWait()
{
    // Set before taking the lock, so a step running in _copyInSteps sees it and stops the copy
    // while the worker still holds no lock.
    m_cancel = true;
    {
        std::unique_lock lock(m_mutex);
        m_queue.clear();
        m_idle.wait(lock, [this] { return !m_busy; });
    }
    if (m_thread.joinable())
        m_thread.join();
    // Cleared only after the thread is joined, so copies started later are not stopped at once.
    m_cancel = false;
}

QString BackgroundBackup::makeCopy(const QString& prefix)
{
    QDir().mkpath(m_folder);
    // The moment in the name comes from the injected clock, the one startDaily compares against.
    const QString path = freePath(m_folder, prefix, m_clock->now());
    // Listed only once renamed: a copy cut short by a crash, a full disk or the program's end is never
    // offered for a restore, and the next start removes its ".part".
    const QString partial = path + QStringLiteral(".part");
    try {
        // Clears a ".part" and its side files left by an earlier attempt, so the engine plays no
        // old journal into the new copy.
        database_files::removeWithSideFiles(partial);
        _copyInSteps(partial);
        {
            // Scoped so the checking connection is closed before the file is synced and renamed.
            db::Connection copy(partial, db::Connection::Mode::ReadOnly);
            const QString check = copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            if (check.toLower() != QLatin1String("ok"))
                throw std::runtime_error(
                    QStringLiteral("копия не прошла проверку целостности (%1)").arg(check).toStdString());
        }
        database_files::syncFile(partial);
        database_files::replaceFile(partial, path);
        // Syncing the folder makes the rename itself reach the disk, not only the file's contents.
        database_files::syncFolder(m_folder);
    } catch (const std::exception& error) {
        // Every failure, a cancel included, removes the partial file, so only checked copies ever
        // carry the ".db" name.
        database_files::removeWithSideFiles(partial);
        throw UserError(
            QStringLiteral("Резервная копия не сделана: %1").arg(QString::fromUtf8(error.what())));
    }
    // Thinning and sending run only after a copy has been renamed, never after a failed one.
    _thin(m_folder);
    _sendToSecondPlace(path);
    return path;
}

void BackgroundBackup::_copyInSteps(const QString& partial)
{
    db::Connection source(m_databasePath, db::Connection::Mode::ReadOnly);
    // The source waits up to 5000 ms for a lock before a statement fails with busy.
    source.execute(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // One snapshot for the whole copy: the window's writes go on into the write-ahead log meanwhile, and the
    // copy never has to start over because of them.
    source.execute(QStringLiteral("BEGIN"));
    // A plain BEGIN takes no lock until the first read; this read is what fixes the snapshot the
    // whole copy then reads from.
    source.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
    {
        db::Connection target(partial);
        // Put on the disk by the copy itself as it goes, and once more before the rename.
        target.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!backup)
            target.raise(sqlite3_errcode(target.handle()));
        int rc = SQLITE_OK;
        for (int step = 1;; ++step) {
            // Each step copies up to pagesPerStep pages; busy and locked results are retried on
            // the next pass, and done or any error ends the loop.
            rc = sqlite3_backup_step(backup, m_options.pagesPerStep);
            if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            if (m_options.afterStep)
                m_options.afterStep(step);
            if (m_cancel) {
                // Finishing the backup before throwing releases it; the ".part" is then removed by
                // makeCopy.
                sqlite3_backup_finish(backup);
                throw Stopped();
            }
            // A few megabytes at a time: a backlog of a whole copy in the system's cache would make the
            // till's own commits wait behind it.
            if (step % m_options.syncEverySteps == 0 && QFileInfo::exists(partial))
                database_files::syncFile(partial);
            if (m_options.pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_options.pauseMs));
        }
        sqlite3_backup_finish(backup);
        // Anything but done, including an error that ended the loop, is raised with the code the
        // step returned.
        if (rc != SQLITE_DONE)
            target.raise(rc);
        // The copy stands alone as one file.
        target.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    // Ends the read snapshot only after the target connection has closed at the end of the block
    // above.
    source.execute(QStringLiteral("COMMIT"));
}

void BackgroundBackup::_thin(const QString& folder) const
{
    QList<backup_retention::Copy> copies;
    for (const QString& name : copyNames(folder)) {
        // Names that backup_retention cannot parse are never offered to toDelete and so are kept.
        if (const auto copy = backup_retention::parse(name))
            copies << *copy;
    }
    for (const QString& name : backup_retention::toDelete(copies))
        QFile::remove(QDir(folder).filePath(name));
}

void BackgroundBackup::_sendToSecondPlace(const QString& path)
{
    // Read once under the lock; a setSecondFolder made during the send only affects which outcome
    // is stored at the end.
    const QString folder = secondFolder();
    if (folder.isEmpty())
        return;
    SecondPlaceState state;
    state.folder = folder;
    if (!QFileInfo(folder).isDir()) {
        state.status = SecondPlaceState::Status::missing;
    } else {
        const QDir dir(folder);
        // Leftover ".part" files in the second folder, hidden ones included, are cleared before
        // the new copy.
        for (const QString& name : dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
        const QString target = dir.filePath(QFileInfo(path).fileName());
        const QString partial = target + QStringLiteral(".part");
        const qint64 size = QFileInfo(path).size();
        const QStorageInfo storage(folder);
        std::error_code error;
        // The space check runs only when the volume reports a non-negative free size; otherwise
        // the copy itself finds out.
        if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < size) {
            error = std::make_error_code(std::errc::no_space_on_device);
        } else {
            std::filesystem::copy_file(path.toStdU16String(), partial.toStdU16String(),
                                       std::filesystem::copy_options::overwrite_existing, error);
            // A copied file shorter or longer than the source counts as no space, so it ends up
            // reported as full.
            if (!error && QFileInfo(partial).size() != size)
                error = std::make_error_code(std::errc::no_space_on_device);
            if (!error) {
                try {
                    database_files::syncFile(partial);
                    database_files::replaceFile(partial, target);
                } catch (const std::system_error& failure) {
                    error = failure.code();
                } catch (const std::exception&) {
                    error = std::make_error_code(std::errc::io_error);
                }
            }
        }
        if (error) {
            QFile::remove(partial);
            state.status = statusOf(error);
        } else {
            state.status = SecondPlaceState::Status::ok;
            _rememberGoodThere(folder, m_clock->now());
            _thin(folder);
        }
    }
    // Read after a success has been remembered, so a good send shows its own moment.
    state.lastGoodAt = _lastGoodThere(folder);
    state.problem = problemOf(state);
    std::lock_guard lock(m_mutex);
    // Stored only if the folder has not been changed meanwhile, as the state describes that folder
    // alone.
    if (m_secondFolder == folder)
        m_lastSend = state;
}

std::optional<QDateTime> BackgroundBackup::_lastGoodThere(const QString& folder) const
{
    // The record is kept in the main backup folder, so it can still be read while the second
    // folder is unplugged.
    QFile file(QDir(m_folder).filePath(goodThereFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList parts = in.readLine().split(QLatin1Char('\t'));
        // The first line with a valid moment for exactly this folder wins; malformed lines are
        // skipped.
        if (parts.size() == 2 && parts.at(1) == folder) {
            const QDateTime at = QDateTime::fromString(parts.at(0), Qt::ISODate);
            if (at.isValid())
                return at;
        }
    }
    return std::nullopt;
}

void BackgroundBackup::_rememberGoodThere(const QString& folder, const QDateTime& at) const
{
    // "moment<TAB>folder" per folder that ever took a copy, so an unplugged drive is still named with its
    // date.
    QStringList lines;
    QFile file(QDir(m_folder).filePath(goodThereFile));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // The old line for this folder and empty lines are dropped, so each folder keeps one
            // line, rewritten last.
            if (!line.endsWith(QLatin1Char('\t') + folder) && !line.isEmpty())
                lines << line;
        }
        file.close();
    }
    lines << at.toString(Qt::ISODate) + QLatin1Char('\t') + folder;
    QFile out(file.fileName() + QStringLiteral(".new"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    out.close();
    try {
        // Written as ".new" and renamed over the record; if the rename fails the old record stays
        // as it was.
        database_files::replaceFile(out.fileName(), file.fileName());
    } catch (const std::exception&) {
        QFile::remove(out.fileName());
    }
}

SecondPlaceState BackgroundBackup::_secondPlaceNow() const
{
    SecondPlaceState state;
    std::optional<SecondPlaceState> lastSend;
    {
        std::lock_guard lock(m_mutex);
        state.folder = m_secondFolder;
        // The state is copied under the lock; the filesystem is looked at outside it, so a slow or
        // missing drive does not hold the lock.
        lastSend = m_lastSend;
    }
    if (state.folder.isEmpty())
        return state;
    const QFileInfo info(state.folder);
    if (!info.isDir())
        state.status = SecondPlaceState::Status::missing;
    else if (!info.isWritable())
        state.status = SecondPlaceState::Status::notWritable;
    else if (lastSend && lastSend->status != SecondPlaceState::Status::missing)
        // What only a write finds out (a full disk) holds until the next copy tries again.
        state.status = lastSend->status;
    else
        state.status = SecondPlaceState::Status::ok;
    state.lastGoodAt = _lastGoodThere(state.folder);
    state.problem = problemOf(state);
    return state;
}

BackupStatus BackgroundBackup::status() const
{
    BackupStatus status;
    for (const QFileInfo& entry : QDir(m_folder).entryInfoList({QStringLiteral("*.db")}, QDir::Files)) {
        const auto copy = backup_retention::parse(entry.fileName());
        // Unparsable names fall back to the file's modification time; the newest moment of all
        // copies is kept.
        const QDateTime at = copy ? copy->at : entry.lastModified();
        if (!status.newestGood || at > *status.newestGood)
            status.newestGood = at;
    }
    {
        std::lock_guard lock(m_mutex);
        // running is true while the worker is making or about to take a copy, as _work clears it
        // only on an empty queue or a cancel.
        status.running = m_busy;
        status.lastFailure = m_lastFailure;
    }
    status.secondPlace = _secondPlaceNow();
    return status;
}

} // namespace vildo
