/*
 * Sends a shop's sales report letter by email, on a schedule or on demand, either through a web
 * service with a bearer token or through the shop's own SMTP mailbox. start() runs checkSchedule
 * on a timer, and once as soon as the event loop runs. checkSchedule finds the latest due period,
 * skips it if it was sent or its retry time has not come, then calls _deliver and records either
 * success or an error with a backed-off retry time. sendNow and sendTest go through _sendAtOnce,
 * which passes the error to the caller. m_busy, held by BusyGuard, keeps two sendings from
 * overlapping, and error text that would reveal the token or password is replaced.
 */
#include "data/services/report_delivery_service.h"

#include "build_config.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/http_exchange.h"
#include "data/services/mail_message.h"
#include "data/services/network_rules.h"
#include "data/services/smtp_mail_sender.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtDebug>

namespace vildo {

namespace {

// Messages thrown as UserError, which users see and which are recorded as the last mail error.
const QString mailNotConnected = QStringLiteral("Сервер почтовых отчётов ещё не подключён");
const QString mailNoConnection = QStringLiteral("Нет связи с сервером почтовых отчётов");
const QString mailTooSlow = QStringLiteral("Сервер почтовых отчётов не ответил вовремя");
const QString noRecipients = QStringLiteral("Укажите электронную почту получателя");
const QString alreadySending = QStringLiteral("Отчёт уже отправляется");
const QString notSent = QStringLiteral("Отчёт не отправлен");
// Closes every letter's text and html. It holds no markup characters, so the html takes it
// unescaped.
const QString signature =
    QStringLiteral("Письмо отправлено программой «Вилдо» автоматически, отвечать на него не нужно.");

QString localStamp(const QDateTime& moment)
{
    // Local time without a zone suffix.
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString escapeHtml(QString text)
{
    // The ampersand is replaced first, so the entities added after it are not escaped again.
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

QString amountText(const Money& amount)
{
    // The no-break space keeps the amount and the currency word together.
    return amount.format(false) + QStringLiteral("\u00A0руб.");
}

QString shopNameOf(const ShopRequisites& shop)
{
    const QString name = shop.shopName.trimmed();
    return name.isEmpty() ? QStringLiteral("Магазин") : name;
}

QString reportFileName(const QDate& from, const QDate& to)
{
    return QStringLiteral("otchet-%1-%2.pdf").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
}

// JSON objects whose members keep the order they are given in (QJsonObject sorts them).
using OrderedMembers = QList<QPair<QString, QByteArray>>;

// QJsonDocument serialises only arrays and objects, so the value is wrapped in a one-element array
// and the brackets are cut off. The string a becomes ["a"], and then "a" with its quotes.
QByteArray jsonValue(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Values arrive already serialised and are pasted in as they are; only the names are escaped here.
// A comma goes before every member except the first, which is when out holds more than the opening
// brace.
QByteArray jsonObject(const OrderedMembers& members)
{
    QByteArray out = "{";
    for (const auto& [name, value] : members) {
        if (out.size() > 1)
            out += ',';
        out += jsonValue(name) + ':' + value;
    }
    return out + '}';
}

// Clears the busy flag however the sending ends.
struct BusyGuard
{
    bool& flag;
    // Sets the flag on construction and clears it in the destructor, so a throw out of the sending
    // also frees it.
    explicit BusyGuard(bool& busy) : flag(busy) { flag = true; }
    ~BusyGuard() { flag = false; }
};

} // namespace

// Minutes to wait after the nth failure in a row. From the sixth failure on, the last value (60)
// is used.
const QList<int> ReportDeliveryService::backOffMinutes = {1, 2, 5, 15, 60};

QByteArray ReportLetter::toJson() const
{
    return jsonObject({{QStringLiteral("subject"), jsonValue(subject)},
                       {QStringLiteral("text"), jsonValue(text)},
                       {QStringLiteral("html"), jsonValue(html)}});
}

ReportDeliveryConfig defaultReportDeliveryConfig()
{
    ReportDeliveryConfig config;
    // The address comes from the build. An empty one makes _deliver report the service as not
    // connected.
    config.baseUrl = QUrl(QString::fromUtf8(build::reportMailUrl));
    return config;
}

ReportDeliveryService::ReportDeliveryService(VildoRepository& repository, ReportContentBuilder buildContent,
                                             ReportDeliveryConfig config)
    : m_repository(repository), m_buildContent(std::move(buildContent)), m_config(std::move(config)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
}

ReportDeliveryService::~ReportDeliveryService() = default;

// Exceptions that escape checkSchedule are logged here so the timer keeps running. The timer is
// created only once, and a repeated start() only queues another immediate check. The timer is the
// context object, so queued checks go with it.
void ReportDeliveryService::start()
{
    const auto check = [this] {
        try {
            checkSchedule();
        } catch (const std::exception& e) {
            qWarning("report mail: the outcome could not be saved: %s", e.what());
        }
    };
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), check);
        m_timer->start(m_config.checkIntervalMs);
    }
    QTimer::singleShot(0, m_timer.get(), check);
}

std::optional<ScheduledReportPeriod>
ReportDeliveryService::latestDuePeriod(const ReportMailSettings& mail, const QDateTime& now)
{
    // A settings error about the times is thrown, and checkSchedule records it.
    if (!mail.timesError.isEmpty())
        throw UserError(mail.timesError);
    const bool perTime = mail.severalTimes;
    const QList<QTime>& times = mail.times;
    if (times.isEmpty())
        return std::nullopt;
    const ReportFrequency frequency = mail.frequency;
    const QDate today = now.date();

    QDateTime due;
    // Each time's most recent occurrence at or before now is found, and the latest of them is
    // kept. With daily times 09:00 and 18:00 and now at 12:00, the candidates are today 09:00 and
    // yesterday 18:00, so today 09:00 is chosen.
    for (const QTime& time : times) {
        QDateTime candidate;
        if (frequency == ReportFrequency::weekly) {
            // Qt numbers Monday as 1, so this is the Monday of the current week.
            candidate = QDateTime(today.addDays(-(today.dayOfWeek() - 1)), time);
            if (now < candidate)
                candidate = QDateTime(candidate.date().addDays(-7), time);
        } else if (frequency == ReportFrequency::monthly) {
            candidate = QDateTime(QDate(today.year(), today.month(), 1), time);
            if (now < candidate)
                candidate = QDateTime(candidate.date().addMonths(-1), time);
        } else {
            candidate = QDateTime(today, time);
            if (now < candidate)
                candidate = QDateTime(today.addDays(-1), time);
        }
        if (!due.isValid() || candidate > due)
            due = candidate;
    }

    const QString timeNote = due.time().toString(QStringLiteral("HH:mm"));
    // With several times a day, each time gets its own key and is sent on its own. Otherwise the
    // key names only the day, week or month.
    const QString suffix = perTime ? QStringLiteral("@") + timeNote : QString();
    const QDate dueDay = due.date();
    ScheduledReportPeriod period;
    if (frequency == ReportFrequency::weekly) {
        // The due day is a Monday, so this covers the seven days from the previous Monday to
        // Sunday.
        period.from = dueDay.addDays(-7);
        period.to = dueDay.addDays(-1);
        period.key = QStringLiteral("weekly:") + dayText(dueDay) + suffix;
    } else if (frequency == ReportFrequency::monthly) {
        // The due day is a month's first, so this covers the whole previous month.
        period.from = QDate(dueDay.year(), dueDay.month(), 1).addMonths(-1);
        period.to = QDate(dueDay.year(), dueDay.month(), 1).addDays(-1);
        period.key = QStringLiteral("monthly:") + dayText(dueDay) + suffix;
    } else {
        // The day's first letter reports the whole day before; later ones report today up to their time.
        const bool firstOfDay = due.time() == times.first();
        period.from = period.to = firstOfDay ? dueDay.addDays(-1) : dueDay;
        period.key = QStringLiteral("daily:") + dayText(dueDay) + suffix;
        period.label = dayText(period.from);
        return period;
    }
    period.label = dayText(period.from) + QStringLiteral(" — ") + dayText(period.to);
    return period;
}

ReportLetter ReportDeliveryService::buildLetter(const QString& periodLabel, const QString& shopName,
                                                const ReportMailFigures& figures, bool withAttachment)
{
    // Profit in the letter is revenue minus cost.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Выручка"), amountText(figures.revenue)},
        {QStringLiteral("Прибыль"), amountText(figures.revenue - figures.cost)},
        {QStringLiteral("Продаж"), QString::number(figures.salesCount)},
        {QStringLiteral("Средняя сумма продажи"), amountText(figures.avgCheck)},
        {QStringLiteral("Стоимость остатков"), amountText(figures.stockValue)},
    };
    const QString closing = withAttachment ? QStringLiteral("Полный отчёт — во вложении, файл PDF.")
                                           : QStringLiteral("Отчёт сформирован программой «Вилдо».");
    ReportLetter letter;
    letter.subject = QStringLiteral("Отчёт магазина «") + shopName + QStringLiteral("» за ") + periodLabel;

