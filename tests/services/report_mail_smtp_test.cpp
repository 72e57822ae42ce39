// Report letters through the owner's own mailbox, against a real mail server on 127.0.0.1.
#include "data/services/mail_message.h"
#include "data/services/report_delivery_service.h"
#include "fixtures/local_smtp_server.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace vildo;
using namespace vildo::test;

namespace {

const QString password = QStringLiteral("Secr3t-pass");
// About 70 KB of zero bytes followed by a line holding a lone dot, which in SMTP marks the end of
// the message data. The received attachment must still match these bytes exactly.
const QByteArray pdf =
    QByteArray("%PDF-1.4\n") + QByteArray(70'000, '\0') + QByteArray("\r\n.\r\n%%EOF\xff\xfe");

// Captures every Qt log message while an instance lives. The handler is a lambda without captures,
// so it converts to a plain QtMessageHandler function pointer, which is why the messages go into a
// function-local static list instead of a member. Construction clears the list and saves the
// previous handler, and destruction restores it.
class CapturedSmtpLog
{
public:
    CapturedSmtpLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
    }
    ~CapturedSmtpLog() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous = nullptr;
};

class ReportMailSmtpTest : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The clock is set before the report is sent, so the Date header and the stored last-sent
        // time are known values.
        clock->set(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        actAs(administratorId);
        // The shop name stored here is the one that appears in the subject and in the From display
        // name.
        storeSettings(db(), {{QStringLiteral("shop_name"), QStringLiteral("Ромашка")}});
    }

    // The mailbox on the local server, as the settings page saves it.
    void useMailbox(quint16 port, const QString& typedPassword = password,
                    MailSecurity security = MailSecurity::startTls)
    {
        ReportMailSettings mail = repo->reportMailSettings();
        // The recipients are mixed case and separated by a comma and a space; the letter test
        // expects them lowercased in both the envelope and the To header.
        mail.recipients = QStringLiteral("Owner@Shop.test, buh@shop.test");
        mail.way = ReportMailWay::smtp;
        mail.smtp = {.host = QStringLiteral("127.0.0.1"),
                     .port = port,
                     .security = security,
                     .login = LocalSmtpServer::login(),
                     .sender = QStringLiteral("reports@shop.test")};
        // The password is passed apart from the settings structure; keptTexts reads every settings
        // row except the password's own key.
        repo->saveReportMailSettings(mail, typedPassword);
    }

