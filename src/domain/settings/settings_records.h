#pragma once
// Domain layer: the shop's settings, one record per concern. The stored keys are known to the settings
// store alone (data/repositories/settings_store.cpp); everything above it sees these records.

#include "domain/reports/report_section.h"
#include "domain/sales/barcodes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace vildo {

// What receipts, printed forms and reports say about the shop. Saved together from the requisites card.
struct ShopRequisites
{
    // "Магазин" only while nothing is stored; a name stored empty stays empty.
    QString shopName = QStringLiteral("Магазин");
    QString legalName = {};
    QString inn = {};
    QString address = {};
    QString phone = {};
    // Printed under the goods receipt; the default only while nothing is stored.
    QString receiptFooter = QStringLiteral("Спасибо за покупку!");

    bool operator==(const ShopRequisites&) const = default;
};

// The printer documents go to and how receipts are printed.
struct PrinterSettings
{
    QString printerUrl = {};  // empty: the system print dialog chooses
    QString printerName = {}; // as the platform named it when chosen
    bool directPrint = false; // receipts straight to the printer, without the dialog
    // As stored, 80 when missing or unreadable; the receipt holds it within its own limits.
    double receiptWidthMm = 80;

    bool operator==(const PrinterSettings&) const = default;
};

enum class ReportFrequency
{
    daily,
    weekly,  // on Mondays, for the week before
    monthly, // on the 1st, for the month before
};

// How the letters leave: through the maker's report service, or through the owner's own mailbox.
enum class ReportMailWay
{
    service,
    smtp,
};

enum class MailSecurity
{
    sslTls,   // TLS from the first byte, usually port 465
    startTls, // plain greeting, then STARTTLS before anything else, usually port 587
    none,     // only to a server on this computer
};

// The owner's own mailbox. Its password is kept apart and never read back into a record.
struct SmtpServerSettings
{
    QString host = {};
    int port = 465;
    MailSecurity security = MailSecurity::sslTls;
    QString login = {};
    QString sender = {}; // empty: the login, when it is an address

    // 465, 587 or 25.
    static int defaultPort(MailSecurity security);
    // The sender, or the login when no sender is given.
    QString senderAddress() const { return sender.trimmed().isEmpty() ? login.trimmed() : sender.trimmed(); }

    bool operator==(const SmtpServerSettings&) const = default;
};

// The control report the owner has e-mailed on a schedule.
struct ReportMailSettings
{
    bool enabled = false;
    QString recipients = {}; // as typed, trimmed
    ReportFrequency frequency = ReportFrequency::daily;
    // Sorted, no duplicates; empty when the stored times are blank or unreadable.
    QList<QTime> times = {QTime(9, 0)};
    // Files from before several times a day kept a single time, and their letters are keyed without it.
    bool severalTimes = true;
    // The sentence the stored times were refused with ("Неверное время отчёта: …"); empty when readable.
    QString timesError = {};
    QList<ReportSection> sections = ReportSectionValue::all();
    ReportMailWay way = ReportMailWay::service;
    SmtpServerSettings smtp = {};
    // Whether the installation keeps a mailbox password and a service token; read only, never saved from
    // here.
    bool passwordSet = false;
    bool tokenSet = false;

    bool operator==(const ReportMailSettings&) const = default;
};

// What the report delivery keeps about its own work; shown on the settings page, changed by nobody else.
struct ReportMailBookkeeping
{
    QString lastPeriod = {};    // the key of the last scheduled period sent
    QString lastSentAt = {};    // local "yyyy-MM-ddTHH:mm:ss"
    QString lastAttemptAt = {}; // local "yyyy-MM-ddTHH:mm:ss"
    QString lastError = {};
    // The scheduled period that keeps failing, how many times it failed and when it is tried again; kept so a
    // restart waits as well.
    QString retryPeriod = {};
    int retryFailures = 0;
    QDateTime retryAt = {};

    bool operator==(const ReportMailBookkeeping&) const = default;
};

// How the shop's scales lay out the barcodes they print; checked by scale_templates::check when saved.
struct ScaleBarcodeSettings
{
    // The default template only while nothing is stored; a list saved empty stays empty.
    QList<ScaleTemplate> templates = scale_templates::defaults();

    bool operator==(const ScaleBarcodeSettings&) const = default;
};

// Where checked backups go besides the data folder's own "backups": another drive, a USB stick, a network
// folder. Empty: only the data folder keeps them.
struct BackupSettings
{
    QString secondFolder = {};

    bool operator==(const BackupSettings&) const = default;
};

namespace report_mail {
// Addresses lowered, duplicates dropped, in the order typed. Fails with "Неверный адрес электронной почты:
// …" or "Можно указать не больше 5 получателей".
QStringList parseRecipients(const QString& text);
// "09:00, 18:30": sorted, duplicates dropped. Fails with "Неверное время отчёта: …" or "Можно указать не
// больше 6 отправок в день".
QList<QTime> parseTimes(const QString& text);
// Why letters cannot go the chosen way yet, as the sentence a send fails with; empty when nothing is missing.
// Mailbox: "Укажите адрес почтового сервера", "Неверный порт почтового сервера", "Без шифрования можно
// подключаться только к почтовому серверу на этом компьютере", "Укажите логин почтового ящика", "Укажите
// пароль почтового ящика", "Неверный адрес отправителя: …". Service: "Укажите ключ доступа к сервису
// отчётов".
QString connectionProblem(const ReportMailSettings& mail);
// localhost, ::1 and 127.x.x.x.
bool isLoopbackHost(const QString& host);
// Whether a text (a server's reply) carries a secret in any case, with anything between its characters, or in
// Base64 as a login sends it; also any six characters of it in a row.
bool revealsSecret(const QString& text, const QStringList& secrets);
// At most maxLength characters, on one line.
QString shortReply(const QString& text, int maxLength = 300);
} // namespace report_mail

} // namespace vildo
