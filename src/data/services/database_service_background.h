#pragma once
// Storage layer: the automatic backups. Made on a worker thread through the engine's online backup on a
// connection of their own, a few pages at a time, so the till never waits on them; written as ".part",
// checked in full, then renamed; sent on to a second folder; thinned by core/backup_retention.

#include "core/app_clock.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vildo {

// The second folder as the last look at it found it.
struct SecondPlaceState
{
    enum class Status
    {
        notSet,
        ok,
        missing,     // the folder is not there: a drive unplugged, a network share gone
        full,        // no room for the next copy
        notWritable, // no right to write, or a read-only medium
    };
    Status status = Status::notSet;
    QString folder;
    std::optional<QDateTime> lastGoodAt; // the last copy that reached it
    QString problem;                     // one sentence, empty while all is well
};

struct BackupStatus
{
    std::optional<QDateTime> newestGood; // the newest copy in the data folder's backups
    SecondPlaceState secondPlace;
    bool running = false;
    QString lastFailure; // why the last automatic copy was not made; empty when it was
};

struct BackgroundBackupOptions
{
    int pagesPerStep = 256;
    int pauseMs = 2;
    int syncEverySteps = 8;
    // Tests: called on the copying thread after each step with its number.
    std::function<void(int step)> afterStep = {};
};

class BackgroundBackup
{
public:
    BackgroundBackup(QString databasePath, QString backupFolder, std::shared_ptr<const AppClock> clock,
                     BackgroundBackupOptions options = {});
    // Stops a copy under way (its ".part" goes) and waits for the thread.
    ~BackgroundBackup();
    BackgroundBackup(const BackgroundBackup&) = delete;
    BackgroundBackup& operator=(const BackgroundBackup&) = delete;

    // Empty: no second folder. Takes effect from the next copy.
    void setSecondFolder(const QString& folder);
    QString secondFolder() const;
    // Called on the worker thread after each automatic copy, made or failed.
    void setFinished(std::function<void()> finished);

    // The day's copy, unless today already has an automatic one; false when none was started.
    bool startDaily();
    // One copy per closed shift; false when this shift has one.
    bool startAfterShift(qint64 shiftId);
    // Waits until no copy is under way or queued.
    void wait();
    // Drops what is queued, stops the copy under way and waits.
    void cancelAndWait();

    // One copy on the calling thread: copy, check, rename, send on, thin; returns its path. Fails with
    // "Резервная копия не сделана: …"; a problem of the second folder only shows in status().
    QString makeCopy(const QString& prefix);

    // Looks at the folders now; the second folder's last good copy is remembered beside the copies.
    BackupStatus status() const;

private:
    void _start(const QString& prefix);
    void _work();
    void _copyInSteps(const QString& partial);
    void _sendToSecondPlace(const QString& path);
    void _thin(const QString& folder) const;
    bool _hasAutomatic(const std::function<bool(const QString&)>& matches) const;
    SecondPlaceState _secondPlaceNow() const;
    std::optional<QDateTime> _lastGoodThere(const QString& folder) const;
    void _rememberGoodThere(const QString& folder, const QDateTime& at) const;

    const QString m_databasePath;
    const QString m_folder;
    const std::shared_ptr<const AppClock> m_clock;
    const BackgroundBackupOptions m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    QString m_secondFolder;
    std::function<void()> m_finished;
    QStringList m_queue;
    bool m_busy = false;
    QSet<qint64> m_shiftsDone;
    QString m_lastFailure;
    // The last outcome of sending to the second folder, while it is the same folder.
    std::optional<SecondPlaceState> m_lastSend;
    std::atomic<bool> m_cancel = false;
    std::thread m_thread;
};

} // namespace vildo
