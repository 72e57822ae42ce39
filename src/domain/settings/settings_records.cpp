/*
 * Reads and checks the report-mail settings. It parses recipient addresses and send times from
 * free text, split by one separator pattern of commas, semicolons and whitespace.
 * connectionProblem names the first thing the chosen connection lacks, and uses isLoopbackHost to
 * allow an unencrypted server only on this computer. revealsSecret looks for a stored secret in a
 * text, as typed, letters-only or Base64. shortReply cuts a text to one bounded line.
 * SmtpServerSettings::defaultPort maps each security mode to its port.
 */
#include "domain/settings/settings_records.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <algorithm>

namespace vildo::report_mail {

namespace {

const QRegularExpression& separators()
{
    // Runs of separators collapse, but a leading or trailing one still yields an empty part, which
    // callers skip.
    static const QRegularExpression pattern(QStringLiteral("[,;\\s]+"));
    return pattern;
}

// Lowered letters and digits only, so case, spaces, line breaks and dashes hide nothing.
QString lettersAndDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            out.append(c.toLower());
    return out;
}

} // namespace

QStringList parseRecipients(const QString& text)
{
    // The pattern needs exactly one "@" with a dot somewhere after it, and no whitespace.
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
        // Without a match the captures are empty and read as 0, but hasMatch is tested first in
        // the condition, so those zeros never pass.
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (!match.hasMatch() || hour > 23 || minute > 59)
            throw UserError(QStringLiteral("Неверное время отчёта: ") + part);
        const QTime time(hour, minute);
        if (!times.contains(time))
            times.append(time);
    }
    // Duplicates are dropped before the limit, so "09:00, 09:00" counts as one send.
    std::sort(times.begin(), times.end());
    if (times.size() > 6)
        throw UserError(QStringLiteral("Можно указать не больше 6 отправок в день"));
    return times;
}

QString connectionProblem(const ReportMailSettings& mail)
{
    // The service way needs only its token. For SMTP the checks below run in order, and the first
    // missing item is returned.
    if (mail.way == ReportMailWay::service)
        return mail.tokenSet ? QString() : QStringLiteral("Укажите ключ доступа к сервису отчётов");
    const SmtpServerSettings& smtp = mail.smtp;
    const QString host = smtp.host.trimmed();
    if (host.isEmpty())
        return QStringLiteral("Укажите адрес почтового сервера");
    if (smtp.port < 1 || smtp.port > 65535)
        return QStringLiteral("Неверный порт почтового сервера");
    // The loopback test uses the trimmed host, the same one checked for emptiness.
    if (smtp.security == MailSecurity::none && !isLoopbackHost(host))
        return QStringLiteral(
            "Без шифрования можно подключаться только к почтовому серверу на этом компьютере");
    if (smtp.login.trimmed().isEmpty())
        return QStringLiteral("Укажите логин почтового ящика");
    if (!mail.passwordSet)
        return QStringLiteral("Укажите пароль почтового ящика");
    // Unlike recipients, the sender pattern also refuses angle brackets.
    static const QRegularExpression address(QStringLiteral("^[^\\s@<>]+@[^\\s@<>]+\\.[^\\s@<>]+$"));
    const QString sender = smtp.senderAddress();
    if (!address.match(sender).hasMatch())
        return QStringLiteral("Неверный адрес отправителя: ") + sender;
    return {};
}

bool isLoopbackHost(const QString& host)
{
    const QString name = host.trimmed().toLower();
    if (name == QLatin1String("localhost") || name == QLatin1String("::1") || name == QLatin1String("[::1]"))
        return true;
    static const QRegularExpression ipv4(QStringLiteral("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto match = ipv4.match(name);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i)
        if (match.captured(i).toInt() > 255)
            return false;
    return true;
}

bool revealsSecret(const QString& text, const QStringList& secrets)
{
    // The text is reduced once. Each secret is then sought as typed (ignoring case), and as the
    // letters and digits of itself and of its Base64.
    const QString plain = lettersAndDigits(text);
    constexpr int window = 6;
    for (const QString& raw : secrets) {
        const QString secret = raw.trimmed();
        if (secret.isEmpty())
            continue;
        if (text.contains(secret, Qt::CaseInsensitive))
            return true;
        const QStringList forms = {lettersAndDigits(secret),
                                   lettersAndDigits(QString::fromLatin1(secret.toUtf8().toBase64()))};
        for (const QString& form : forms) {
            if (form.isEmpty())
                continue;
            // A form of six characters or fewer must appear whole. A longer one counts as revealed
            // when any six-character run of it appears, e.g. "bcdefg" from "abcdefgh".
            if (form.size() <= window) {
                if (plain.contains(form))
                    return true;
                continue;
            }
            for (qsizetype at = 0; at + window <= form.size(); ++at)
                if (plain.contains(QStringView(form).mid(at, window)))
                    return true;
        }
    }
    return false;
}

QString shortReply(const QString& text, int maxLength)
{
    // Taking at most four times maxLength first bounds the work. simplified() then makes the text
    // one line, and an over-long result is cut to maxLength - 1 plus an ellipsis. E.g. maxLength
    // 10 gives 9 characters and "…".
    QString line = text.left(maxLength * 4).simplified();
    if (line.size() > maxLength)
        line = line.left(maxLength - 1) + QChar(0x2026);
    return line;
}

} // namespace vildo::report_mail

namespace vildo {

int SmtpServerSettings::defaultPort(MailSecurity security)
{
    // sslTls breaks out to the final 465, as does any value outside the listed cases.
    switch (security) {
    case MailSecurity::startTls:
        return 587;
    case MailSecurity::none:
        return 25;
    case MailSecurity::sslTls:
        break;
    }
    return 465;
}

} // namespace vildo
