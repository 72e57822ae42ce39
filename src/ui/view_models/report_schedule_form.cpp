#include "ui/view_models/report_schedule_form.h"

#include "core/errors.h"
#include "data/services/report_delivery_service.h"

#include <algorithm>

namespace vildo {

namespace {

const QString tooManyTimes = QStringLiteral("Можно указать не больше 6 отправок в день");

} // namespace

ReportScheduleForm ReportScheduleForm::fromSettings(const QMap<QString, QString>& settings)
{
    ReportScheduleForm form;
    form.enabled = settings.value(QStringLiteral("report_email_enabled")) == QLatin1String("1");
    form.recipients = settings.value(QStringLiteral("report_email_recipients"));
    const QString frequency = settings.value(QStringLiteral("report_email_frequency"));
    if (frequency == QLatin1String("daily") || frequency == QLatin1String("weekly") ||
        frequency == QLatin1String("monthly"))
        form.frequency = frequency;
    const QString timesText =
        settings.contains(QStringLiteral("report_email_times"))
            ? settings.value(QStringLiteral("report_email_times"))
            : settings.value(QStringLiteral("report_email_time"), QStringLiteral("09:00"));
    try {
        const QList<QTime> times = parseTimes(timesText);
        if (!times.isEmpty())
            form.times = times;
    } catch (const UserError&) {
        // A damaged stored value shows the default; saving writes a good one.
    }
    form.sections = ReportSectionValue::parse(settings.value(QStringLiteral("report_email_sections")));
    return form;
}

// The same rules as the mail service applies when it sends.
QStringList ReportScheduleForm::parseRecipients(const QString& text)
{
    return ReportDeliveryService::parseRecipients(text);
}

QList<QTime> ReportScheduleForm::parseTimes(const QString& text)
{
    return ReportDeliveryService::parseTimes(text);
}

void ReportScheduleForm::addTime(const QTime& time)
{
    if (times.contains(time))
        return;
    if (times.size() >= maxTimes)
        throw UserError(tooManyTimes);
    times << time;
    std::sort(times.begin(), times.end());
}

void ReportScheduleForm::removeTime(const QTime& time)
{
    if (times.size() > 1)
        times.removeAll(time);
}

void ReportScheduleForm::toggleSection(ReportSection section, bool selected)
{
    if (selected) {
        if (sections.contains(section))
            return;
        QList<ReportSection> ordered;
        for (ReportSection each : ReportSectionValue::all())
            if (each == section || sections.contains(each))
                ordered << each;
        sections = ordered;
    } else if (sections.size() > 1) {
        sections.removeAll(section);
    }
}

QList<QPair<QString, QString>> ReportScheduleForm::toSettings() const
{
    parseRecipients(recipients);
    if (enabled && recipients.trimmed().isEmpty())
        throw UserError(QStringLiteral("Укажите электронную почту получателя"));
    if (times.isEmpty())
        throw UserError(QStringLiteral("Добавьте хотя бы одно время отправки"));
    if (sections.isEmpty())
        throw UserError(QStringLiteral("Выберите хотя бы один раздел отчёта"));
    QStringList timeTexts;
    for (const QTime& time : times)
        timeTexts << timeText(time);
    return {
        {QStringLiteral("report_email_enabled"), enabled ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("report_email_recipients"), recipients.trimmed()},
        {QStringLiteral("report_email_frequency"), frequency},
        {QStringLiteral("report_email_time"), timeTexts.first()},
        {QStringLiteral("report_email_times"), timeTexts.join(QLatin1Char(','))},
        {QStringLiteral("report_email_sections"), ReportSectionValue::encode(sections)},
    };
}

} // namespace vildo
