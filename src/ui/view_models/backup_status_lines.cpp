/*
 * Turns the backups' state into short lines: the age of the newest good copy with an amber flag,
 * and where the second folder stands. dashboardBackupLine builds on backupAgeLine and adds the
 * folder's problem only when secondPlaceWell reports something wrong.
 */
#include "ui/view_models/backup_status_lines.h"

#include "core/formatters.h"

#include <QDir>

namespace vildo {

BackupAgeLine backupAgeLine(const std::optional<QDateTime>& newestGood, const QDateTime& now)
{
    if (!newestGood)
        return {QStringLiteral("Резервных копий ещё нет"), true};
    const QString time = newestGood->toString(QStringLiteral("HH:mm"));
    // The wording counts calendar days, while staleness below counts seconds. A copy from
    // yesterday at 09:00, read today at 08:00, says "вчера" and is not stale.
    const qint64 days = newestGood->date().daysTo(now.date());
    QString when;
    if (days <= 0)
        when = QStringLiteral("сегодня в ") + time;
    else if (days == 1)
        when = QStringLiteral("вчера в ") + time;
    else
        when = QStringLiteral("%1 дн. назад, %2").arg(days).arg(dateTimeText(*newestGood));
    // A copy turns stale once more than 172 800 seconds have passed; at exactly two days it is not
    // yet stale.
    constexpr qint64 twoDays = 2 * 24 * 3600;
    return {QStringLiteral("Резервная копия: ") + when, newestGood->secsTo(now) > twoDays};
}

BackupAgeLine dashboardBackupLine(const BackupStatus& status, const QDateTime& now)
{
    BackupAgeLine line = backupAgeLine(status.newestGood, now);
    if (!secondPlaceWell(status.secondPlace))
        line.secondPlaceProblem = status.secondPlace.problem;
    return line;
}

QString secondPlaceLine(const SecondPlaceState& state)
{
    switch (state.status) {
    case SecondPlaceState::Status::notSet:
        return QStringLiteral("Вторая папка не выбрана: копии хранятся только на этом компьютере.");
    case SecondPlaceState::Status::ok:
        return state.lastGoodAt
                   ? QStringLiteral("Вторая копия в «%1», последняя — %2.")
                         .arg(QDir::toNativeSeparators(state.folder), dateTimeText(*state.lastGoodAt))
                   : QStringLiteral("Вторая копия в «%1»: первая придёт со следующей копией.")
                         .arg(QDir::toNativeSeparators(state.folder));
    // The three trouble statuses share the state's own problem sentence.
    case SecondPlaceState::Status::missing:
    case SecondPlaceState::Status::full:
    case SecondPlaceState::Status::notWritable:
        break;
    }
    return state.problem;
}

} // namespace vildo
