/*
 * Drives ReportDeliveryService against a local HTTP server and a repository test database. It uses
 * a fixed clock and a report builder that returns canned figures and a fake PDF while counting how
 * often it runs. The static parsers and the letter builder are tested on their own. The service
 * tests set settings rows and plan the server's reply for the send path. They then check the
 * request payload, the error message the user sees, and the bookkeeping settings the service
 * writes. Later tests cover the schedule, retry back-off across a restart, one send at a time, and
 * keeping the bearer token out of everything but the header.
 */
#include "data/services/report_delivery_service.h"
#include "fixtures/local_http_server.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace vildo;
using namespace vildo::test;

namespace {

// A 64-character value; the tests search for it, and for slices of it, in logs, request bodies and
// stored rows.
const QString token = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QByteArray sendPath = "/api/vildo2/reports/send";

// Runs the action and returns the message of the UserError it throws, or an empty string when it
// throws none; other exception types pass through.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UserError& e) {
        return e.message();
    }
    return {};
}

// Every message the program logs while it lives.
class CapturedLog
{
public:
    // Clears what an earlier instance captured, then routes every Qt message into the shared list,
    // keeping the previous handler so it can be restored.
    CapturedLog()
    {
        lines().clear();
        // qInstallMessageHandler takes a plain function pointer, so the lambda captures nothing
        // and appends through the static list instead.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
    }
    // Puts back the handler that was active before construction, so later tests log as usual.
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    // A function-local static lets the capture-free handler reach the list; it lives for the whole
    // program and every CapturedLog shares it.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// Each test starts at 15.05.2024 10:00 with two recipients, a shop name and the token stored, and
// with a service pointed at the local server.
class ReportDeliveryTest : public RepositoryTest
{
protected:
    LocalHttpServer server;
    // Counts report builds, so tests can tell a reused PDF from a freshly built one and show that
    // rejected sends built nothing.
    int builds = 0;
    std::unique_ptr<ReportDeliveryService> service;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock->set(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        setSetting("report_email_recipients", "Owner@Shop.ru; buh@shop.ru");
        setSetting("shop_name", "Ромашка");
        setSetting(QStringLiteral("report_email_token"), token);
        service = makeService();
    }

    std::unique_ptr<ReportDeliveryService> makeService(ReportDeliveryConfig config = {})
    {
        // An empty base URL becomes the local server's /api/vildo2/ address, which together with
        // sendPath gives the route the server answers.
        if (config.baseUrl.isEmpty())
            config.baseUrl = server.url("/api/vildo2/");
        // A limit of 40 000 ms is cut to 2 000 ms so a server that never answers does not stall
        // the test; other limits, such as 300, pass through unchanged.
        if (config.limitMs == 40'000)
            config.limitMs = 2'000;
        return std::make_unique<ReportDeliveryService>(
            *repo,
            [this](const ReportMailRequest& request) {
                ++builds;
                ReportMailContent content;
                // The PDF bytes end with the period start, so the payload check can see which
                // period the builder was asked for.
                content.pdf = "%PDF-1.4 report " + request.from.toString(Qt::ISODate).toUtf8();
                // Amounts are in minor units: 1234567 is 12 345,67 revenue, and the profit of 2
                // 345,67 is revenue less the cost of 10 000,00.
                content.figures.revenue = Money::fromMinor(1234567);
                content.figures.cost = Money::fromMinor(1000000);
                content.figures.profit = Money::fromMinor(234567);
                content.figures.salesCount = 42;
                content.figures.avgCheck = Money::fromMinor(29394);
                content.figures.stockValue = Money::fromMinor(5000000);
                content.figures.productCount = 7;
                content.figures.topProducts = {{"Молоко", 12, Money::fromMinor(110000)}};
                content.figures.lowStock = {{"Хлеб", 1, 5, "шт"}};
                return content;
            },
            config);
    }

    void setSetting(const QString& key, const QString& value)
    {
        // Upsert: a second call for the same key replaces its value instead of failing on the key
        // conflict.
        db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value"),
                 {key, value});
    }
    void removeSetting(const QString& key)
    {
        db().run(QStringLiteral("DELETE FROM settings WHERE key = ?"), {key});
    }
    QString setting(const QString& key) { return test::storedSetting(db(), key, QStringLiteral("<none>")); }

