// The automatic backups' settings and state, and the audit log's chain check.
#include "data/repositories/vildo_repository.h"

namespace vildo {

// The settings as stored, read through the settings store on each call.
BackupSettings VildoRepository::backupSettings()
{
    return m_settings.backupSettings();
}

void VildoRepository::saveBackupSettings(const BackupSettings& backups)
{
    // The permission check goes to the settings store as a callback. It therefore runs as part of
    // the save that _saveSettings wraps, not before it.
    _saveSettings(
        [&] { return m_settings.save(backups, [this] { _requirePermission(Permission::manageSettings); }); });
    // Only a program that makes its own backups has a background job to tell. The folder is read
    // back from what was just saved.
    if (m_databaseService.makesAutomaticBackups())
        m_databaseService.background().setSecondFolder(backupSettings().secondFolder);
}

BackupStatus VildoRepository::backupStatus()
{
    // A server's copies are its administrator's: nothing to report here.
    if (!m_databaseService.makesAutomaticBackups())
        return {};
    BackgroundBackup& background = m_databaseService.background();
    // The second folder is pushed again before every status read and daily start. The background
    // job therefore follows the saved settings even when they changed through another path.
    background.setSecondFolder(backupSettings().secondFolder);
    return background.status();
}

bool VildoRepository::startDailyBackup()
{
    if (!m_databaseService.makesAutomaticBackups())
        return false;
    BackgroundBackup& background = m_databaseService.background();
    background.setSecondFolder(backupSettings().secondFolder);
    return background.startDaily();
}

db::AuditChainOutcome VildoRepository::checkAuditChain()
{
    // The same permission as the audit pages guards the chain walk.
    _requirePermission(Permission::manageSettings);
    return m_auditService.checkChain();
}

} // namespace vildo
