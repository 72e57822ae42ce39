/*
 * Maps the key-value settings table to typed setting records and back. Most readers load the whole
 * table once with readAll, then pull each key through text. When a key is missing or its text
 * doesn't parse, they fall back to a default. A few single-key readers query one row through _read
 * instead. Every audited save goes through _save, which compares each new text with the stored
 * one, calls the caller's authorize just before the first differing write, upserts through _write
 * and returns old/new pairs for the audit log. The lockout and report-mail bookkeeping writers
 * call _write directly, so they skip both the comparison and authorization.
 */
#include "data/repositories/settings_store.h"

#include "core/errors.h"
#include "core/money.h"
#include "data/db/sqlite.h"

#include <QHash>

namespace vildo {

namespace {

// Every stored key, named here and nowhere else.
namespace key {
// These strings are the stored key column itself, and readers look them up by exact text. Renaming
// one leaves rows already saved under the old text unread.
constexpr const char* shopName = "shop_name";
constexpr const char* legalName = "legal_name";
constexpr const char* inn = "inn";
constexpr const char* address = "address";
constexpr const char* phone = "phone";
constexpr const char* receiptFooter = "receipt_footer";

constexpr const char* printerUrl = "printer_url";
constexpr const char* printerName = "printer_name";
constexpr const char* receiptDirectPrint = "receipt_direct_print";
constexpr const char* receiptWidth = "receipt_width_mm";

constexpr const char* labelColumns = "label_columns";
constexpr const char* labelGapX = "label_gap_x_mm";
constexpr const char* labelGapY = "label_gap_y_mm";
constexpr const char* labelHeight = "label_height_mm";
constexpr const char* labelMargin = "label_margin_mm";
constexpr const char* labelRows = "label_rows";
constexpr const char* labelShowCode = "label_show_code";
constexpr const char* labelShowName = "label_show_name";
constexpr const char* labelShowPrice = "label_show_price";
constexpr const char* labelShowSku = "label_show_sku";
constexpr const char* labelWidth = "label_width_mm";

constexpr const char* mailEnabled = "report_email_enabled";
constexpr const char* mailRecipients = "report_email_recipients";
constexpr const char* mailFrequency = "report_email_frequency";
// A single time, as files kept it before several times a day; still written, as the first time.
constexpr const char* mailTime = "report_email_time";
// A comma-joined list of "HH:mm" times. The reader switches to several-times mode when this row
// merely exists, even if its text is empty.
constexpr const char* mailTimes = "report_email_times";
constexpr const char* mailSections = "report_email_sections";
// Written only through secret saves, so its audit entries hide both values.
constexpr const char* mailToken = "report_email_token";
constexpr const char* mailLastPeriod = "report_email_last_period";
constexpr const char* mailLastSentAt = "report_email_last_sent_at";
constexpr const char* mailLastAttemptAt = "report_email_last_attempt_at";
constexpr const char* mailLastError = "report_email_last_error";
constexpr const char* mailRetryPeriod = "report_email_retry_period";
constexpr const char* mailRetryFailures = "report_email_retry_failures";
constexpr const char* mailRetryAt = "report_email_retry_at";
constexpr const char* mailWay = "report_email_way";
constexpr const char* smtpHost = "report_email_smtp_host";
constexpr const char* smtpPort = "report_email_smtp_port";
constexpr const char* smtpSecurity = "report_email_smtp_security";
constexpr const char* smtpLogin = "report_email_smtp_login";
constexpr const char* smtpSender = "report_email_smtp_sender";
constexpr const char* smtpPassword = "report_email_smtp_password";

constexpr const char* customersEnabled = "customers_enabled";
constexpr const char* costingMethod = "costing_method";
constexpr const char* scaleTemplates = "scale_barcode_templates";
constexpr const char* backupSecondFolder = "backup_second_folder";
constexpr const char* currentStore = "current_store_id";
constexpr const char* loginFailures = "login_failed_attempts";
} // namespace key

using Stored = QHash<QString, QString>;

// One query serves a reader however many keys it needs. If a key came back twice, QHash::insert
// would keep the later row's value.
Stored readAll(db::Connection& db)
{
    Stored stored;
    db::Statement select = db.prepare(QStringLiteral("SELECT key, value FROM settings"));
    while (select.step())
        stored.insert(select.columnText(0), select.columnText(1));
    return stored;
}

// The fallback applies only to an absent key. A key stored with empty text returns the empty text,
// not the fallback.
QString text(const Stored& stored, const char* name, const QString& fallback = {})
{
    return stored.value(QString::fromLatin1(name), fallback);
}

// Tells a stored empty value apart from a key that has no row at all.
bool has(const Stored& stored, const char* name)
{
    return stored.contains(QString::fromLatin1(name));
}

// Readers test for these exact texts, either equality with "1" or inequality with "0".
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// 80 is kept as "80.0", 57.5 as "57.5".
QString widthText(double width)
{
    // Uses up to ten significant digits. For 80, 'g' gives "80" with no dot, so ".0" is appended
    // to give "80.0". For 57.5 the text already has a dot and is kept as is.
    const QString text = QString::number(width, 'g', 10);
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0");
}

// Daily and any value outside the enumerators become "daily". reportMailSettings only recognizes
// "weekly" and "monthly" and leaves any other text at the record's default.
QString frequencyName(ReportFrequency frequency)
{
    switch (frequency) {
    case ReportFrequency::weekly:
        return QStringLiteral("weekly");
    case ReportFrequency::monthly:
        return QStringLiteral("monthly");
    case ReportFrequency::daily:
        break;
    }
    return QStringLiteral("daily");
}

// sslTls and any value outside the enumerators are written as "ssl". The reader matches only
// "starttls" and "none", so "ssl" keeps the record's default security.
QString securityName(MailSecurity security)
{
    switch (security) {
    case MailSecurity::startTls:
        return QStringLiteral("starttls");
    case MailSecurity::none:
        return QStringLiteral("none");
    case MailSecurity::sslTls:
        break;
    }
    return QStringLiteral("ssl");
}

// The format carries no zone offset or milliseconds, so whoever reads these stamps must treat them
// as local time.
QString localStamp(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

// The getter is called on every access rather than once, so each read and write uses whichever
// connection it returns at that moment.
SettingsStore::SettingsStore(std::function<db::Connection&()> database) : m_database(std::move(database)) {}

// An invalid scalar means no row, which becomes nullopt. A stored empty text comes back as an
// empty string instead, and callers such as scaleBarcodeSettings rely on that difference.
std::optional<QString> SettingsStore::_read(const char* name)
{
    const QVariant value = m_database().scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"),
                                               {QString::fromLatin1(name)});
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// Upserts a single key. There is no comparison, authorization or audit at this level, and each
// call is its own statement.
void SettingsStore::_write(const char* name, const QString& value)
{
    m_database().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                     {QString::fromLatin1(name), value});
}

// Snapshots the table once, before any write. Every comparison and every "old" text therefore
// reflects the state as it was when the save began.
QList<SettingsStore::Change> SettingsStore::_save(const QList<Value>& values, const Authorize& authorize,
                                                  bool secret)
{
    const Stored current = readAll(m_database());
    QList<Change> changes;
    for (const Value& value : values) {
        const QString name = QString::fromLatin1(value.key);
        // A key with no row always counts as changed, even when the new text is empty. Its change
        // then reads "key: " on the old side, because the hash lookup yields an empty string.
        if (current.contains(name) && current.value(name) == value.text)
            continue;
        // authorize runs at most once and only just before the first real write. If it throws,
        // nothing has been written yet. A save that changes nothing never calls it, so it succeeds
        // without any rights check.
        if (changes.isEmpty())
            authorize();
        _write(value.key, value.text);
        // A secret is named in the log, never shown.
        const QString hidden = QStringLiteral("•••");
        // For example, a shop_name change from "A" to "B" yields "shop_name: A" → "shop_name: B".
        // With secret set, both sides read "shop_name: •••" with the real name.
        changes.append({name + QStringLiteral(": ") + (secret ? hidden : current.value(name)),
                        name + QStringLiteral(": ") + (secret ? hidden : value.text)});
    }
    // The changes come back in the order of the values list, so each caller's list order fixes the
    // order of audit rows.
    return changes;
}

ShopRequisites SettingsStore::shopRequisites()
{
    const Stored stored = readAll(m_database());
    const ShopRequisites defaults;
    // Only shopName and receiptFooter fall back to a default-constructed ShopRequisites. The other
    // fields default to empty text.
    return {.shopName = text(stored, key::shopName, defaults.shopName),
            .legalName = text(stored, key::legalName),
            .inn = text(stored, key::inn),
            .address = text(stored, key::address),
            .phone = text(stored, key::phone),
            .receiptFooter = text(stored, key::receiptFooter, defaults.receiptFooter)};
}

PrinterSettings SettingsStore::printerSettings()
{
    const Stored stored = readAll(m_database());
    // directPrint is on only for exactly "1". The width is trimmed before parsing, and it becomes
    // 80.0 whenever parseDecimal yields nothing, for example from a missing key.
    return {.printerUrl = text(stored, key::printerUrl),
            .printerName = text(stored, key::printerName),
            .directPrint = text(stored, key::receiptDirectPrint) == QLatin1String("1"),
            .receiptWidthMm = parseDecimal(text(stored, key::receiptWidth).trimmed()).value_or(80.0)};
}

LabelTemplate SettingsStore::labelTemplate()
{
    const Stored stored = readAll(m_database());
    // t starts from LabelTemplate's own defaults. Each lambda below overwrites a field only when
    // its text parses, so one bad value resets that field alone.
    LabelTemplate t;
    const auto length = [&](const char* name, double& into) {
        if (const auto value = parseDecimal(text(stored, name).trimmed()))
            into = *value;
    };
    const auto count = [&](const char* name, int& into) {
        bool ok = false;
        const int value = text(stored, name).trimmed().toInt(&ok);
        if (ok)
            into = value;
    };
    // A flag is off only when stored as "0".
    const auto shown = [&](const char* name) { return text(stored, name) != QLatin1String("0"); };
    // A missing label flag counts as shown, because empty text is not "0". directPrint and mail
    // enabled work the other way: they need "1" to be on.
    length(key::labelWidth, t.width);
    length(key::labelHeight, t.height);
    length(key::labelGapX, t.gapX);
    length(key::labelGapY, t.gapY);
    length(key::labelMargin, t.margin);
    count(key::labelColumns, t.labelColumns);
    count(key::labelRows, t.labelRows);
    t.showName = shown(key::labelShowName);
    t.showPrice = shown(key::labelShowPrice);
    t.showSku = shown(key::labelShowSku);
    t.showCode = shown(key::labelShowCode);
    return t.printable();
}

ScaleBarcodeSettings SettingsStore::scaleBarcodeSettings()
{
    const std::optional<QString> stored = _read(key::scaleTemplates);
    // With no row at all the record's default is returned. A row that exists, even an empty one,
    // is handed to fromText.
    if (!stored)
        return {};
    return {.templates = scale_templates::fromText(*stored)};
}

BackupSettings SettingsStore::backupSettings()
{
    // A missing row reads as an empty folder.
    return {.secondFolder = _read(key::backupSecondFolder).value_or(QString())};
}

ReportMailSettings SettingsStore::reportMailSettings()
{
    const Stored stored = readAll(m_database());
    ReportMailSettings mail;
    // enabled is on only for exactly "1"; a missing key means off.
    mail.enabled = text(stored, key::mailEnabled) == QLatin1String("1");
    mail.recipients = text(stored, key::mailRecipients);
    const QString frequency = text(stored, key::mailFrequency);
    if (frequency == QLatin1String("weekly"))
        mail.frequency = ReportFrequency::weekly;
    else if (frequency == QLatin1String("monthly"))
        mail.frequency = ReportFrequency::monthly;
    // save always writes mail_times, so once any save has run the list is used. The single
    // report_email_time key with its "09:00" fallback applies only while that row is absent.
    mail.severalTimes = has(stored, key::mailTimes);
    // A parse failure leaves times empty and keeps the message in timesError. The rest of the
    // record still loads, so the settings stay editable.
    try {
        mail.times =
            report_mail::parseTimes(mail.severalTimes ? text(stored, key::mailTimes)
                                                      : text(stored, key::mailTime, QStringLiteral("09:00")));
    } catch (const UserError& e) {
        mail.times.clear();
        mail.timesError = e.message();
    }
    mail.sections = ReportSectionValue::parse(text(stored, key::mailSections));
    // Only "smtp" selects SMTP; "service" and any other text leave the record's default way.
    if (text(stored, key::mailWay) == QLatin1String("smtp"))
        mail.way = ReportMailWay::smtp;
    SmtpServerSettings& smtp = mail.smtp;
    smtp.host = text(stored, key::smtpHost);
    const QString security = text(stored, key::smtpSecurity);
    if (security == QLatin1String("starttls"))
        smtp.security = MailSecurity::startTls;
    else if (security == QLatin1String("none"))
        smtp.security = MailSecurity::none;
    bool portRead = false;
    const int port = text(stored, key::smtpPort).trimmed().toInt(&portRead);
    // Security is resolved before the port, because a missing or non-numeric port takes the
    // default port for that security.
    smtp.port = portRead ? port : SmtpServerSettings::defaultPort(smtp.security);
    smtp.login = text(stored, key::smtpLogin);
    smtp.sender = text(stored, key::smtpSender);
    // Only whether each secret exists is exposed here. The token is trimmed before the check and
    // the password is not, so a whitespace-only token counts as unset while a whitespace-only
    // password counts as set.
    mail.passwordSet = !text(stored, key::smtpPassword).isEmpty();
    mail.tokenSet = !text(stored, key::mailToken).trimmed().isEmpty();
    return mail;
}

ReportMailBookkeeping SettingsStore::reportMailBookkeeping()
{
    const Stored stored = readAll(m_database());
    return {.lastPeriod = text(stored, key::mailLastPeriod),
            .lastSentAt = text(stored, key::mailLastSentAt),
            .lastAttemptAt = text(stored, key::mailLastAttemptAt),
            .lastError = text(stored, key::mailLastError),
            .retryPeriod = text(stored, key::mailRetryPeriod),
            .retryFailures = text(stored, key::mailRetryFailures).toInt(),
            .retryAt = QDateTime::fromString(text(stored, key::mailRetryAt), Qt::ISODate)};
}

QString SettingsStore::reportMailToken()
{
    return _read(key::mailToken).value_or(QString());
}

QString SettingsStore::reportMailPassword()
{
    return _read(key::smtpPassword).value_or(QString());
}

bool SettingsStore::customersEnabled()
{
    // A missing row compares as not equal, so customers are off unless "1" is stored.
    return _read(key::customersEnabled) == QStringLiteral("1");
}

CostingMethod SettingsStore::costingMethod()
{
    // A missing row is passed as empty text, and parseCostingMethod decides what that means.
    return parseCostingMethod(_read(key::costingMethod).value_or(QString()));
}

std::optional<qint64> SettingsStore::currentStoreId()
{
    bool ok = false;
    // A missing, empty or non-numeric value fails toLongLong and yields nullopt.
    const qint64 id = _read(key::currentStore).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

LoginLockout SettingsStore::loginLockout(const QDateTime& now)
{
    // A missing row is passed to fromStored as empty text.
    return LoginLockout::fromStored(_read(key::loginFailures).value_or(QString()), now);
}

QList<SettingsStore::Change> SettingsStore::save(const ShopRequisites& requisites, const Authorize& authorize)
{
    return _save({{key::shopName, requisites.shopName},
                  {key::legalName, requisites.legalName},
                  {key::inn, requisites.inn},
                  {key::address, requisites.address},
                  {key::phone, requisites.phone},
                  {key::receiptFooter, requisites.receiptFooter}},
                 authorize);
}

QList<SettingsStore::Change> SettingsStore::save(const PrinterSettings& printer, const Authorize& authorize)
{
    // The width goes through widthText, so a value already stored as "80.0" compares equal and
    // logs no change.
    return _save({{key::printerUrl, printer.printerUrl},
                  {key::printerName, printer.printerName},
                  {key::receiptDirectPrint, flag(printer.directPrint)},
                  {key::receiptWidth, widthText(printer.receiptWidthMm)}},
                 authorize);
}

QList<SettingsStore::Change> SettingsStore::save(const ScaleBarcodeSettings& scales, const Authorize& authorize)
{
    // Checked before _save, so invalid templates throw before authorize runs or anything is
    // written.
    scale_templates::check(scales.templates);
    return _save({{key::scaleTemplates, scale_templates::toText(scales.templates)}}, authorize);
}

QList<SettingsStore::Change> SettingsStore::save(const BackupSettings& backups, const Authorize& authorize)
{
    // Trimming first means " x " and "x" compare equal to a stored "x", and no change is logged.
    return _save({{key::backupSecondFolder, backups.secondFolder.trimmed()}}, authorize);
}

// Flags are stored as "1"/"0", which labelTemplate's shown lambda reads back, and lengths go
// through LabelTemplate::lengthText.
QList<SettingsStore::Change> SettingsStore::save(const LabelTemplate& labels, const Authorize& authorize)
{
    // By key, as the audit log has always listed them.
    return _save({{key::labelColumns, QString::number(labels.labelColumns)},
                  {key::labelGapX, LabelTemplate::lengthText(labels.gapX)},
                  {key::labelGapY, LabelTemplate::lengthText(labels.gapY)},
                  {key::labelHeight, LabelTemplate::lengthText(labels.height)},
                  {key::labelMargin, LabelTemplate::lengthText(labels.margin)},
                  {key::labelRows, QString::number(labels.labelRows)},
                  {key::labelShowCode, flag(labels.showCode)},
                  {key::labelShowName, flag(labels.showName)},
                  {key::labelShowPrice, flag(labels.showPrice)},
                  {key::labelShowSku, flag(labels.showSku)},
                  {key::labelWidth, LabelTemplate::lengthText(labels.width)}},
                 authorize);
}

QList<SettingsStore::Change> SettingsStore::save(const ReportMailSettings& mail, const Authorize& authorize)
{
    // Each time is formatted as "HH:mm", and the formatted list is joined with commas below.
    QStringList times;
    for (const QTime& time : mail.times)
        times << time.toString(QStringLiteral("HH:mm"));
    // mail_times is always written, even when it is empty. mail_time gets the first time, or empty
    // text when there are no times, because QStringList::value(0) then returns an empty string.
    return _save({{key::mailEnabled, flag(mail.enabled)},
                  {key::mailRecipients, mail.recipients},
                  {key::mailFrequency, frequencyName(mail.frequency)},
                  {key::mailTime, times.value(0)},
                  {key::mailTimes, times.join(QLatin1Char(','))},
                  {key::mailSections, ReportSectionValue::encode(mail.sections)},
                  {key::mailWay,
                   mail.way == ReportMailWay::smtp ? QStringLiteral("smtp") : QStringLiteral("service")},
                  {key::smtpHost, mail.smtp.host.trimmed()},
                  {key::smtpPort, QString::number(mail.smtp.port)},
                  {key::smtpSecurity, securityName(mail.smtp.security)},
                  {key::smtpLogin, mail.smtp.login.trimmed()},
                  {key::smtpSender, mail.smtp.sender.trimmed()}},
                 authorize);
}

QList<SettingsStore::Change> SettingsStore::saveReportMailPassword(const QString& password,
                                                                   const Authorize& authorize)
{
    // The secret flag hides both the old and new password in the returned changes.
    return _save({{key::smtpPassword, password}}, authorize, true);
}

QList<SettingsStore::Change> SettingsStore::saveCustomersEnabled(bool enabled, const Authorize& authorize)
{
    return _save({{key::customersEnabled, flag(enabled)}}, authorize);
}

QList<SettingsStore::Change> SettingsStore::saveCostingMethod(CostingMethod method,
                                                              const Authorize& authorize)
{
    return _save({{key::costingMethod, costingMethodName(method)}}, authorize);
}

QList<SettingsStore::Change> SettingsStore::saveCurrentStoreId(qint64 id, const Authorize& authorize)
{
    return _save({{key::currentStore, QString::number(id)}}, authorize);
}

QList<SettingsStore::Change> SettingsStore::saveReportMailToken(const QString& token,
                                                                const Authorize& authorize)
{
    // The token is stored exactly as passed, with no trimming here.
    return _save({{key::mailToken, token}}, authorize, true);
}

void SettingsStore::saveLoginLockout(const LoginLockout& lockout)
{
    // A direct upsert with no comparison, rights check or audit row.
    _write(key::loginFailures, lockout.toStored());
}

void SettingsStore::saveReportMailRetry(const QString& period, int failures, const QDateTime& at)
{
    // Three separate writes, in order. Unlike localStamp, the retry time is kept as UTC ISO text.
    // An invalid time is stored as empty, so reportMailBookkeeping reads it back as invalid.
    _write(key::mailRetryPeriod, period);
    _write(key::mailRetryFailures, QString::number(failures));
    _write(key::mailRetryAt, at.isValid() ? at.toUTC().toString(Qt::ISODate) : QString());
}

void SettingsStore::saveReportMailAttempt(const QDateTime& at)
{
    // The stored stamp is local time without an offset.
    _write(key::mailLastAttemptAt, localStamp(at));
}

void SettingsStore::saveReportMailError(const QString& error)
{
    _write(key::mailLastError, error);
}

void SettingsStore::saveReportMailSent(const QDateTime& at, const std::optional<QString>& period)
{
    // The last period is left alone when no period is given.
    if (period)
        _write(key::mailLastPeriod, *period);
    _write(key::mailLastSentAt, localStamp(at));
    // Every successful send clears the last error, whether or not a period was given.
    _write(key::mailLastError, QString());
    // Resetting through saveReportMailRetry with an empty period, zero failures and an invalid
    // time stores empty text for all three back-off keys.
    if (period)
        saveReportMailRetry({}, 0, {});
}

} // namespace vildo
