#pragma once
// Output services layer: one e-mail letter as the bytes an SMTP server receives (RFC 5322 with MIME).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vildo {

struct MailMessage
{
    QString fromName{};
    QString fromAddress{};
    QStringList to{};
    QString subject{};
    QString text{};
    // No attachment when empty.
    QString attachmentName{};
    QByteArray attachment{};
    QDateTime date{};
    // Without the angle brackets; made up from the sender's domain when empty.
    QByteArray messageId{};
};

namespace mail_message {
// Headers in ASCII only: the subject and the sender's name as UTF-8 encoded words of at most 75 characters,
// folded; the text as UTF-8 in Base64; the attachment in Base64 beside it (multipart/mixed). CRLF line ends.
QByteArray render(const MailMessage& message);
// "=?UTF-8?B?…?=" words, each at most 75 characters, never splitting a character; plain ASCII stays as it is.
QByteArray encodedWords(const QString& text);
// "Wed, 15 May 2024 10:00:00 +0300".
QByteArray dateText(const QDateTime& moment);
} // namespace mail_message

} // namespace vildo