    // A short limit makes a server that does not answer fail quickly. When the second argument is
    // false, the config gets an empty CA file, so the local server's certificate cannot be
    // checked.
    std::unique_ptr<ReportDeliveryService> makeService(int limitMs = 5'000, bool trusted = true)
    {
        ReportDeliveryConfig config;
        config.limitMs = limitMs;
        config.smtpCaFile = trusted ? LocalSmtpServer::caFile() : QString();
        return std::make_unique<ReportDeliveryService>(
            *repo,
            [](const ReportMailRequest&) {
                ReportMailContent content;
                content.pdf = pdf;
                // 1234567 kopecks is expected in the letter as "12 345,67 руб.", with no-break
                // spaces.
                content.figures.revenue = Money::fromMinor(1234567);
                content.figures.cost = Money::fromMinor(1000000);
                content.figures.salesCount = 42;
                return content;
            },
            config);
    }

    // Every text the program keeps or logs, besides the password's own key.
    QStringList keptTexts()
    {
        // Collects the captured log lines, every stored setting value except the password itself,
        // and the audit log's old value, new value and reason, so a failure can be checked against
        // all of them.
        QStringList texts = CapturedSmtpLog::lines();
        for (const auto& row : db().select(
                 QStringLiteral("SELECT value FROM settings WHERE key <> 'report_email_smtp_password'")))
            texts << row.value(QStringLiteral("value")).toString();
        for (const auto& row :
             db().select(QStringLiteral("SELECT old_value, new_value, reason FROM audit_log")))
            for (const char* column : {"old_value", "new_value", "reason"})
                texts << row.value(QString::fromLatin1(column)).toString();
        return texts;
    }
};

TEST(MailMessage, EncodedWordsStayShortAndWhole)
{
    const QString subject = QStringLiteral("Отчёт магазина «Ромашка и сыновья» за 01.05.2024 — 14.05.2024 "
                                           "🧾");
    // Words are separated by newlines; each word must fit in the 75 characters that RFC 2047
    // allows for an encoded word.
    const QByteArray words = mail_message::encodedWords(subject);
    QString decoded;
    for (const QByteArray& line : words.split('\n')) {
        const QByteArray word = line.trimmed();
        EXPECT_LE(word.size(), 75);
        ASSERT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.toStdString();
        // Each word decodes on its own: no character is cut in two.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
        decoded += QString::fromUtf8(bytes);
    }
    EXPECT_EQ(decoded, subject);
    // Text that is all ASCII is returned unencoded.
    EXPECT_EQ(mail_message::encodedWords(QStringLiteral("Report")), "Report");
}

TEST_F(ReportMailSmtpTest, TheReportArrivesWithItsHeadersTextAndPdf)
{
    LocalSmtpServer server;
    useMailbox(server.port());
    makeService()->sendNow({2024, 5, 14}, {2024, 5, 14}, {ReportSection::summary});

    const QList<QJsonObject> letters = server.letters();
    ASSERT_EQ(letters.size(), 1);
    const QJsonObject& letter = letters.first();
    EXPECT_EQ(letter["login"].toString(), LocalSmtpServer::login());
    EXPECT_EQ(letter["mail_from"].toString(), "reports@shop.test");
    // The envelope recipients come out lowercased and in the order they were typed.
    EXPECT_EQ(letter["rcpt_tos"].toArray(), QJsonArray({"owner@shop.test", "buh@shop.test"}));
    EXPECT_EQ(letter["subject"].toString(), "Отчёт магазина «Ромашка» за 14.05.2024 — 14.05.2024");
    EXPECT_EQ(letter["from"].toString(), "Ромашка <reports@shop.test>");
    EXPECT_EQ(letter["to"].toString(), "owner@shop.test, buh@shop.test");
    // 10:00 in Moscow.
    EXPECT_EQ(letter["date_utc"].toString(), "2024-05-15T07:00:00Z");
    // 36 characters of hex digits and dashes is the UUID text form, and the id takes its domain
    // from the sender's address.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<[0-9a-f-]{36}@shop\\.test>$"))
                    .match(letter["message_id"].toString())
                    .hasMatch())
        << letter["message_id"].toString().toStdString();
    const QString headers = letter["raw_headers"].toString();
    EXPECT_TRUE(headers.contains("\r\nSubject: =?UTF-8?B?")) << headers.toStdString();
    // Every header byte must be ASCII: the Cyrillic subject and display name travel only as
    // encoded words.
    for (const QChar c : headers)
        ASSERT_LT(c.unicode(), 0x80) << "headers are ASCII";
    EXPECT_EQ(letter["content_type"].toString(), "multipart/mixed");
    const QString text = letter["text"].toString();
    EXPECT_TRUE(text.startsWith("Отчёт магазина «Ромашка» за 14.05.2024 — 14.05.2024\nПериод: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Выручка: 12\u00A0345,67\u00A0руб.\n"));
    EXPECT_TRUE(text.contains("Полный отчёт — во вложении, файл PDF."));
    ASSERT_EQ(letter["attachments"].toArray().size(), 1);
    EXPECT_EQ(letter["attachments"][0]["filename"].toString(), "otchet-2024-05-14-2024-05-14.pdf");
    EXPECT_EQ(letter["attachments"][0]["content_type"].toString(), "application/pdf");
    EXPECT_EQ(LocalSmtpServer::attachment(letter), pdf);

    // The last-sent time is stored as local time without an offset, while the Date header is
    // checked in UTC. A successful send leaves the last error empty.
    EXPECT_EQ(storedSetting(db(), QStringLiteral("report_email_last_sent_at")), "2024-05-15T10:00:00");
    EXPECT_EQ(storedSetting(db(), QStringLiteral("report_email_last_error")), "");
}

TEST_F(ReportMailSmtpTest, TheTrialLetterCarriesNoReport)
{
    LocalSmtpServer server;
    useMailbox(server.port());
    makeService()->sendTest();
    const QList<QJsonObject> letters = server.letters();
    ASSERT_EQ(letters.size(), 1);
    EXPECT_EQ(letters[0]["subject"].toString(), "Проверка отправки отчётов магазина «Ромашка»");
    // The trial letter is a single text/plain part, with no attachment.
    EXPECT_EQ(letters[0]["content_type"].toString(), "text/plain");
    EXPECT_TRUE(letters[0]["text"].toString().contains("будут приходить на этот адрес"));
}

