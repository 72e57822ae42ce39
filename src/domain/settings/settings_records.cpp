#include "domain/settings/settings_records.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <algorithm>

namespace vildo::report_mail {

namespace {

const QRegularExpression& separators()
{
    static const QRegularExpression pattern(QStringLiteral("[,;\\s]+"));
    return pattern;
}

} // namespace

QStringList parseRecipients(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    QStringList result;
    for (const QString& part : text.split(separators())) {
        const QString lowered = part.trimmed().toLower();
        if (lowered.isEmpty() || result.contains(lowered))
            continue;
        if (!address.match(lowered).hasMatch())
            throw UserError(QStringLiteral("Неверный адрес электронной почты: ") + lowered);
        result.append(lowered);
    }
    if (result.size() > 5)
        throw UserError(QStringLiteral("Можно указать не больше 5 получателей"));
    return result;
}

QList<QTime> parseTimes(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    QList<QTime> times;
    for (const QString& raw : text.split(separators())) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const auto match = pattern.match(part);
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (!match.hasMatch() || hour > 23 || minute > 59)
            throw UserError(QStringLiteral("Неверное время отчёта: ") + part);
        const QTime time(hour, minute);
        if (!times.contains(time))
            times.append(time);
    }
    std::sort(times.begin(), times.end());
    if (times.size() > 6)
        throw UserError(QStringLiteral("Можно указать не больше 6 отправок в день"));
    return times;
}

} // namespace vildo::report_mail
