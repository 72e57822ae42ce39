#pragma once
// State layer: the report schedule as the settings page edits it, and the settings it saves.

#include "domain/reports/report_section.h"
#include "domain/settings/settings_records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace vildo {

struct ReportScheduleForm
{
    static constexpr int maxTimes = 6;
    static constexpr int maxRecipients = 5;

    bool enabled = false;
    QString recipients;                          // as typed
    ReportFrequency frequency = ReportFrequency::daily;
    QList<QTime> times = {QTime(9, 0)};          // sorted, no duplicates
    QList<ReportSection> sections = ReportSectionValue::all();
    ReportMailWay way = ReportMailWay::service;
    SmtpServerSettings smtp = {};
    // Typed to replace the stored ones; empty keeps them. The stored ones are never read back.
    QString newPassword;
    QString newToken;
    bool passwordSet = false; // as stored
    bool tokenSet = false;

    // Stored times that are blank or unreadable show the default; saving writes good ones.
    static ReportScheduleForm fromSettings(const ReportMailSettings& mail);

    // Addresses lowered, duplicates dropped, in the order typed. Fails with "Неверный адрес электронной
    // почты: …" or "Можно указать не больше 5 получателей".
    static QStringList parseRecipients(const QString& text);
    // Sorted, duplicates dropped. Fails with "Неверное время отчёта: …" or "Можно указать не больше 6
    // отправок в день".
    static QList<QTime> parseTimes(const QString& text);
    static QString timeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

    // Adds a time not yet set and keeps the list sorted; "Можно указать не больше 6 отправок в день".
    void addTime(const QTime& time);
    // The only time stays.
    void removeTime(const QTime& time);
    // The last selected section stays.
    void toggleSection(ReportSection section, bool selected);

    // Sets the port to the security's usual one when it had the previous security's.
    void setSecurity(MailSecurity security);
    // "Подключено" when letters can go the chosen way, otherwise report_mail::connectionProblem's sentence.
    QString connectionState() const;
    bool connected() const { return connectionState() == connectedText(); }
    static QString connectedText() { return QStringLiteral("Подключено"); }

    // The settings to save, checked in the page's order: recipients, "Укажите электронную почту
    // получателя", "Добавьте хотя бы одно время отправки", "Выберите хотя бы один раздел отчёта".
    ReportMailSettings toSettings() const;
};

} // namespace vildo
