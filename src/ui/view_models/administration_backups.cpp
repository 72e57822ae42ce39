// The backups, their second folder and the audit log of the administration state.
#include "ui/view_models/administration_view_model.h"

#include "core/errors.h"
#include "core/formatters.h"

#include <QFileInfo>

namespace vildo {

// Pairs each backup file with its remembered check, but keeps the check only while the file's
// modified time and size still match the ones recorded. Example: a copy checked at 1000 bytes that
// now has 1200 bytes is listed as notChecked again.
QList<BackupEntry> AdministrationViewModel::backups() const
{
    QList<BackupEntry> entries;
    for (const BackupFile& file : m_repository.listBackups()) {
        BackupEntry entry{file};
        // A check holds only for the file as it was when checked.
        const auto found = m_checks.constFind(file.path);
        if (found != m_checks.cend() && found->modified == file.modified && found->size == file.size) {
            entry.check = found->check;
            entry.checkMessage = found->message;
        }
        entries << entry;
    }
    return entries;
}

QString AdministrationViewModel::databasePath() const
{
    return m_repository.databasePath();
}

QString AdministrationViewModel::createBackup()
{
    const QString path = m_repository.createBackup();
    // Reloads and emits changed, so views redraw with the new copy listed.
    load();
    return path;
}

void AdministrationViewModel::createBackupInBackground(std::function<void(const QString&)> done,
                                                       std::function<void(const QString&)> failed)
{
    // Only one background copy may run at a time. A second request goes to failed without starting
    // anything and emits nothing.
    if (m_backupRun.busy()) {
        if (failed)
            failed(QStringLiteral("Резервная копия уже создаётся"));
        return;
    }
    // The worker's repository makes the copy. On success the state is reloaded before done hears
    // the path; on failure changed is emitted before failed hears the message.
    m_backupRun.write<QString>([](VildoRepository& worker) { return worker.createBackup(); },
                               [this, done](QString path) {
                                   load();
                                   if (done)
                                       done(path);
                               },
                               [this, failed](const QString& message) {
                                   emit changed();
                                   if (failed)
                                       failed(message);
                               });
    // Emitted right after the start, so views can redraw with backingUp().
    emit changed();
}

void AdministrationViewModel::checkAuditChainInBackground(std::function<void(db::AuditChainOutcome)> done,
                                                          std::function<void(const QString&)> failed)
{
    // Both callbacks are moved into the reader, which hands the outcome back through them.
    m_auditCheck.read<db::AuditChainOutcome>([](VildoRepository& worker) { return worker.checkAuditChain(); },
                                             std::move(done), std::move(failed));
}

void AdministrationViewModel::verifyBackup(const QString& path)
{
    const QFileInfo info(path);
    // Time and size are captured before verifying, so the stored result belongs to the file as it
    // was checked. The result starts as passed and is downgraded only in the catch.
    CheckResult result{info.lastModified(), info.size(), BackupEntry::Check::passed, {}};
    try {
        m_repository.verifyBackup(path);
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        // A permission refusal is rethrown without being recorded, so the copy is not marked
        // failed because of who asked.
        if (message == QLatin1String("Недостаточно прав для этого действия"))
            throw;
        result.check = BackupEntry::Check::failed;
        result.message = message;
        // Other failures are remembered with their sentence and announced, then rethrown so the
        // caller still sees them.
        m_checks.insert(path, result);
        emit changed();
        throw;
    }
    m_checks.insert(path, result);
    emit changed();
}

RestoreReport AdministrationViewModel::restoreBackup(const QString& path)
{
    requireAdministrator();
    // verifyBackup throws on a damaged copy, so the repository restore is never reached for it.
    verifyBackup(path);
    const RestoreReport report = m_repository.restoreBackup(path);
    // All remembered checks are forgotten after a restore, so every copy shows as not checked
    // until it is checked again.
    m_checks.clear();
    load();
    return report;
}

QString AdministrationViewModel::liveCopyLine()
{
    const auto restored = m_repository.lastRestore();
    // Empty when the repository has no restore recorded. Otherwise only the source's file name and
    // the restore time formatted by dateTimeText are shown.
    if (!restored)
        return {};
    const QFileInfo source(restored->source);
    return QStringLiteral("Работает копия «%1», восстановлена %2")
        .arg(source.fileName(), dateTimeText(restored->at));
}

void AdministrationViewModel::saveBackupSettings(const BackupSettings& backups)
{
    m_repository.saveBackupSettings(backups);
    load();
}

QList<AuditEntry> AdministrationViewModel::auditPage(const AuditQuery& query)
{
    // Passed straight through on every call, with nothing cached.
    return m_repository.auditPage(query);
}

} // namespace vildo