    void reply(int status, const QByteArray& body)
    {
        server.route(sendPath, {.status = status, .body = body});
    }
    QJsonObject lastPayload() const
    {
        // Parses the body of the newest request the server received, so at least one request must
        // exist.
        return QJsonDocument::fromJson(server.requests().last().body).object();
    }
};

TEST(ReportDeliveryParsing, Recipients)
{
    EXPECT_EQ(ReportDeliveryService::parseRecipients("A@Shop.ru; a@shop.ru ,b@shop.ru\n"),
              QStringList({"a@shop.ru", "b@shop.ru"}));
    // Separators alone give an empty list, not an error; the missing-recipient message comes from
    // sendNow instead, as the configuration test shows.
    EXPECT_TRUE(ReportDeliveryService::parseRecipients(" ,; ").isEmpty());
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The message quotes the address lower-cased, and six addresses go over the limit of five.
    const Case failing[] = {
        {"a@shop", "Неверный адрес электронной почты: a@shop"},
        {"ok@shop.ru BAD@@x.ru", "Неверный адрес электронной почты: bad@@x.ru"},
        {"1@a.ru 2@a.ru 3@a.ru 4@a.ru 5@a.ru 6@a.ru", "Можно указать не больше 5 получателей"},
    };
    for (const auto& c : failing)
        EXPECT_EQ(errorOf([&] { ReportDeliveryService::parseRecipients(c.text); }), c.message) << c.text;
}

TEST(ReportDeliveryParsing, Times)
{
    // Times come back sorted and with duplicates removed.
    EXPECT_EQ(ReportDeliveryService::parseTimes("21:00, 09:00, 09:00"),
              QList<QTime>({QTime(9, 0), QTime(21, 0)}));
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The hour needs two digits and must fall within 00–23, and minutes within 00–59; seven times
    // go over the limit of six a day.
    const Case failing[] = {
        {"9:00", "Неверное время отчёта: 9:00"},
        {"24:00", "Неверное время отчёта: 24:00"},
        {"12:60", "Неверное время отчёта: 12:60"},
        {"01:00 02:00 03:00 04:00 05:00 06:00 07:00", "Можно указать не больше 6 отправок в день"},
    };
    for (const auto& c : failing)
        EXPECT_EQ(errorOf([&] { ReportDeliveryService::parseTimes(c.text); }), c.message) << c.text;
}

// The schedule as stored, read by the settings store, gives the period due.
TEST_F(ReportDeliveryTest, DuePeriodsAtTheirMoments)
{
    struct Case
    {
        const char* frequency;
        const char* times; // nullptr: only the older single-time key is present
        QDateTime now;
        QString key;
        QDate from;
        QDate to;
        QString label;
    };
    const QDate wed(2024, 5, 15);
    // At 08:00 on the 15th no moment of that day has come yet, so the due one is 21:00 on the
    // 14th, a later moment that reports the 14th itself. From 09:00 on, the 15th's first moment is
    // due and reports the 14th.
    const Case cases[] = {
        // The day's first letter reports the whole day before; later ones report today.
        {"daily",
         "09:00, 21:00",
         {wed, QTime(8, 0)},
         "daily:14.05.2024@21:00",
         wed.addDays(-1),
         wed.addDays(-1),
         "14.05.2024"},
        {"daily",
         "09:00, 21:00",
         {wed, QTime(9, 0)},
         "daily:15.05.2024@09:00",
         wed.addDays(-1),
         wed.addDays(-1),
         "14.05.2024"},
        {"daily",
         "09:00, 21:00",
         {wed, QTime(15, 0)},
         "daily:15.05.2024@09:00",
         wed.addDays(-1),
         wed.addDays(-1),
         "14.05.2024"},
        {"daily", "09:00, 21:00", {wed, QTime(21, 5)}, "daily:15.05.2024@21:00", wed, wed, "15.05.2024"},
        {"daily",
         "09:00, 13:00, 18:00",
         {wed, QTime(13, 0)},
         "daily:15.05.2024@13:00",
         wed,
         wed,
         "15.05.2024"},
        {"daily",
         "09:00",
         {wed, QTime(8, 0)},
         "daily:14.05.2024@09:00",
         wed.addDays(-2),
         wed.addDays(-2),
         "13.05.2024"},
        {"daily",
         nullptr,
         {wed, QTime(15, 0)},
         "daily:15.05.2024",
         wed.addDays(-1),
         wed.addDays(-1),
         "14.05.2024"},
        {"anything",
         "09:00",
         {wed, QTime(10, 0)},
         "daily:15.05.2024@09:00",
         wed.addDays(-1),
         wed.addDays(-1),
         "14.05.2024"},
        {"weekly",
         "09:00",
         {wed, QTime(10, 0)},
         "weekly:13.05.2024@09:00",
         {2024, 5, 6},
         {2024, 5, 12},
         "06.05.2024 — 12.05.2024"},
        {"weekly",
         "09:00",
         {{2024, 5, 13}, QTime(8, 0)},
         "weekly:06.05.2024@09:00",
         {2024, 4, 29},
         {2024, 5, 5},
         "29.04.2024 — 05.05.2024"},
        {"monthly",
         "09:00",
         {{2024, 3, 15}, QTime(10, 0)},
         "monthly:01.03.2024@09:00",
         {2024, 2, 1},
         {2024, 2, 29},
         "01.02.2024 — 29.02.2024"},
        {"monthly",
         "09:00",
         {{2024, 1, 1}, QTime(8, 0)},
         "monthly:01.12.2023@09:00",
         {2023, 11, 1},
         {2023, 11, 30},
         "01.11.2023 — 30.11.2023"},
    };
    // With only 09:00, 08:00 falls back to the 14th's first moment, which reports the 13th.
    // Without the times key, the old single time gives a key with no @time. An unknown frequency
    // is treated as daily. Weekly moments fall on Mondays and report the previous Monday to
    // Sunday. Monthly moments fall on the 1st and report the previous month: 29 days for February
    // 2024, and November for a check on 1 January before 09:00.
    for (const auto& c : cases) {
        setSetting("report_email_frequency", c.frequency);
        // The older single-time key is always written, so the cases with the times key show that
        // the times key wins over it.
        setSetting("report_email_time", "09:00");
        if (c.times)
            setSetting("report_email_times", c.times);
        else
            removeSetting("report_email_times");
        const auto period = ReportDeliveryService::latestDuePeriod(repo->reportMailSettings(), c.now);
        ASSERT_TRUE(period) << c.key.toStdString();
        EXPECT_EQ(period->key, c.key);
        EXPECT_EQ(period->from, c.from) << c.key.toStdString();
        EXPECT_EQ(period->to, c.to) << c.key.toStdString();
        EXPECT_EQ(period->label, c.label) << c.key.toStdString();
    }
    removeSetting("report_email_frequency");
    removeSetting("report_email_time");
    setSetting("report_email_times", " ");
    // With no frequency, no single time and a blank times list, nothing is due.
    EXPECT_FALSE(ReportDeliveryService::latestDuePeriod(repo->reportMailSettings(), {wed, QTime(10, 0)}));
}

TEST(ReportDeliveryLetter, TextAndEscapedHtml)
{
    ReportMailFigures figures;
    figures.revenue = Money::fromMinor(1234567);
    figures.cost = Money::fromMinor(1000000);
    figures.salesCount = 42;
    figures.avgCheck = Money::fromMinor(29394);
    figures.stockValue = Money::fromMinor(5000000);
    // Passing true gives the text that ends with the automatic-sending notice; false gives the
    // shorter closing line checked below.
    const auto letter =
        ReportDeliveryService::buildLetter("14.05.2024", "Ромашка & <Ко> \"1\"", figures, true);
    EXPECT_EQ(letter.subject, "Отчёт магазина «Ромашка & <Ко> \"1\"» за 14.05.2024");
    // Amounts use a no-break space both as the thousands separator and before руб., so a number is
    // never wrapped away from its unit. The subject and the text keep the shop name unescaped.
    EXPECT_EQ(
        letter.text,
        QStringLiteral("Отчёт магазина «Ромашка & <Ко> \"1\"» за 14.05.2024\n"
                       "Период: 14.05.2024\n\n"
                       "Выручка: 12\u00A0345,67\u00A0руб.\n"
                       "Прибыль: 2\u00A0345,67\u00A0руб.\n"
                       "Продаж: 42\n"
                       "Средняя сумма продажи: 293,94\u00A0руб.\n"
                       "Стоимость остатков: 50\u00A0000,00\u00A0руб.\n\n"
                       "Полный отчёт — во вложении, файл PDF.\n"
                       "Письмо отправлено программой «Вилдо» автоматически, отвечать на него не нужно."));
    // Only the HTML part escapes &, <, > and the double quote, and it is a single line with inline
    // styles.
    EXPECT_TRUE(letter.html.contains("Ромашка &amp; &lt;Ко&gt; &quot;1&quot;"));
    EXPECT_FALSE(letter.html.contains("<Ко>"));
    EXPECT_FALSE(letter.html.contains('\n'));
    EXPECT_TRUE(
        letter.html.startsWith("<html><body style=\"margin:0;padding:16px;background-color:#ffffff;\">"));
    EXPECT_TRUE(
        letter.html.contains("<td style=\"padding:6px 10px;border-bottom:1px solid #dddddd;text-align:right;"
                             "white-space:nowrap;\">42</td>"));
    const auto plain = ReportDeliveryService::buildLetter("x", "y", figures, false);
    EXPECT_TRUE(plain.text.contains("\nОтчёт сформирован программой «Вилдо».\n"));
    // The JSON starts with the subject key, matching the request-body prefix checked in the send
    // test.
    EXPECT_TRUE(letter.toJson().startsWith("{\"subject\":"));
}

TEST_F(ReportDeliveryTest, SendNowPostsTheLetterWithItsPdf)
{
    reply(200, R"({"ok":true})");
    // Only the summary and top products are asked for, so the low-stock list goes out empty
    // although the builder filled it, while cashMovements is still sent as an array.
    service->sendNow({2024, 5, 1}, {2024, 5, 14}, {ReportSection::summary, ReportSection::topProducts});

    ASSERT_EQ(server.requestsTo(sendPath), 1);
    const auto& request = server.requests().last();
    EXPECT_EQ(request.method, "POST");
    // The token travels only as a Bearer authorization header.
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(request.headers.value("content-type"), "application/json");
    EXPECT_TRUE(request.body.startsWith(
        "{\"subject\":\"Отчёт магазина «Ромашка» за 01.05.2024 — 14.05.2024\",\"text\":"));
    const auto payload = lastPayload();
    // The file name carries both period dates in ISO form.
    EXPECT_EQ(payload["pdf"]["filename"].toString(), "otchet-2024-05-01-2024-05-14.pdf");
    EXPECT_EQ(QByteArray::fromBase64(payload["pdf"]["base64"].toString().toLatin1()),
              "%PDF-1.4 report 2024-05-01");
    EXPECT_EQ(payload["recipients"].toArray(), QJsonArray({"owner@shop.ru", "buh@shop.ru"}));
    EXPECT_EQ(payload["shopName"].toString(), "Ромашка");
    EXPECT_EQ(payload["period"]["label"].toString(), "01.05.2024 — 14.05.2024");
    // generatedAt and the stored times come from the fixed clock, not from the wall clock.
    EXPECT_EQ(payload["generatedAt"].toString(), "2024-05-15T10:00:00");
    EXPECT_DOUBLE_EQ(payload["summary"]["revenue"].toDouble(), 12345.67);
    EXPECT_EQ(payload["summary"]["salesCount"].toInt(), 42);
    EXPECT_EQ(payload["topProducts"].toArray().size(), 1);
    EXPECT_TRUE(payload["lowStock"].toArray().isEmpty());
    EXPECT_TRUE(payload["cashMovements"].isArray());

    EXPECT_EQ(setting("report_email_last_sent_at"), "2024-05-15T10:00:00");
    EXPECT_EQ(setting("report_email_last_attempt_at"), "2024-05-15T10:00:00");
    EXPECT_EQ(setting("report_email_last_error"), "");
    // A manual send records its success time and attempt time and clears the error, but leaves the
    // scheduled period marker unset.
    EXPECT_EQ(setting("report_email_last_period"), "<none>");
}

TEST_F(ReportDeliveryTest, EveryFailureEndsInItsSentence)
{
    LocalHttpServer elsewhere;
    elsewhere.route("/steal", {.body = R"({"ok":true})"});
    struct Case
    {
        const char* name;
        PlannedReply reply;
        QString message;
    };
    // Success needs a 2xx status and ok exactly true. A server error text is shown as given, any
    // other failure as the status in brackets, and a hang as the timeout sentence.
    const Case cases[] = {
        {"no ok", {.status = 200, .body = "{}"}, "Сервер не отправил отчёт (200)"},
        {"ok not true", {.status = 200, .body = R"({"ok":"true"})"}, "Сервер не отправил отчёт (200)"},
        {"refused with reason",
         {.status = 500, .body = R"({"error":"Превышен лимит писем"})"},
         "Превышен лимит писем"},
        {"ok with error status", {.status = 502, .body = R"({"ok":true})"}, "Сервер не отправил отчёт (502)"},
        {"not json", {.status = 500, .body = "<html>"}, "Сервер не отправил отчёт (500)"},
        {"redirect to another host",
         {.status = 307, .headers = {{"Location", elsewhere.url("/steal").toString().toUtf8()}}},
         "Сервер не отправил отчёт (307)"},
        {"silent", {.hang = true}, "Сервер почтовых отчётов не ответил вовремя"},
    };
    auto quick = makeService({.limitMs = 300});
    for (const auto& c : cases) {
        server.route(sendPath, c.reply);
        EXPECT_EQ(userErrorOf([&] {
                      quick->sendNow({2024, 5, 1}, {2024, 5, 1}, {ReportSection::summary});
                  }),
                  c.message)
            << c.name;
        // Each shown message is also stored as the last error.
        EXPECT_EQ(setting("report_email_last_error"), c.message) << c.name;
    }
    // The redirect is not followed, so the other server never receives the letter or its header.
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A server created and destroyed in this block leaves a port nothing listens on, giving a
    // refused connection rather than a timeout.
    quint16 closedPort = 0;
    {
        LocalHttpServer gone;
        closedPort = gone.port();
    }
    auto unreachable =
        makeService({.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort))});
    EXPECT_EQ(userErrorOf([&] {
                  unreachable->sendNow({2024, 5, 1}, {2024, 5, 1}, {});
              }),
              "Нет связи с сервером почтовых отчётов");
}

