/*
 * Sends one rendered letter through libcurl's SMTP client and turns a failed transfer into one
 * sentence for the user. send refuses unencrypted connections to any host but a loopback one,
 * initializes libcurl once, then runs transfer on its own QThread while a local event loop keeps
 * the window responsive. transfer sets up an easy handle whose read callback streams the letter
 * out of an SmtpExchange and whose debug callback records the server's last complete answer and
 * the verb of the last command sent. Once the thread ends, failureOf maps the libcurl code, or
 * else that verb, to a sentence, adding the answer only when it does not show the password.
 */
#include "data/services/smtp_mail_sender.h"

#include "core/errors.h"

#include <QEventLoop>
#include <QThread>

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace vildo::smtp_mail {

namespace {

// Sentences thrown as UserError and shown to the user as they are; failureOf picks among them.
const QString loginRefused = QStringLiteral("Почтовый сервер не принял логин или пароль");
const QString recipientRefused = QStringLiteral("Почтовый сервер не принял адрес получателя");
const QString senderRefused = QStringLiteral("Почтовый сервер не принял адрес отправителя");
const QString letterRefused = QStringLiteral("Почтовый сервер не принял письмо");
const QString noConnection = QStringLiteral("Нет связи с почтовым сервером");
const QString tooSlow = QStringLiteral("Почтовый сервер не ответил вовремя");
const QString untrusted = QStringLiteral("Сертификат почтового сервера не прошёл проверку");
const QString noTls = QStringLiteral("Почтовый сервер не поддерживает защищённое соединение");
const QString tlsFailed = QStringLiteral("Не удалось установить защищённое соединение с почтовым сервером");
const QString plainRefused =
    QStringLiteral("Без шифрования можно подключаться только к почтовому серверу на этом компьютере");

// Bounds how much of a multi-line answer is collected: a line is cut to this size and lines
// arriving after pendingReply reaches it are dropped, so pendingReply stays under about twice
// this.
constexpr qsizetype maxReplyBytes = 4096;

// What one transfer saw; written by the transfer's thread only, read after it ended.
struct SmtpExchange
{
    // Points at the caller's letter; send sets it before the thread starts, and the letter
    // outlives the transfer.
    const QByteArray* message = nullptr;
    // Bytes already handed to libcurl; once it reaches message->size(), readMessage returns 0,
    // which libcurl takes as the end of the upload.
    qsizetype sent = 0;
    CURLcode code = CURLE_OK;
    // The server's last complete answer, its lines joined.
    QByteArray lastReply;
    // Lines of an answer still in progress; moved into lastReply when its final line arrives.
    QByteArray pendingReply;
    // The verb of the last command sent ("RCPT", "AUTH"…): never the line, which may carry the password.
    QByteArray lastVerb;
    // After a failure libcurl says goodbye: what follows tells nothing about the failure.
    bool quitting = false;
};

// libcurl's read callback copies as much of the rest of the letter as fits from offset sent.
// Example: a 40000-byte letter offered 16384-byte buffers goes out as 16384, 16384, 7232, then 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<SmtpExchange*>(context);
    const qsizetype left = exchange->message->size() - exchange->sent;
    const qsizetype chunk = qMin<qsizetype>(left, qsizetype(size * count));
    memcpy(buffer, exchange->message->constData() + exchange->sent, size_t(chunk));
    exchange->sent += chunk;
    return size_t(chunk);
}

// libcurl's debug callback, active because VERBOSE is on: it only records incoming answer lines
// and outgoing command lines, and libcurl requires it to return 0.
int watchExchange(CURL*, curl_infotype type, char* data, size_t size, void* context)
{
    auto* exchange = static_cast<SmtpExchange*>(context);
    // Once QUIT has gone out, the goodbye answer must not overwrite the answer that explains the
    // failure.
    if (exchange->quitting)
        return 0;
    const QByteArray chunk(data, qsizetype(size));
    if (type == CURLINFO_HEADER_IN) {
        // A chunk may hold several lines; splitting on LF and trimming also drops each CR.
        for (const QByteArray& raw : chunk.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (exchange->pendingReply.size() < maxReplyBytes)
                exchange->pendingReply += line.left(maxReplyBytes) + ' ';
            // "250-…" continues an answer, "250 …" ends it.
            if (line.size() < 4 || line.at(3) == ' ') {
                // Example: "250-mail" then "250 OK" give lastReply "250-mail 250 OK".
                exchange->lastReply = exchange->pendingReply.trimmed();
                exchange->pendingReply.clear();
            }
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        // lastVerb is only ever one of these words, so no part of a login line is kept.
        static const QList<QByteArray> verbs = {"EHLO", "HELO", "STARTTLS", "AUTH",
                                                "MAIL", "RCPT", "DATA",     "QUIT"};
        // Takes the first word of at most 8 bytes, cut at a space or colon: "MAIL FROM:<a@b>"
        // gives "MAIL", "RCPT TO:<x>" gives "RCPT", "STARTTLS" stays whole.
        const QByteArray verb = chunk.left(8).toUpper().split(' ').value(0).split(':').value(0).trimmed();
        // Anything else is a login's continuation line.
        if (verb == "QUIT")
            exchange->quitting = true;
        else if (verbs.contains(verb))
            exchange->lastVerb = verb;
    }
    return 0;
}

void initializeCurl()
{
    // A function-local static, so curl_global_init runs once, on the first send; a failure is
    // remembered and every later send throws as well.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!done)
        throw std::runtime_error("libcurl could not be initialized");
}

QByteArray bracketed(const QString& address)
{
    return '<' + address.trimmed().toUtf8() + '>';
}

// Runs on the transfer's thread.
void transfer(const SmtpDelivery& delivery, SmtpExchange& exchange)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    // With no handle, no verb and no answer are recorded, so failureOf reports no connection.
    if (!curl) {
        exchange.code = CURLE_OUT_OF_MEMORY;
        return;
    }
    const SmtpServerSettings& server = delivery.server;
    const QString host = server.host.trimmed();
    // An IPv6 literal needs brackets in a URL: "::1" becomes "[::1]", while a name or an already
    // bracketed address stays as it is.
    const QString hostPart = host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(server.security == MailSecurity::sslTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                 hostPart)
            .arg(server.port)
            .toUtf8();
    const QByteArray login = server.login.trimmed().toUtf8();
    const QByteArray password = delivery.password.toUtf8();
    const QByteArray from = bracketed(delivery.from);
    const QByteArray caFile = delivery.caFile.toUtf8();
    // libcurl keeps a pointer to this list rather than a copy, so it must live until
    // curl_easy_perform returns, which it does as a local here.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(nullptr, &curl_slist_free_all);
    for (const QString& address : delivery.to) {
        const QByteArray rcpt = bracketed(address);
        // Appending may return a new head, so ownership passes out through release and is taken
        // back from the returned pointer.
        recipients.reset(curl_slist_append(recipients.release(), rcpt.constData()));
    }

    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    // Only smtp and smtps are allowed, whatever scheme the URL ends up with.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Mail goes straight to the owner's server, whatever proxy the environment names.
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, as it must when running off the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Any setting but none demands TLS: a server offering no STARTTLS fails with
    // CURLE_USE_SSL_FAILED, reported as noTls.
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     server.security == MailSecurity::none ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    if (!caFile.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
    // One limit, 40 seconds by default, bounds both connecting and the whole exchange.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(delivery.limitMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(delivery.limitMs));
    curl_easy_setopt(handle, CURLOPT_USERNAME, login.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(delivery.message.size()));
    // The watcher keeps the server's answers; nothing is printed.
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &watchExchange);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &exchange);
    // Blocks the worker thread until the exchange ends; the code is read only after the thread has
    // finished.
    exchange.code = curl_easy_perform(handle);
}