    // The plain text: subject, period, a blank line, one row per figure, a blank line, the
    // closing, and the signature.
    QStringList lines = {letter.subject, QStringLiteral("Период: ") + periodLabel, QString()};
    for (const auto& [label, value] : rows)
        lines.append(label + QStringLiteral(": ") + value);
    lines << QString() << closing << signature;
    letter.text = lines.join(u'\n');

    const QString cell = QStringLiteral("padding:6px 10px;border-bottom:1px solid #dddddd;");
    QString html = QStringLiteral("<html><body style=\"margin:0;padding:16px;background-color:#ffffff;\">"
                                  "<div style=\"font-family:Arial, Helvetica, sans-serif;font-size:14px;"
                                  "line-height:1.45;color:#000000;max-width:640px;\">");
    // Every piece of text that comes from data is escaped before it enters the html.
    html += QStringLiteral("<p style=\"margin:0 0 4px 0;font-weight:bold;\">") + escapeHtml(letter.subject) +
            QStringLiteral("</p>");
    html += QStringLiteral("<p style=\"margin:0 0 14px 0;\">Период: ") + escapeHtml(periodLabel) +
            QStringLiteral("</p>");
    html += QStringLiteral(
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"border-collapse:collapse;"
        "width:100%;font-size:14px;color:#000000;\">");
    for (const auto& [label, value] : rows) {
        html += QStringLiteral("<tr><td style=\"") + cell + QStringLiteral("\">") + escapeHtml(label) +
                QStringLiteral("</td><td style=\"") + cell +
                QStringLiteral("text-align:right;white-space:nowrap;\">") + escapeHtml(value) +
                QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table><p style=\"margin:14px 0 0 0;\">") + escapeHtml(closing) +
            QStringLiteral("</p>");
    html += QStringLiteral("<p style=\"margin:14px 0 0 0;font-size:12px;color:#555555;\">") + signature +
            QStringLiteral("</p></div></body></html>");
    letter.html = html;
    return letter;
}

