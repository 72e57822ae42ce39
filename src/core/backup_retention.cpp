/*
 * Turns backup file names into Copy records and picks which automatic copies to delete. parse()
 * reads the stamp and sorts the prefix into a kind. toDelete() sorts the automatic copies newest
 * first and keeps the newest copy of each of the newest days, Monday weeks and months in turn. A
 * copy kept by any one of these rules stays.
 */
#include "core/backup_retention.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace vildo::backup_retention {

std::optional<Copy> parse(const QString& fileName)
{
    // The trailing counter is dropped: "auto-shift-42-2026-03-02-18-30-00-2.db" gives the prefix
    // auto-shift-42 and the stamp 2026-03-02-18-30-00.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)-(\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2})(?:-\\d+)?\\.db$"));
    static const QRegularExpression shift(QStringLiteral("^auto-shift-(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    Copy copy;
    copy.name = fileName;
    copy.at = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
    // A stamp that is not a real date or time, such as month 13, rejects the whole name.
    if (!copy.at.isValid())
        return std::nullopt;
    const QString prefix = match.captured(1);
    if (prefix == QLatin1String("auto")) {
        copy.kind = Kind::automatic;
    } else if (const auto shiftMatch = shift.match(prefix); shiftMatch.hasMatch()) {
        copy.kind = Kind::automatic;
        copy.shiftId = shiftMatch.captured(1).toLongLong();
    } else if (prefix == QLatin1String("vildo")) {
        copy.kind = Kind::manual;
    } else if (prefix == QLatin1String("before-restore")) {
        copy.kind = Kind::beforeRestore;
    } else if (prefix.startsWith(QLatin1String("before-v"))) {
        copy.kind = Kind::beforeMigration;
    }
    // A prefix that matches none of these keeps Kind::other, and toDelete never removes such a
    // copy.
    return copy;
}

QString automaticPrefix(std::optional<qint64> shiftId)
{
    return shiftId ? QStringLiteral("auto-shift-%1").arg(*shiftId) : QStringLiteral("auto");
}

QStringList toDelete(const QList<Copy>& copies, const Policy& policy)
{
    QList<Copy> automatic;
    for (const Copy& copy : copies) {
        if (copy.kind == Kind::automatic)
            automatic << copy;
    }
    // Newest first; a copy's name breaks a tie within the same second.
    std::sort(automatic.begin(), automatic.end(),
              [](const Copy& a, const Copy& b) { return a.at != b.at ? a.at > b.at : a.name > b.name; });
    QSet<QString> keep;
    // The newest copy of each of the newest `count` periods that have one.
    const auto keepNewestOf = [&](int count, const std::function<qint64(const QDate&)>& period) {
        QSet<qint64> seen;
        for (const Copy& copy : automatic) {
            // Stops once `count` periods hold a kept copy; a count of zero or less keeps nothing
            // under that rule.
            if (seen.size() >= count)
                break;
            const qint64 key = period(copy.at.date());
            if (seen.contains(key))
                continue;
            seen.insert(key);
            keep.insert(copy.name);
        }
    };
    keepNewestOf(policy.daily, [](const QDate& day) { return day.toJulianDay(); });
    // Weeks start on Monday.
    keepNewestOf(policy.weekly,
                 [](const QDate& day) { return day.addDays(1 - day.dayOfWeek()).toJulianDay(); });
    // The key is year*12+month, so March 2026 is 24315 and every month gets its own number.
    keepNewestOf(policy.monthly, [](const QDate& day) { return qint64(day.year()) * 12 + day.month(); });
    QStringList gone;
    for (const Copy& copy : automatic) {
        if (!keep.contains(copy.name))
            gone << copy.name;
    }
    return gone;
}

} // namespace vildo::backup_retention
