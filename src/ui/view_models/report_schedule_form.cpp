/*
 * Copies stored report mail settings into a form the page can edit and builds the settings to save
 * from it. fromSettings copies the stored values. addTime, removeTime and toggleSection keep the
 * times sorted and unique, and never let the times or sections drop to empty. toSettings checks
 * the form and returns settings without newPassword or newToken.
 */
#include "ui/view_models/report_schedule_form.h"

#include "core/errors.h"
#include "data/services/report_delivery_service.h"

#include <algorithm>

namespace vildo {

namespace {

const QString tooManyTimes = QStringLiteral("Можно указать не больше 6 отправок в день");

} // namespace

ReportScheduleForm ReportScheduleForm::fromSettings(const ReportMailSettings& mail)
{
    ReportScheduleForm form;
    form.enabled = mail.enabled;
    form.recipients = mail.recipients;
    form.frequency = mail.frequency;
    // Empty stored times keep the form's default of 9:00.
    if (!mail.times.isEmpty())
        form.times = mail.times;
    form.sections = mail.sections;
    form.way = mail.way;
    form.smtp = mail.smtp;
    form.passwordSet = mail.passwordSet;
    form.tokenSet = mail.tokenSet;
    return form;
}

void ReportScheduleForm::setSecurity(MailSecurity security)
{
    // Example: a port still on the old security's default moves to the new security's default,
    // while a port the user typed stays.
    if (smtp.port == SmtpServerSettings::defaultPort(smtp.security))
        smtp.port = SmtpServerSettings::defaultPort(security);
    smtp.security = security;
}

QString ReportScheduleForm::connectionState() const
{
    ReportMailSettings mail;
    mail.way = way;
    mail.smtp = smtp;
    // A stored secret or a newly typed one both count as present, so a password typed before
    // saving already gives "Подключено".
    mail.passwordSet = passwordSet || !newPassword.trimmed().isEmpty();
    mail.tokenSet = tokenSet || !newToken.trimmed().isEmpty();
    const QString problem = report_mail::connectionProblem(mail);
    return problem.isEmpty() ? connectedText() : problem;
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
    // The duplicate check comes first, so adding a time that is already set never fails, even at
    // the limit.
    if (times.contains(time))
        return;
    if (times.size() >= maxTimes)
        throw UserError(tooManyTimes);
    times << time;
    std::sort(times.begin(), times.end());
}

void ReportScheduleForm::removeTime(const QTime& time)
{
    // The last remaining time is kept. Removing a time that is not in the list changes nothing.
    if (times.size() > 1)
        times.removeAll(time);
}

void ReportScheduleForm::toggleSection(ReportSection section, bool selected)
{
    if (selected) {
        if (sections.contains(section))
            return;
        // Rebuilt in ReportSectionValue::all() order, so the selected sections keep that order
        // whatever order they were clicked in.
        QList<ReportSection> ordered;
        for (ReportSection each : ReportSectionValue::all())
            if (each == section || sections.contains(each))
                ordered << each;
        sections = ordered;
    } else if (sections.size() > 1) {
        sections.removeAll(section);
    }
}

ReportMailSettings ReportScheduleForm::toSettings() const
{
    // Called only for its errors. The result is discarded, and the trimmed text is what gets
    // saved.
    parseRecipients(recipients);
    // Recipients are required only when sending is enabled.
    if (enabled && recipients.trimmed().isEmpty())
        throw UserError(QStringLiteral("Укажите электронную почту получателя"));
    if (times.isEmpty())
        throw UserError(QStringLiteral("Добавьте хотя бы одно время отправки"));
    if (sections.isEmpty())
        throw UserError(QStringLiteral("Выберите хотя бы один раздел отчёта"));
    return {.enabled = enabled,
            .recipients = recipients.trimmed(),
            .frequency = frequency,
            .times = times,
            .sections = sections,
            .way = way,
            .smtp = smtp};
}

} // namespace vildo