// The sentence with the server's answer, which is left out when it shows the password in any form.
QString withReply(const QString& sentence, const SmtpExchange& exchange, const QString& password)
{
    const QString reply = QString::fromUtf8(exchange.lastReply);
    // An empty answer adds nothing, and an answer that shows the password in any form is left out
    // entirely.
    if (reply.isEmpty() || report_mail::revealsSecret(reply, {password}))
        return sentence;
    return sentence + QStringLiteral(" (ответ сервера: ") + report_mail::shortReply(reply, 200) +
           QStringLiteral(")");
}

QString failureOf(const SmtpExchange& exchange, const QString& password)
{
    // Codes that name their cause map straight to a sentence; every other code falls through to
    // the verb the server was answering.
    switch (exchange.code) {
    case CURLE_LOGIN_DENIED:
        return withReply(loginRefused, exchange, password);
    case CURLE_OPERATION_TIMEDOUT:
        return tooSlow;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return noConnection;
    case CURLE_PEER_FAILED_VERIFICATION:
        return untrusted;
    case CURLE_USE_SSL_FAILED:
        return noTls;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
        return tlsFailed;
    default:
        break;
    }
    // Example: the server answers RCPT with a 550 and libcurl fails with a generic code; lastVerb
    // is "RCPT", so the recipient sentence is shown with the 550 answer.
    if (exchange.lastVerb == "RCPT")
        return withReply(recipientRefused, exchange, password);
    if (exchange.lastVerb == "MAIL")
        return withReply(senderRefused, exchange, password);
    if (exchange.lastVerb == "AUTH")
        return withReply(loginRefused, exchange, password);
    // No command sent and no answer read means the connection never got going.
    if (exchange.lastVerb.isEmpty() && exchange.lastReply.isEmpty())
        return noConnection;
    // Covers DATA, EHLO and STARTTLS steps and a refusal at the end of the letter.
    return withReply(letterRefused, exchange, password);
}

} // namespace

void send(const SmtpDelivery& delivery)
{
    // Checked before libcurl starts, so a letter and login go unencrypted only to this computer.
    if (delivery.server.security == MailSecurity::none && !report_mail::isLoopbackHost(delivery.server.host))
        throw UserError(plainRefused);
    initializeCurl();
    SmtpExchange exchange;
    // The exchange and the delivery live in this frame and are captured by reference; the wait
    // below keeps them valid until the thread is gone.
    exchange.message = &delivery.message;
    // libcurl blocks; its own thread leaves this one free to draw the window meanwhile.
    std::unique_ptr<QThread> worker(
        QThread::create([&delivery, &exchange] { transfer(delivery, exchange); }));
    QEventLoop loop;
    // finished is emitted on the worker thread, so the quit is queued to this thread's loop; a
    // quit queued before exec starts still ends it.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Joins the thread so every write to exchange is complete before it is read.
    worker->wait();
    if (exchange.code != CURLE_OK)
        throw UserError(failureOf(exchange, delivery.password));
}

} // namespace vildo::smtp_mail
