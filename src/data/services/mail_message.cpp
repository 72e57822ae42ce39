/*
 * Builds one letter as CRLF-ended bytes. render writes the From, To, Subject, Date and Message-ID
 * headers, then a Base64 text part, and wraps that part with a PDF attachment in a multipart/mixed
 * body only when the attachment bytes are non-empty. Header text goes through encodedWords and the
 * date through dateText. The helpers keep no state.
 */
#include "data/services/mail_message.h"

#include <QLocale>
#include <QUuid>

namespace vildo::mail_message {

namespace {

constexpr qsizetype maxEncodedBytes = 45; // 60 Base64 characters: a word of 72 with its frame

// Empty text counts as plain; a tab, DEL or any non-ASCII character makes the text go through
// encoded words.
bool plainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Lines of 76 characters, the last shorter, each ending in CRLF. For example, 100 bytes give 136
// characters, written as lines of 76 and 60; the reserve works out to the exact 140 bytes. Empty
// data gives empty bytes.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + "\r\n";
    return out;
}

// A file name in quotes, with whatever would break the quoting left out.
QByteArray quotedFileName(const QString& name)
{
    // A name made only of non-ASCII letters comes out as an empty pair of quotes.
    QString safe;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7e && c != u'"' && c != u'\\')
            safe.append(c);
    return '"' + safe.toLatin1() + '"';
}

QByteArray addressList(const QStringList& addresses)
{
    QByteArray out;
    for (const QString& address : addresses) {
        // Every address after the first is folded onto its own continuation line. An empty list
        // leaves the To header bare.
        if (!out.isEmpty())
            out += ",\r\n ";
        out += address.toLatin1();
    }
    return out;
}

} // namespace

QByteArray encodedWords(const QString& text)
{
    // Printable ASCII longer than 70 characters is encoded as well. Empty text returns empty
    // bytes.
    if (plainAscii(text) && text.size() <= 70)
        return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    // Each word after the first starts a folded line of its own.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character and stays in one word.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // A character's whole UTF-8 sequence moves to the next word when it would pass 45 bytes.
        // Two-byte Cyrillic letters fit 22 to a word: 44 bytes, which encode to 60 characters.
        if (chunk.size() + bytes.size() > maxEncodedBytes)
            flush();
        chunk += bytes;
        // Steps past the low half of a surrogate pair.
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray dateText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    // The offset is in minutes. For example, 180 gives "+0300", -330 gives "-0530" and UTC gives
    // "+0000".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                         QStringLiteral("%1%2")
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps the day and month names in English, whatever the system language.
    return (QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray render(const MailMessage& message)
{
    QByteArray id = message.messageId;
    if (id.isEmpty()) {
        // An address with no "@" gives an empty domain, and the fixed fallback is used instead.
        const QString domain = message.fromAddress.section(u'@', 1).trimmed();
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
             (domain.isEmpty() ? QByteArray("vildo.local") : domain.toLatin1());
    }
    QByteArray out;
    const QByteArray name =
        message.fromName.trimmed().isEmpty() ? QByteArray() : encodedWords(message.fromName);
    out += "From: " + (name.isEmpty() ? QByteArray() : name + ' ') + '<' + message.fromAddress.toLatin1() +
           ">\r\n";
    out += "To: " + addressList(message.to) + "\r\n";
    out += "Subject: " + encodedWords(message.subject) + "\r\n";
    out += "Date: " + dateText(message.date) + "\r\n";
    out += "Message-ID: <" + id + ">\r\n";
    out += "MIME-Version: 1.0\r\n";

    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                base64Lines(message.text.toUtf8());
    // Without an attachment, the text part's own headers follow MIME-Version directly.
    if (message.attachment.isEmpty())
        return out + textPart;

    // A fresh UUID for each letter, as 32 hex digits, so the boundary does not occur inside the
    // Base64 parts.
    const QByteArray boundary = "=_vildo_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QByteArray fileName = quotedFileName(message.attachmentName);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/pdf; name=" + fileName + "\r\n";
    out += "Content-Disposition: attachment; filename=" + fileName + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(message.attachment);
    // The closing delimiter, with its trailing "--".
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace vildo::mail_message