QStringList ReportDeliveryService::_secrets()
{
    // Trimmed as the token is when sent, so a match against a reply finds it.
    return {m_repository.reportMailToken(SecretReader()).trimmed(),
            m_repository.reportMailPassword(SecretReader())};
}

QString ReportDeliveryService::_shown(const QString& failure)
{
    // The reply is shortened first; if it reveals either secret, only the generic notSent is
    // shown.
    const QString shown = report_mail::shortReply(failure);
    return report_mail::revealsSecret(shown, _secrets()) ? notSent : shown;
}

QDateTime ReportDeliveryService::nextAttemptAt() const
{
    return m_repository.reportMailBookkeeping().retryAt;
}

// The order matters. Busy or disabled means nothing happens. A settings error is recorded with no
// retry. An already sent key is skipped. A pending retry of the same key waits for its time. A new
// key goes at once, even while another period waits for a retry.
void ReportDeliveryService::checkSchedule()
{
    if (m_busy)
        return;
    const ReportMailSettings mail = m_repository.reportMailSettings();
    if (!mail.enabled)
        return;
    const QDateTime now = m_repository.clock().now();
    std::optional<ScheduledReportPeriod> period;
    try {
        period = latestDuePeriod(mail, now);
    } catch (const UserError& e) {
        m_repository.recordReportMailError(e.message());
        return;
    }
    const ReportMailBookkeeping book = m_repository.reportMailBookkeeping();
    if (!period || period->key == book.lastPeriod)
        return;
    // A retry is also passed as reuseContent, so the same report is sent again rather than
    // rebuilt.
    const bool retry = period->key == book.retryPeriod;
    if (retry && book.retryAt.isValid() && now < book.retryAt)
        return;

    BusyGuard busy(m_busy);
    QString failure;
    try {
        _deliver(period->from, period->to, period->label, mail.sections, retry);
    } catch (const UserError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // On success the cached report is dropped, so the next period builds its own.
    if (failure.isEmpty()) {
        m_repository.recordReportMailSent(now, period->key);
        m_cached.reset();
        return;
    }
    failure = _shown(failure);
    qWarning("report mail: scheduled letter not sent: %s", qUtf8Printable(failure));
    m_repository.recordReportMailError(failure);
    // Counts consecutive failures of one key. For example, a third failure in a row waits
    // backOffMinutes[2] = 5 minutes before the next try.
    const int failures = retry ? book.retryFailures + 1 : 1;
    m_repository.recordReportMailRetry(
        period->key, failures, now.addSecs(60LL * backOffMinutes.value(failures - 1, backOffMinutes.last())));
}

void ReportDeliveryService::sendNow(const QDate& from, const QDate& to, const QList<ReportSection>& sections)
{
    const QString label = dayText(from) + QStringLiteral(" — ") + dayText(to);
    // The label shows both days even when from and to are the same.
    _sendAtOnce([&] { _deliver(from, to, label, sections, false); });
}

void ReportDeliveryService::sendTest()
{
    const QDate today = m_repository.clock().now().date();
    // A test covers today only, with no sections.
    _sendAtOnce([&] { _deliver(today, today, dayText(today), {}, false, true); });
}

// Refuses with alreadySending while a sending runs. Every failure is shortened, logged, recorded
// and thrown again as UserError with the shown text. Success records only the time, with no period
// key.
void ReportDeliveryService::_sendAtOnce(const std::function<void()>& deliver)
{
    if (m_busy)
        throw UserError(alreadySending);
    BusyGuard busy(m_busy);
    try {
        deliver();
    } catch (const std::exception& e) {
        const auto* user = dynamic_cast<const UserError*>(&e);
        // A UserError's message is preferred to what().
        const QString message = _shown(user ? user->message() : QString::fromUtf8(e.what()));
        qWarning("report mail: letter not sent: %s", qUtf8Printable(message));
        m_repository.recordReportMailError(message);
        throw UserError(message);
    }
    m_repository.recordReportMailSent(m_repository.clock().now());
}

void ReportDeliveryService::_deliver(const QDate& from, const QDate& to, const QString& label,
                                     const QList<ReportSection>& sections, bool reuseContent, bool test)
{
    const ReportMailSettings mail = m_repository.reportMailSettings();
    const ShopRequisites shop = m_repository.shopRequisites();
    const bool service = mail.way == ReportMailWay::service;
    // The service way needs an address, a stored token, and an address that
    // isAcceptedServiceAddress allows.
    if (service &&
        (m_config.baseUrl.isEmpty() || !mail.tokenSet || !isAcceptedServiceAddress(m_config.baseUrl)))
        throw UserError(mailNotConnected);
    const QString problem = report_mail::connectionProblem(mail);
    if (!problem.isEmpty())
        throw UserError(problem);
    const QStringList recipients = parseRecipients(mail.recipients);
    if (recipients.isEmpty())
        throw UserError(noRecipients);
    const QDateTime now = m_repository.clock().now();
    // Recorded before the report is built, so an attempt counts even when building or sending then
    // fails.
    m_repository.recordReportMailAttempt(now);

    const QString shopName = shopNameOf(shop);
    ReportMailContent testContent;
    // A test builds no report: its empty content has no pdf, so the letter says nothing of an
    // attachment.
    if (!test) {
        // A retry of the same period sends the report built for its first attempt.
        if (!(reuseContent && m_cached && m_cached->from == from && m_cached->to == to &&
              m_cached->sections == sections)) {
            // Cleared before building, so if building throws, no report from another period stays
            // cached.
            m_cached.reset();
            m_cached = CachedContent{from, to, sections, m_buildContent({from, to, sections, shop})};
        }
    }
    // On the non-test path m_cached has been set just above.
    const ReportMailContent& content = test ? testContent : m_cached->content;
    const ReportMailFigures& figures = content.figures;
    ReportLetter letter = buildLetter(label, shopName, figures, !content.pdf.isEmpty());
    if (test) {
        letter.subject =
            QStringLiteral("Проверка отправки отчётов магазина «") + shopName + QStringLiteral("»");
        letter.text = QStringLiteral("Это пробное письмо: отчёты магазина «") + shopName +
                      QStringLiteral("» будут приходить на этот адрес.\n\n") + signature;
        letter.html = QStringLiteral("<html><body><p>") +
                      escapeHtml(letter.text).replace(u'\n', QStringLiteral("<br>")) +
                      QStringLiteral("</p></body></html>");
    }
    if (!service) {
        // By mailbox only the plain text and the pdf go out.
        _sendThroughMailbox(mail, recipients, shopName, letter, content.pdf, reportFileName(from, to));
        return;
    }
    const QString token = m_repository.reportMailToken(SecretReader()).trimmed();

    // Amounts are sent as JSON numbers.
    const auto money = [](const Money& amount) { return jsonValue(amount.toDouble()); };
    QJsonArray top;
    // Product lists are filled only for the sections asked for; the others go as empty arrays.
    if (sections.contains(ReportSection::topProducts)) {
        for (const auto& product : figures.topProducts)
            top.append(QJsonObject{{QStringLiteral("name"), product.name},
                                   {QStringLiteral("quantity"), product.quantity},
                                   {QStringLiteral("revenue"), product.revenue.toDouble()}});
    }
    QJsonArray low;
    if (sections.contains(ReportSection::lowStock)) {
        for (const auto& product : figures.lowStock)
            low.append(QJsonObject{{QStringLiteral("name"), product.name},
                                   {QStringLiteral("stock"), product.stock},
                                   {QStringLiteral("minStock"), product.minStock},
                                   {QStringLiteral("unit"), product.unit}});
    }
    QStringList sectionNames;
    for (const ReportSection section : sections)
        sectionNames.append(ReportSectionValue::name(section));
    // Sections this sender never fills are sent as empty arrays.
    const QByteArray none = "[]";
    // Members go in this fixed order. With no pdf, base64 is an empty string.
    const QByteArray payload = jsonObject({
        {QStringLiteral("subject"), jsonValue(letter.subject)},
        {QStringLiteral("text"), jsonValue(letter.text)},
        {QStringLiteral("html"), jsonValue(letter.html)},
        {QStringLiteral("pdf"),
         jsonObject({{QStringLiteral("filename"), jsonValue(reportFileName(from, to))},
                     {QStringLiteral("base64"), jsonValue(QString::fromLatin1(content.pdf.toBase64()))}})},
        {QStringLiteral("recipients"), jsonValue(QJsonArray::fromStringList(recipients))},
        {QStringLiteral("shopName"), jsonValue(shopName)},
        {QStringLiteral("period"), jsonObject({{QStringLiteral("from"), jsonValue(dayText(from))},
                                               {QStringLiteral("to"), jsonValue(dayText(to))},
                                               {QStringLiteral("label"), jsonValue(label)}})},
        {QStringLiteral("generatedAt"), jsonValue(localStamp(now))},
        {QStringLiteral("sections"), jsonValue(QJsonArray::fromStringList(sectionNames))},
        {QStringLiteral("summary"),
         jsonObject({{QStringLiteral("revenue"), money(figures.revenue)},
                     {QStringLiteral("cost"), money(figures.cost)},
                     {QStringLiteral("profit"), money(figures.profit)},
                     {QStringLiteral("salesCount"), QByteArray::number(figures.salesCount)},
                     {QStringLiteral("avgCheck"), money(figures.avgCheck)},
                     {QStringLiteral("stockValue"), money(figures.stockValue)},
                     {QStringLiteral("productCount"), QByteArray::number(figures.productCount)}})},
        {QStringLiteral("topProducts"), jsonValue(top)},
        {QStringLiteral("lowStock"), jsonValue(low)},
        {QStringLiteral("products"), none},
        {QStringLiteral("documents"), none},
        {QStringLiteral("employees"), none},
        {QStringLiteral("cashMovements"), none},
        {QStringLiteral("stockMovements"), none},
    });

    QString base = m_config.baseUrl.toString();
    // A trailing slash is dropped so the path joins with exactly one slash.
    if (base.endsWith(u'/'))
        base.chop(1);
    QNetworkRequest request{QUrl(base + QStringLiteral("/reports/send"))};
    // The token goes to this address alone: a redirect is never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    const HttpOutcome outcome = runHttpExchange(*m_network, request, "POST", payload, m_config.limitMs);
    if (outcome.timedOut)
        throw UserError(mailTooSlow);
    // Status 0 means no HTTP reply came back at all.
    if (outcome.status == 0)
        throw UserError(mailNoConnection);
    const QJsonObject reply = QJsonDocument::fromJson(outcome.body).object();
    // Success needs both a status below 400 and "ok": true. A body that is not a JSON object
    // counts as a refusal.
    if (outcome.status < 400 && reply.value(QStringLiteral("ok")) == QJsonValue(true))
        return;
    const QString refused = QStringLiteral("Сервер не отправил отчёт (%1)").arg(outcome.status);
    // The service's own words, unless they echo the token in any form.
    const QString error = report_mail::shortReply(reply.value(QStringLiteral("error")).toString());
    // An empty or secret-revealing error gives the refusal with the status number instead.
    if (error.isEmpty() || report_mail::revealsSecret(error, {token}))
        throw UserError(refused);
    throw UserError(error);
}

void ReportDeliveryService::_sendThroughMailbox(const ReportMailSettings& mail, const QStringList& recipients,
                                                const QString& shopName, const ReportLetter& letter,
                                                const QByteArray& pdf, const QString& fileName)
{
    const QString sender = mail.smtp.senderAddress();
    MailMessage message{.fromName = shopName,
                        .fromAddress = sender,
                        .to = recipients,
                        .subject = letter.subject,
                        .text = letter.text,
                        .attachmentName = pdf.isEmpty() ? QString() : fileName,
                        .attachment = pdf,
                        .date = m_repository.clock().now()};
    smtp_mail::send({.server = mail.smtp,
                     .password = m_repository.reportMailPassword(SecretReader()),
                     .from = sender,
                     .to = recipients,
                     .message = mail_message::render(message),
                     .limitMs = m_config.limitMs,
                     .caFile = m_config.smtpCaFile});
}

} // namespace vildo