TEST_F(ReportDeliveryTest, ConfigurationAndRecipientsAreCheckedBeforeAnything)
{
    reply(200, R"({"ok":true})");
    struct Case
    {
        const char* name;
        QString base;
        QString storedToken;
        QString recipients;
        QString message;
    };
    const QString local = server.url("/api").toString();
    // The local server's http address is accepted, while http to another host counts as not
    // connected, the same as a missing base URL or token.
    const Case cases[] = {
        {"no base", "", token, "a@b.ru", "Сервер почтовых отчётов ещё не подключён"},
        {"no token", local, "", "a@b.ru", "Сервер почтовых отчётов ещё не подключён"},
        {"plain http on the internet", "http://mail.example.org/api", token, "a@b.ru",
         "Сервер почтовых отчётов ещё не подключён"},
        {"no recipients", local, token, " ; ", "Укажите электронную почту получателя"},
        {"bad recipient", local, token, "a@b", "Неверный адрес электронной почты: a@b"},
    };
    for (const auto& c : cases) {
        setSetting(QStringLiteral("report_email_token"), c.storedToken);
        setSetting("report_email_recipients", c.recipients);
        ReportDeliveryConfig config;
        config.baseUrl = QUrl(c.base);
        auto configured = std::make_unique<ReportDeliveryService>(
            *repo,
            [this](const ReportMailRequest&) {
                ++builds;
                return ReportMailContent{};
            },
            config);
        EXPECT_EQ(userErrorOf([&] {
                      configured->sendNow({2024, 5, 1}, {2024, 5, 1}, {});
                  }),
                  c.message)
            << c.name;
        // A rejected configuration records no attempt time, sends nothing and, as the checks after
        // the loop show, never calls the builder.
        EXPECT_EQ(setting("report_email_last_attempt_at"), "<none>") << c.name;
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(builds, 0);
}

TEST_F(ReportDeliveryTest, SecondSendWhileOneRunsIsRefused)
{
    server.route(sendPath, {.hang = true});
    auto quick = makeService({.limitMs = 300});
    QString second;
    // The zero timer can fire only while the first send is still waiting on the hanging server, so
    // it starts a second send from inside the first one's wait.
    QTimer::singleShot(0, [&] {
        second = userErrorOf([&] { quick->sendNow({2024, 5, 1}, {2024, 5, 1}, {}); });
    });
    EXPECT_EQ(userErrorOf([&] {
                  quick->sendNow({2024, 5, 1}, {2024, 5, 1}, {});
              }),
              "Сервер почтовых отчётов не ответил вовремя");
    EXPECT_EQ(second, "Отчёт уже отправляется");
    // Free again afterwards.
    reply(200, R"({"ok":true})");
    // After the timeout the busy state is released and the next send succeeds; an empty string
    // means no UserError was thrown.
    EXPECT_EQ(userErrorOf([&] { quick->sendNow({2024, 5, 1}, {2024, 5, 1}, {}); }), "");
}

TEST_F(ReportDeliveryTest, ScheduledSendMarksItsPeriodOnce)
{
    reply(200, R"({"ok":true})");
    // Scheduled sending needs report_email_enabled; without it checkSchedule sends nothing.
    service->checkSchedule();
    EXPECT_TRUE(server.requests().isEmpty()) << "the schedule is off by default";

    setSetting("report_email_enabled", "1");
    setSetting("report_email_times", "09:00, 21:00");
    service->checkSchedule();
    // The second check finds the period key already stored as sent and does nothing.
    service->checkSchedule();
    ASSERT_EQ(server.requestsTo(sendPath), 1);
    EXPECT_EQ(lastPayload()["period"].toObject()["label"].toString(), "14.05.2024");
    EXPECT_EQ(setting("report_email_last_period"), "daily:15.05.2024@09:00");
    EXPECT_EQ(setting("report_email_last_sent_at"), "2024-05-15T10:00:00");

    // By 21:01 the 21:00 moment is due, a later moment of the day, so it reports the 15th itself.
    clock->set(QDateTime(QDate(2024, 5, 15), QTime(21, 1)));
    service->checkSchedule();
    ASSERT_EQ(server.requestsTo(sendPath), 2);
    EXPECT_EQ(lastPayload()["period"].toObject()["label"].toString(), "15.05.2024");
    EXPECT_EQ(setting("report_email_last_period"), "daily:15.05.2024@21:00");
}

TEST_F(ReportDeliveryTest, FailedScheduledSendBacksOffAndReusesItsPdf)
{
    setSetting("report_email_enabled", "1");
    reply(503, R"({"error":"Сервис недоступен"})");
    const QDateTime start = clock->now();
    // After each failure the next try waits 1, 2, 5 and 15 minutes, then 60 minutes, and stays at
    // 60 after that.
    const int expectedWaits[] = {1, 2, 5, 15, 60, 60};
    service->checkSchedule();
    int attempts = 1;
    for (int wait : expectedWaits) {
        ASSERT_EQ(service->nextAttemptAt(), clock->now().addSecs(wait * 60));
        // One second short of the wait no request goes out; the full wait lets exactly one more
        // through.
        clock->advanceSeconds(wait * 60 - 1);
        service->checkSchedule();
        EXPECT_EQ(server.requestsTo(sendPath), attempts) << "retried before " << wait << " minutes";
        clock->advanceSeconds(1);
        service->checkSchedule();
        EXPECT_EQ(server.requestsTo(sendPath), ++attempts) << wait;
    }
    // Seven attempts but one build: the retries reuse the PDF of the first attempt.
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(setting("report_email_last_error"), "Сервис недоступен");
    // The period stays unmarked until a send succeeds, so it is retried rather than skipped.
    EXPECT_EQ(setting("report_email_last_period"), "<none>");

    // A restart keeps waiting: the back-off is read from the settings with the clock.
    service = makeService();
    // The last wait was 60 minutes from the seventh attempt, so after 59 minutes one minute is
    // left and the new service still holds back.
    clock->advanceSeconds(59 * 60);
    service->checkSchedule();
    EXPECT_EQ(server.requestsTo(sendPath), attempts);
    EXPECT_EQ(service->nextAttemptAt(), clock->now().addSecs(60));

    reply(200, R"({"ok":true})");
    clock->advanceSeconds(60);
    service->checkSchedule();
    // Success stores the period key, clears the error and leaves no retry pending.
    EXPECT_EQ(setting("report_email_last_period"), "daily:15.05.2024@09:00");
    EXPECT_EQ(setting("report_email_last_error"), "");
    EXPECT_FALSE(service->nextAttemptAt().isValid());
    EXPECT_EQ(builds, 2) << "the restarted service builds the report afresh";
    EXPECT_GT(clock->now(), start);
}

TEST_F(ReportDeliveryTest, TokenNeverLeavesTheRequestHeader)
{
    CapturedLog log;
    QString split = token;
    // A newline in the middle of the echoed token checks that matching goes across line breaks.
    split.insert(32, QStringLiteral("\n"));
    struct Case
    {
        const char* name;
        QString error;
        QString shown;
    };
    // Any echo of the token, whether whole, upper-cased, split or an eight-character slice,
    // replaces the server's text with the generic 401 sentence. A 5 000 000-character text is cut
    // to 299 characters plus an ellipsis.
    const Case cases[] = {
        {"echoed", QStringLiteral("Неверный токен ") + token, "Сервер не отправил отчёт (401)"},
        {"upper-cased", QStringLiteral("Неверный токен ") + token.toUpper(),
         "Сервер не отправил отчёт (401)"},
        {"split", QStringLiteral("Неверный токен: ") + split, "Сервер не отправил отчёт (401)"},
        {"a part of it", QStringLiteral("Токен ") + token.mid(20, 8) + QStringLiteral("… отозван"),
         "Сервер не отправил отчёт (401)"},
        {"huge", QString(5'000'000, u'Ж'), QString(299, u'Ж') + QChar(0x2026)},
    };
    setSetting("report_email_enabled", "1");
    for (const auto& c : cases) {
        reply(401, QJsonDocument(QJsonObject{{"error", c.error}}).toJson(QJsonDocument::Compact));
        EXPECT_EQ(userErrorOf([&] { service->sendNow({2024, 5, 1}, {2024, 5, 1}, {}); }), c.shown) << c.name;
        // The stored retry period is dropped before each scheduled check, so the scheduled path
        // also sends for this reply and writes its own last error.
        removeSetting("report_email_retry_period");
        service->checkSchedule();
        EXPECT_EQ(setting("report_email_last_error"), c.shown) << c.name;
    }
    // Something must have been logged, so the absence checks below cannot pass on an empty log.
    ASSERT_FALSE(CapturedLog::lines().isEmpty());
    for (const QString& line : CapturedLog::lines())
        EXPECT_FALSE(line.contains(token.mid(20, 8), Qt::CaseInsensitive)) << line.toStdString();
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.body.contains(token.toUtf8()));
    // Apart from the token row, no setting may hold a slice of the token or be longer than 1000
    // characters, which also bounds stored error texts.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM settings WHERE key <> 'report_email_token' AND "
                          "(value LIKE ? OR length(value) > 1000)",
                          {"%" + token.mid(20, 8) + "%"})
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM audit_log WHERE old_value LIKE ? OR new_value LIKE ?",
                          {"%" + token + "%", "%" + token + "%"})
                  .toInt(),
              0);
}

TEST_F(ReportDeliveryTest, StartChecksAtOnceWithOneTimer)
{
    setSetting("report_email_enabled", "1");
    reply(200, R"({"ok":true})");
    // With a 60-second interval the timer cannot fire within the wait, so the send seen must come
    // from start's immediate check.
    auto scheduled = makeService({.checkIntervalMs = 60'000});
    scheduled->start();
    // Calling start a second time must add neither a second timer nor a second immediate check.
    scheduled->start();
    EXPECT_TRUE(scheduled->started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsTo(sendPath) > 0; }, 5000));
    // qWait(0) lets any queued second check run before the count is taken.
    QTest::qWait(0);
    EXPECT_EQ(server.requestsTo(sendPath), 1);
}

} // namespace
