// The report card on the settings page, sending through a real mail server on 127.0.0.1.
#include "app/composition.h"
#include "data/services/printing_service.h"
#include "data/services/report_delivery_service.h"
#include "data/services/report_document_service.h"
#include "data/services/report_mail_content.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/local_smtp_server.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/temp_dir.h"
#include "ui/core/app_theme.h"
#include "ui/features/settings/settings_view.h"
#include "ui/view_models/administration_view_model.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

using namespace vildo;

namespace {

// The correct mailbox password. The first test types it, then checks that no line edit on the page
// still holds it.
const QString password = QStringLiteral("Secr3t-pass");

// The fixture wires a real chain. A printing service on the fake print platform feeds the report
// document service, and the delivery service builds mail from those documents through
// reportMailContent. The administration view model reaches that delivery only through its hooks,
// and the settings view is built on that view model. Each test drives the shown view by object
// names.
class ReportMailCardTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<ReportDocumentService> documents;
    std::unique_ptr<ReportDeliveryService> delivery;
    std::unique_ptr<AdministrationViewModel> admin;
    std::unique_ptr<SettingsView> view;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        // The clock is fixed so the last-sent label can be compared with an exact time, and so the
        // report sent by the send-now button covers the day before this one.
        clock->set(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        actAs(administratorId);
        printing = std::make_unique<PrintingService>(std::make_shared<test::FakePrintPlatform>());
        documents = std::make_unique<ReportDocumentService>(*printing);
        // The content callback reads documents when a mail is built, not here, so documents must
        // exist before any send. The CA file comes from the local server, so its STARTTLS session
        // can be checked.
        delivery = std::make_unique<ReportDeliveryService>(
            *repo,
            [this](const ReportMailRequest& request) {
                return reportMailContent(*repo, *documents, request);
            },
            ReportDeliveryConfig{.limitMs = 5'000, .smtpCaFile = test::LocalSmtpServer::caFile()});
        AdministrationHooks hooks;
        // These hooks are the only path from the card's buttons to the real delivery. Without them
        // a click would not reach the local server.
        hooks.reportMail.sendNow = [this](const QDate& from, const QDate& to,
                                          const QList<ReportSection>& sections) {
            delivery->sendNow(from, to, sections);
        };
        hooks.reportMail.sendTest = [this] { delivery->sendTest(); };
        admin = std::make_unique<AdministrationViewModel>(*repo, hooks);
        // The shop name is saved before load, so both mail subjects checked in the first test
        // carry it.
        ShopRequisites shop = repo->shopRequisites();
        shop.shopName = QStringLiteral("Продукты у дома");
        repo->saveShopRequisites(shop);
        admin->load();
        SettingsView::Services services;
        // An empty printer list lets the settings page build without asking any platform.
        services.listPrinters = [] { return QList<PrinterInfo>{}; };
        view = std::make_unique<SettingsView>(*admin, services);
        // The view is shown and settled so that isVisible checks and clicks act on a laid-out
        // page.
        view->resize(1200, 900);
        view->show();
        settle();
    }

    void TearDown() override
    {
        // The view is dropped first because it holds a reference to the view model.
        view.reset();
        admin.reset();
    }

    static void settle()
    {
        // Three passes let events posted by earlier handlers run as well.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <typename W> W* child(const QString& name)
    {
        // EXPECT_NE logs the missing name but still returns null, so the failure names the widget
        // before any use of the pointer.
        auto* found = view->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void typeInto(const QString& field, const QString& text)
    {
        auto* edit = child<QLineEdit>(field);
        // Clearing first makes the typed text replace the old value. keyClicks sends keystrokes,
        // so the edit's text-change handling runs as it would for a user.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void click(const QString& button)
    {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
        settle();
    }

    QString state() { return child<QLabel>(QStringLiteral("reportMailState"))->text(); }

    QString snack()
    {
        // Unlike child, a missing snack bar is not a failure: it gives an empty string, which the
        // expectations then compare.
        auto* label = view->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }

    // The mailbox on the local server, typed as the owner would.
    void fillMailbox(quint16 port, const QString& typedPassword)
    {
        auto* way = child<QComboBox>(QStringLiteral("reportWay"));
        // The way is chosen by item data, so the order of the combo's entries does not matter.
        way->setCurrentIndex(way->findData(int(ReportMailWay::smtp)));
        typeInto(QStringLiteral("smtpHost"), QStringLiteral("127.0.0.1"));
        auto* security = child<QComboBox>(QStringLiteral("smtpSecurity"));
        security->setCurrentIndex(security->findData(int(MailSecurity::startTls)));
        // The port follows the security while it is the usual one.
        EXPECT_EQ(child<QSpinBox>(QStringLiteral("smtpPort"))->value(), 587);
        // The spin box is set to the port the local server reports.
        child<QSpinBox>(QStringLiteral("smtpPort"))->setValue(port);
        typeInto(QStringLiteral("smtpLogin"), test::LocalSmtpServer::login());
        typeInto(QStringLiteral("smtpSender"), QStringLiteral("shop@shop.test"));
        // This is checked before the password is typed. With host, port, login and sender set, the
        // password is the one thing the state still asks for.
        EXPECT_EQ(state(), QStringLiteral("Укажите пароль почтового ящика"));
        typeInto(QStringLiteral("smtpPassword"), typedPassword);
        typeInto(QStringLiteral("reportRecipients"), QStringLiteral("anna@shop.test"));
    }
};

TEST_F(ReportMailCardTest, TheCheckAndTheSendButtonDeliverThroughTheMailbox)
{
    // One server per test, so its letters list counts only this test's mail.
    test::LocalSmtpServer server;
    // Before a mailbox is set, the state asks for a key to the report service instead.
    EXPECT_EQ(state(), QStringLiteral("Укажите ключ доступа к сервису отчётов"));
    fillMailbox(server.port(), password);
    EXPECT_EQ(state(), QStringLiteral("Подключено"));

    // The test button sends one letter. The snack, the server's letter count, the subject and the
    // recipient list must all agree.
    click(QStringLiteral("testReportMail"));
    EXPECT_EQ(snack(), QStringLiteral("Пробное письмо отправлено"));
    ASSERT_EQ(server.letters().size(), 1);
    EXPECT_EQ(server.letters()[0]["subject"].toString(),
              "Проверка отправки отчётов магазина «Продукты у дома»");
    EXPECT_EQ(server.letters()[0]["rcpt_tos"].toArray(), QJsonArray({"anna@shop.test"}));
    // Kept, and never shown back.
    auto* passwordField = child<QLineEdit>(QStringLiteral("smtpPassword"));
    // After a successful send the field is empty, and only its placeholder says the password is
    // saved.
    EXPECT_TRUE(passwordField->text().isEmpty());
    EXPECT_TRUE(passwordField->placeholderText().startsWith(QStringLiteral("Сохранён")));
    EXPECT_EQ(state(), QStringLiteral("Подключено"));
    // The time shown is the fixed clock's, since the send happened while the clock stood still.
    EXPECT_EQ(child<QLabel>(QStringLiteral("reportLastSent"))->text(),
              QStringLiteral("Последняя отправка: 15.05.2024 10:00"));
    EXPECT_FALSE(child<QLabel>(QStringLiteral("reportLastError"))->isVisible());

    // The card is scrolled into view and settled so the grabbed image shows it laid out. The file
    // goes to a screenshots folder beside the test binary.
    auto* card = child<QWidget>(QStringLiteral("reportCard"));
    child<QScrollArea>(QStringLiteral("settingsScroll"))->ensureWidgetVisible(card, 0, 0);
    settle();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(card->grab().save(QDir(folder).filePath(QStringLiteral("settings-report-mail-smtp.png"))));

    // Send-now mails the report for the previous day: both ends of the period in the subject are
    // the day before the fixed clock, and the attachment is a PDF.
    click(QStringLiteral("sendReportNow"));
    EXPECT_EQ(snack(), QStringLiteral("Отчёт за вчера отправлен"));
    ASSERT_EQ(server.letters().size(), 2);
    const QJsonObject report = server.letters()[1];
    EXPECT_EQ(report["subject"].toString(), "Отчёт магазина «Продукты у дома» за 14.05.2024 — 14.05.2024");
    EXPECT_TRUE(test::LocalSmtpServer::attachment(report).startsWith("%PDF"));
    // Every line edit on the page is searched, so the password may not reappear in any other field
    // either.
    for (QLineEdit* field : view->findChildren<QLineEdit*>())
        EXPECT_FALSE(field->text().contains(password)) << field->objectName().toStdString();
}

TEST_F(ReportMailCardTest, AWrongPasswordIsToldAndTheCardSaysItIsNotConnected)
{
    test::LocalSmtpServer server;
    // The mailbox is the same, but the typed password does not match the server's login.
    fillMailbox(server.port(), QStringLiteral("wrong-one"));
    click(QStringLiteral("testReportMail"));
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Почтовый сервер не принял логин или пароль")))
        << snack().toStdString();
    // The state reports a configured mailbox whose last send failed, the error label is shown, and
    // the server has stored nothing.
    EXPECT_EQ(state(), QStringLiteral("Настроено, но последняя отправка не удалась"));
    EXPECT_TRUE(child<QLabel>(QStringLiteral("reportLastError"))->isVisible());
    EXPECT_TRUE(server.letters().isEmpty());
}

TEST(ReportMailComposition, TheSettingsPageSendsThroughTheProgramsOwnDelivery)
{
    // A full composition is built in a temporary folder with a known administrator PIN, and the
    // same PIN logs in below.
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    options.initialAdminPin = QStringLiteral("2793");
    const auto composition = Composition::build(dir.path(QStringLiteral("data")), options);
    ASSERT_NE(composition->administration(), nullptr);
    const ReportMailHooks& hooks = composition->administration()->hooks().reportMail;
    // The composition must fill both report-mail hooks. With either one missing, the call below
    // would fail for another reason.
    ASSERT_TRUE(hooks.sendNow && hooks.sendTest);
    composition->repository()->login(QStringLiteral("2793"));
    ReportScheduleForm form = composition->administration()->reportSchedule();
    form.recipients = QStringLiteral("anna@shop.test");
    // No key yet: the delivery itself answers, not a missing hook.
    try {
        // testReportMail must throw. A normal return reaches ADD_FAILURE, and only a UserError
        // with this message passes.
        composition->administration()->testReportMail(form);
        ADD_FAILURE() << "sent without a key";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Сервер почтовых отчётов ещё не подключён"));
    }
}

} // namespace
