#pragma once
// State layer: the automatic backups' state in plain words, for the dashboard and the settings page.

#include "data/services/database_service_background.h"

#include <QDateTime>
#include <QString>

namespace vildo {

struct BackupAgeLine
{
    QString text;
    // No good copy for more than two days, or none at all: shown in amber.
    bool stale = false;
    // What is wrong with the second folder, in one sentence; empty while all is well.
    QString secondPlaceProblem = {};
};

// "Резервная копия: сегодня в 09:00", "… вчера в 21:05", "… 3 дн. назад"; "Резервных копий ещё нет".
BackupAgeLine backupAgeLine(const std::optional<QDateTime>& newestGood, const QDateTime& now);
// The dashboard's line: the age of the newest copy, and the second folder's trouble when it has any.
BackupAgeLine dashboardBackupLine(const BackupStatus& status, const QDateTime& now);
// Where the second copies go and the last that reached it, or what is wrong with the folder.
QString secondPlaceLine(const SecondPlaceState& state);
// A copy that reached the second folder, or the folder is not set: nothing to warn about.
inline bool secondPlaceWell(const SecondPlaceState& state)
{
    return state.status == SecondPlaceState::Status::ok || state.status == SecondPlaceState::Status::notSet;
}

} // namespace vildo