TEST_F(ReportMailSmtpTest, EachFailureEndsInItsSentenceAndNeverShowsThePassword)
{
    // The log capture lives for the whole test, so messages written during every case below are
    // checked for the password.
    CapturedSmtpLog log;
    struct Case
    {
        const char* name;
        SmtpServerOptions server;
        QString typedPassword;
        QString recipients;
        bool trusted;
        QString message;
    };
    // The wrong-password and refused-recipient sentences end with the server's reply. In the echo
    // case the reply is left out, so the server's echo of the password does not get into the
    // sentence.
    const Case cases[] = {
        {"wrong password",
         {},
         "wrong-Pass",
         {},
         true,
         "Почтовый сервер не принял логин или пароль (ответ сервера: 535 5.7.8 Authentication credentials "
         "invalid)"},
        {"password echoed upper-cased and split",
         {.echo = true},
         "Typed-Secret-77",
         {},
         true,
         "Почтовый сервер не принял логин или пароль"},
        {"refused recipient",
         {.refuse = "ghost@shop.test"},
         password,
         "owner@shop.test ghost@shop.test",
         true,
         "Почтовый сервер не принял адрес получателя (ответ сервера: 550 5.1.1 <ghost@shop.test>: mailbox "
         "unavailable)"},
        {"hanging server", {.mode = "hang"}, password, {}, true, "Почтовый сервер не ответил вовремя"},
        {"no STARTTLS",
         {.mode = "notls"},
         password,
         {},
         true,
         "Почтовый сервер не поддерживает защищённое соединение"},
        {"certificate not trusted",
         {},
         password,
         {},
         false,
         "Сертификат почтового сервера не прошёл проверку"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh server and its own saved mailbox, so no state from one case
        // carries into the next.
        LocalSmtpServer server(c.server);
        useMailbox(server.port(), c.typedPassword);
        if (!c.recipients.isEmpty())
            storeSettings(db(), {{QStringLiteral("report_email_recipients"), c.recipients}});
        auto service = makeService(1'500, c.trusted);
        EXPECT_EQ(userErrorOf([&] {
                      service->sendNow({2024, 5, 14}, {2024, 5, 14}, {});
                  }),
                  c.message)
            << c.name;
        // The same sentence the user sees is stored as the last error. No letter is delivered in
        // any case, and no kept text may reveal the password typed for that case.
        EXPECT_EQ(storedSetting(db(), QStringLiteral("report_email_last_error")), c.message) << c.name;
        EXPECT_TRUE(server.letters().isEmpty()) << c.name;
        for (const QString& text : keptTexts())
            EXPECT_FALSE(report_mail::revealsSecret(text, {c.typedPassword}))
                << c.name << ": " << text.toStdString();
    }
    // Requires that something was logged, so the password check above did not just pass over an
    // empty log.
    EXPECT_FALSE(CapturedSmtpLog::lines().isEmpty());

    quint16 closedPort = 0;
    {
        // The server is destroyed at the end of this block, so nothing listens on its port by the
        // time the send tries to connect.
        LocalSmtpServer gone({.mode = "hang"});
        closedPort = gone.port();
    }
    useMailbox(closedPort);
    EXPECT_EQ(userErrorOf([&] {
                  makeService()->sendNow({2024, 5, 14}, {2024, 5, 14}, {});
              }),
              "Нет связи с почтовым сервером");
}

TEST_F(ReportMailSmtpTest, NothingIsSentUntilTheMailboxIsComplete)
{
    struct Case
    {
        const char* name;
        std::function<void(ReportMailSettings&)> change;
        QString message;
    };
    const Case cases[] = {
        {"no server", [](ReportMailSettings& m) { m.smtp.host = " "; }, "Укажите адрес почтового сервера"},
        {"bad port", [](ReportMailSettings& m) { m.smtp.port = 70'000; }, "Неверный порт почтового сервера"},
        {"plain text to another computer",
         [](ReportMailSettings& m) {
             m.smtp.host = QStringLiteral("smtp.example.ru");
             m.smtp.security = MailSecurity::none;
         },
         "Без шифрования можно подключаться только к почтовому серверу на этом компьютере"},
        {"no login", [](ReportMailSettings& m) { m.smtp.login.clear(); }, "Укажите логин почтового ящика"},
        {"bad sender",
         [](ReportMailSettings& m) {
             m.smtp.login = QStringLiteral("owner");
             // With the sender empty, the login is what gets checked as the sender's address, and
             // the error message quotes it.
             m.smtp.sender.clear();
         },
         "Неверный адрес отправителя: owner"},
    };
    for (const Case& c : cases) {
        // Port 25 is never reached: each case is rejected while checking the settings, before any
        // connection.
        useMailbox(25);
        ReportMailSettings mail = repo->reportMailSettings();
        c.change(mail);
        repo->saveReportMailSettings(mail);
        EXPECT_EQ(userErrorOf([&] { makeService()->sendTest(); }), c.message) << c.name;
    }
    // Deletes the stored password and then saves with an empty one, so no password is left for the
    // send.
    db().run(QStringLiteral("DELETE FROM settings WHERE key = 'report_email_smtp_password'"));
    useMailbox(25, QString());
    EXPECT_EQ(userErrorOf([&] { makeService()->sendTest(); }), "Укажите пароль почтового ящика");
    // A mailbox that fails these checks leaves the last-attempt time empty, so a rejected send is
    // not recorded as an attempt.
    EXPECT_EQ(storedSetting(db(), QStringLiteral("report_email_last_attempt_at")), "");
}

TEST_F(ReportMailSmtpTest, EachSecurityReachesItsServer)
{
    struct Case
    {
        const char* mode;
        MailSecurity security;
    };
    // Plain text only because the server is on this computer.
    for (const Case& c : {Case{"ssl", MailSecurity::sslTls}, Case{"notls", MailSecurity::none}}) {
        // The server mode and the security chosen in the mailbox match in each case, and each must
        // deliver exactly one trial letter.
        LocalSmtpServer server({.mode = c.mode});
        useMailbox(server.port(), password, c.security);
        makeService()->sendTest();
        EXPECT_EQ(server.letters().size(), 1) << c.mode;
    }
}

} // namespace
