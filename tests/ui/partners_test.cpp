/*
 * Tests the suppliers and customers screens against a repository, with a fake print platform.
 * Pages and dialogs are built directly, dialogs opened from them take handlers from `answers` in
 * order, and `TearDown` fails the test if any handler is left unused. Helpers type text, click
 * buttons or list cards by object name, and collect columns of labels; `receipt()` books goods
 * worth a whole number of roubles for a supplier. The tests follow a supplier and a customer
 * through creation, debt, overdue and limit checks, payments and a printed reconciliation act.
 * They also check refusals kept inside dialogs, tab order, row wording, search timing and which
 * rights show which pages, and save screenshots.
 */
#include "app/app.h"
#include "core/formatters.h"
#include "core/period.h"
#include "data/services/form_print_service.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/customers/customer_pages.h"
#include "ui/features/customers/customers_view.h"
#include "ui/features/partners/partner_list.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/features/suppliers/supplier_pages.h"
#include "ui/features/suppliers/supplier_payment_dialog.h"
#include "ui/features/suppliers/suppliers_dialog.h"
#include "ui/features/suppliers/suppliers_view.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>

using namespace vildo;

namespace {

using vildo::test::rub;

// Builds the services and view models the partner pages need, plus one product that `receipt()`
// books in.
class PartnersScreensTest : public test::RepositoryTest
{
protected:
    // The printing service shares this platform, and tests read its `jobs` list to see what was
    // printed.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<FormPrintService> forms;
    std::unique_ptr<SuppliersViewModel> suppliers;
    std::unique_ptr<CustomersViewModel> customers;
    // Answers for the dialogs the pages open, in the order they open; each returns the dialog's result.
    std::deque<std::function<int(QDialog&)>> answers;
    // One product, with stock, priced at 95 ₽ and costed at 60 ₽.
    Product goods;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        // The repository calls in `SetUp` and in the tests run as the administrator.
        actAs(administratorId);
        printing = std::make_unique<PrintingService>(platform);
        forms = std::make_unique<FormPrintService>(*printing);
        suppliers = std::make_unique<SuppliersViewModel>(*repo);
        customers = std::make_unique<CustomersViewModel>(*repo);
        goods = repo->saveProduct(
            {.name = QStringLiteral("Молоко 3,2% 1 л"), .price = rub(95), .cost = rub(60), .stock = 500});
        // From here on every dialog a page opens through `Dialogs` is answered from `answers`.
        Dialogs::setExecHandler(runner());
    }

    void TearDown() override
    {
        Dialogs::setExecHandler({});
        // A handler still queued means a dialog the test expected never opened.
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs never opened";
    }

    Dialogs::ExecHandler runner()
    {
        // Each dialog takes the front handler, removed before it runs, so a dialog opened inside
        // the handler takes the next one. With the queue empty, the dialog is rejected and the
        // test fails.
        return [this](QDialog& dialog) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            auto answer = std::move(answers.front());
            answers.pop_front();
            dialog.show();
            settle();
            const int result = answer(dialog);
            dialog.hide();
            return result;
        };
    }

    std::unique_ptr<SuppliersView> suppliersPage()
    {
        // Giving the page the form service lets its account dialog print a reconciliation act.
        auto page = std::make_unique<SuppliersView>(*suppliers, SuppliersView::Hooks{.forms = forms.get()});
        page->resize(1100, 700);
        page->show();
        // The page is shown and told it is in front before the test looks at it, and events are
        // settled so its list is read.
        page->pageShown(); // as the shell does when it brings the page forward
        settle();
        return page;
    }

    // The search delay is passed through. A test can use 0 or the usual 150 ms pause.
    std::unique_ptr<CustomersView> customersPage(int searchDelayMs = 150)
    {
        auto page =
            std::make_unique<CustomersView>(*customers, CustomersView::Hooks{.searchDelayMs = searchDelayMs});
        page->resize(1100, 700);
        page->show();
        page->pageShown();
        settle();
        return page;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // One key event per character: QTest::keyClicks cannot type Cyrillic.
    static void type(QWidget* field, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    template <typename W> static W* child(const QObject* parent, const QString& name)
    {
        auto* found = parent->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QString text(const QObject* parent, const QString& name)
    {
        auto* label = child<QLabel>(parent, name);
        return label ? label->text() : QString();
    }
    static void click(const QObject* parent, const QString& name)
    {
        // A missing button is already recorded as a failure by `child`, so it is simply not
        // clicked.
        if (auto* button = child<QAbstractButton>(parent, name))
            button->click();
    }
    // Clicks a card of the list, as a person would.
    static void clickRow(QListView* list, int row)
    {
        // Clicks the centre of the row's rectangle in the viewport, as a mouse would, then settles
        // so the dialog it opens has run.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        settle();
    }
    static QStringList column(const QObject* parent, const QString& name)
    {
        QStringList texts;
        // Texts of every label with that name, in the order `findChildren` returns them.
        for (QLabel* label : parent->findChildren<QLabel*>(name))
            texts << label->text();
        return texts;
    }

    void receipt(qint64 supplierId, qint64 roubles)
    {
        // Books a receipt of that many units at 1 ₽ each, so `receipt(id, 12000)` owes the
        // supplier 12 000 ₽.
        repo->createDocument({{.product = goods, .quantity = double(roubles), .cost = rub(1)}}, {},
                             supplierId, std::nullopt, DocumentType::receipt);
    }

    QString screenshotFolder()
    {
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(folder);
        return folder;
    }
    void shoot(QWidget* widget, const QString& name)
    {
        settle();
        EXPECT_TRUE(widget->grab().save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    }
};

TEST_F(PartnersScreensTest, ASupplierIsCreatedOwesForAReceiptIsPaidAndItsActPrinted)
{
    // The clock is set to 1 May 2024 before the page is built, so the supplier is created on that
    // day.
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    auto page = suppliersPage();
    EXPECT_EQ(text(page.get(), QStringLiteral("suppliersEmpty")), QStringLiteral("Поставщиков пока нет"));
    EXPECT_FALSE(page->list()->isVisible());

    answers.push_back([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Новый поставщик"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierName")), QStringLiteral("Молочный двор"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierFullName")),
             QStringLiteral("ООО «Молочный двор»"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierInn")), QStringLiteral("7701234567"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierPhone")), QStringLiteral("+7 495 123-45-67"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierPaymentDays")), QStringLiteral("14"));
        type(child<QLineEdit>(&dialog, QStringLiteral("supplierCreditLimit")), QStringLiteral("10000"));
        // Saving accepts the dialog, and the page then lists the new supplier.
        click(&dialog, QStringLiteral("supplierSave"));
        return dialog.result();
    });
    click(page.get(), QStringLiteral("suppliersAdd"));
    ASSERT_EQ(page->model()->rowCount(), 1);
    const PartnerRow created = page->model()->rowAt(0);
    EXPECT_EQ(created.title, QStringLiteral("Молочный двор"));
    EXPECT_EQ(created.subtitle, QStringLiteral("ИНН 7701234567 · +7 495 123-45-67 · отсрочка 14 дн."));
    // With nothing received or paid, the card reads as settled, and the overdue banner is hidden.
    EXPECT_EQ(created.position, QStringLiteral("расчёты закрыты"));
    EXPECT_FALSE(child<QWidget>(page.get(), QStringLiteral("suppliersOverdue"))->isVisible());

    // Goods for 12 000 ₽ due in 14 days; 20 days later the whole debt is overdue and above the limit.
    receipt(created.id, 12000);
    // Goods taken on 1 May with 14 days' credit fall due on 15 May. On 21 May all 12 000 ₽ is
    // overdue and above the 10 000 ₽ limit.
    clock->set(QDateTime(QDate(2024, 5, 21), QTime(10, 0)));
    page->reload();
    const PartnerRow owed = page->model()->rowAt(0);
    EXPECT_EQ(owed.position, QStringLiteral("долг ") + moneyText(rub(12000)));
    EXPECT_TRUE(owed.alert);
    EXPECT_EQ(owed.warning, QStringLiteral("превышен лимит"));
    // `subtitleFor` builds the page heading from the totals; here both debt and overdue are 12 000
    // ₽.
    EXPECT_EQ(SuppliersView::subtitleFor(suppliers->totalDebt(), suppliers->totalOverdue()),
              QStringLiteral("Долг ") + moneyText(rub(12000)) + QStringLiteral(", просрочено ") +
                  moneyText(rub(12000)));
    EXPECT_TRUE(child<QWidget>(page.get(), QStringLiteral("suppliersOverdue"))->isVisible());
    EXPECT_EQ(text(page.get(), QStringLiteral("suppliersOverdueText")),
              QStringLiteral("Просрочены платежи: Молочный двор"));

    // Two handlers are queued for one click. The card opens the account dialog, and its pay button
    // opens the payment dialog, which takes the second handler while the first is still running.
    answers.push_back([&](QDialog& account) {
        EXPECT_EQ(account.windowTitle(), QStringLiteral("ООО «Молочный двор»"));
        EXPECT_EQ(text(&account, QStringLiteral("accountReceived")), moneyText(rub(12000)));
        EXPECT_EQ(text(&account, QStringLiteral("accountBalance")), moneyText(rub(12000)));
        EXPECT_EQ(text(&account, QStringLiteral("accountOverdue")),
                  QStringLiteral("Просрочено ") + moneyText(rub(12000)) + QStringLiteral(", с 15.05.2024"));
        // After the nested payment returns, the account shows 12000 − 5000 = 7000.
        click(&account, QStringLiteral("accountPay"));
        EXPECT_EQ(text(&account, QStringLiteral("accountBalance")), moneyText(rub(7000)));
        // Lines are listed newest first: the 5000 payment, then the 12000 receipt.
        EXPECT_EQ(column(&account, QStringLiteral("lineAmount")),
                  (QStringList{QStringLiteral("-") + rub(5000).format(),
                               QStringLiteral("+") + rub(12000).format()}));
        EXPECT_EQ(column(&account, QStringLiteral("lineTitle")).first(),
                  QStringLiteral("Оплата поставщику · по счёту 118"));
        // Printing the act adds exactly one job to the fake platform, read back as PDF text below.
        click(&account, QStringLiteral("accountPrintAct"));
        click(&account, QStringLiteral("accountClose"));
        return account.result();
    });
    answers.push_back([&](QDialog& payment) {
        EXPECT_EQ(payment.windowTitle(), QStringLiteral("Расчёты · Молочный двор"));
        // The payment dialog opens with the bank method already chosen.
        EXPECT_TRUE(child<QToolButton>(&payment, QStringLiteral("methodBank"))->isChecked());
        type(child<QLineEdit>(&payment, QStringLiteral("paymentAmount")), QStringLiteral("5000"));
        type(child<QLineEdit>(&payment, QStringLiteral("paymentNote")), QStringLiteral("по счёту 118"));
        click(&payment, QStringLiteral("paymentSave"));
        return payment.result();
    });
    clickRow(page->list(), 0);

    ASSERT_EQ(platform->jobs.size(), 1);
    const QString act = test::readPdf(platform->jobs.first().pdf).allText();
    EXPECT_TRUE(act.contains(QStringLiteral("Акт сверки взаимных расчётов")));
    EXPECT_TRUE(act.contains(QStringLiteral("ООО «Молочный двор»")));
    // The act covers the first of the month through today.
    EXPECT_TRUE(act.contains(QStringLiteral("за период с 01.05.2024 по 21.05.2024")));
    EXPECT_FALSE(act.contains(QStringLiteral("9999")));
    // The list card updates to the remaining 7000 once the dialogs close.
    EXPECT_EQ(page->model()->rowAt(0).position, QStringLiteral("долг ") + moneyText(rub(7000)));
}

TEST_F(PartnersScreensTest, ARefusedPaymentOrRequisitesKeepTheDialogOpenWithTheSentence)
{
    const Supplier s = repo->saveSupplier(std::nullopt, QStringLiteral("Хлебозавод №3"), {}, {});
    receipt(s.id(), 3000);
    suppliers->load();

    struct Case
    {
        QString amount;
        QString method;
        // `kind` is an index into the payment-kind combo. Index 3 is the kind that needs a note,
        // and its note hint must show.
        int kind;
        QString note;
        QString error;
    };
    const QList<Case> cases = {
        {QStringLiteral("1000"),
         QStringLiteral("methodCash"),
         0,
         {},
         QStringLiteral("В кассе недостаточно наличных для оплаты")},
        {QString(), QStringLiteral("methodBank"), 0, {}, QStringLiteral("Введите сумму больше нуля")},
        {QStringLiteral("-200"),
         QStringLiteral("methodBank"),
         3,
         {},
         QStringLiteral("Корректировка требует обоснования")},
    };
    // Each case uses a fresh dialog, so no typed text or error carries over from the case before.
    for (const Case& c : cases) {
        SupplierPaymentDialog dialog(*suppliers, s);
        dialog.show();
        dialog.findChild<QComboBox*>(QStringLiteral("paymentKind"))->setCurrentIndex(c.kind);
        // `method` is the object name of a method button; the cash hint shows only for
        // `methodCash`.
        click(&dialog, c.method);
        EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("paymentCashHint"))->isVisible(),
                  c.method == QStringLiteral("methodCash"));
        EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("paymentNoteHint"))->isVisible(), c.kind == 3);
        type(child<QLineEdit>(&dialog, QStringLiteral("paymentAmount")), c.amount);
        click(&dialog, QStringLiteral("paymentSave"));
        // A refused save keeps the dialog visible and puts the sentence in its error label.
        EXPECT_TRUE(dialog.isVisible()) << c.error.toStdString();
        EXPECT_EQ(text(&dialog, QStringLiteral("paymentError")), c.error);
    }
    // None of the refused payments changed the 3000 ₽ the receipt left owing.
    EXPECT_EQ(repo->supplierAccount(s.id()).balanceMoney(), rub(3000));

    // A day picked in the calendar dates the payment at its midnight.
    SupplierPaymentDialog dated(*suppliers, s);
    dated.show();
    dated.setPaidDate(QDate(2024, 4, 20));
    type(child<QLineEdit>(&dated, QStringLiteral("paymentAmount")), QStringLiteral("100"));
    click(&dated, QStringLiteral("paymentSave"));
    EXPECT_EQ(dated.result(), QDialog::Accepted);
    // The statement's first line is this payment, stamped at midnight of the picked day.
    EXPECT_EQ(repo->supplierStatement(s.id()).lines.first().at, QDateTime(QDate(2024, 4, 20), QTime(0, 0)));

    // Letters as the term save 0; a negative term is refused; details the dialog does not show are kept.
    repo->saveSupplier(s.id(), s.name(), {}, {},
                       SupplierRequisites({.ogrn = QStringLiteral("1027700132195"),
                                           .contactPerson = QStringLiteral("Анна")}));
    suppliers->load();
    const QList<std::pair<QString, QString>> terms = {
        {QStringLiteral("две недели"), QString()},
        {QStringLiteral("-5"), QStringLiteral("Срок оплаты не может быть отрицательным")},
    };
    for (const auto& [term, error] : terms) {
        // The dialog is opened on the stored supplier with no parent, and `save()` is called
        // directly.
        SupplierDialog dialog(*suppliers, repo->supplierById(s.id()), nullptr);
        dialog.show();
        auto* field = child<QLineEdit>(&dialog, QStringLiteral("supplierPaymentDays"));
        field->clear();
        type(field, term);
        dialog.save();
        EXPECT_EQ(text(&dialog, QStringLiteral("supplierError")), error) << term.toStdString();
    }
    const Supplier stored = *repo->supplierById(s.id());
    // After "две недели" the term stored is 0. The refused "-5" leaves that 0 in place, and the
    // other requisites survive both saves.
    EXPECT_EQ(stored.requisites().paymentDays(), 0);
    EXPECT_EQ(stored.requisites().ogrn(), QStringLiteral("1027700132195"));
    EXPECT_EQ(stored.requisites().contactPerson(), QStringLiteral("Анна"));
}

TEST_F(PartnersScreensTest, BothCardsTabThroughTheirFieldsAsLaidOutAndKeepARefusalInTheCard)
{
    CustomerDialog customer(*customers, std::nullopt);
    SupplierDialog supplier(*suppliers, std::nullopt);
    // For each card, the object names in the order Tab should visit them, from the name field
    // round to save.
    const QList<std::pair<QDialog*, QStringList>> cases = {
        {&customer,
         {"customerName", "customerPhone", "customerInn", "customerAddress", "customerDiscount",
          "customerLimit", "customerCardCode", "customerNote", "customerCancel", "customerSave"}},
        {&supplier,
         {"supplierName", "supplierFullName", "supplierInn", "supplierKpp", "supplierLegalAddress",
          "supplierPhone", "supplierEmail", "supplierBank", "supplierBankAccount", "supplierBik",
          "supplierContract", "supplierPaymentDays", "supplierCreditLimit", "supplierNote", "supplierCancel",
          "supplierSave"}},
    };
    for (const auto& [dialog, order] : cases) {
        dialog->show();
        settle();
        // Where Tab goes from the name field: the focus chain's widgets that take Tab, once round.
        QWidget* first = child<QWidget>(dialog, order.first());
        QStringList visited;
        QWidget* at = first;
        do {
            // Only widgets that accept Tab, are visible within the dialog and are enabled count as
            // stops.
            if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(dialog) && at->isEnabled())
                visited << at->objectName();
            at = at->nextInFocusChain();
        } while (at != first && visited.size() <= order.size());
        EXPECT_EQ(visited, order);
        dialog->hide();
    }

    // The new-customer card gets a name and a three-digit INN, then is shown again and saved.
    type(child<QLineEdit>(&customer, QStringLiteral("customerInn")), QStringLiteral("123"));
    type(child<QLineEdit>(&customer, QStringLiteral("customerName")), QStringLiteral("Кафе «Ёлка»"));
    customer.show();
    click(&customer, QStringLiteral("customerSave"));
    EXPECT_EQ(text(&customer, QStringLiteral("customerError")),
              QStringLiteral("ИНН содержит 10 или 12 цифр"));
    EXPECT_TRUE(child<QLabel>(&customer, QStringLiteral("customerError"))->isVisible());
    EXPECT_NE(customer.result(), QDialog::Accepted);
    // The refused card stays unaccepted and holds no saved customer.
    EXPECT_FALSE(customer.saved().has_value());
}

TEST_F(PartnersScreensTest, TheAccountShowsTheNewestTwentyLinesAndAnAdvance)
{
    const Supplier s = repo->saveSupplier(std::nullopt, QStringLiteral("Агрофирма «Заря»"), {}, {});
    // Twenty-five advances of 1 ₽ to 25 ₽, an hour apart, so each later payment is newer.
    for (int i = 1; i <= 25; ++i) {
        clock->advanceSeconds(3600);
        repo->paySupplier(rub(i), SupplierPaymentKind::advance, PaymentMethod::bank, QString::number(i),
                          clock->now(), s.id());
    }
    SupplierAccountDialog dialog(*suppliers, s.id(), forms.get());
    const QStringList titles = column(&dialog, QStringLiteral("lineTitle"));
    // Only the newest twenty are listed: payments 25 down to 6.
    ASSERT_EQ(titles.size(), 20);
    EXPECT_EQ(titles.first(), QStringLiteral("Аванс поставщику · 25"));
    EXPECT_EQ(titles.last(), QStringLiteral("Аванс поставщику · 6"));
    // 1 + … + 25 = 325 ₽ paid ahead.
    EXPECT_EQ(text(&dialog, QStringLiteral("accountBalance")), moneyText(rub(325)));
    // The same 325 ₽ appears as an advance with a negative sign. No overdue line exists at all.
    EXPECT_EQ(text(&dialog, QStringLiteral("accountAdvances")), moneyText(-rub(325)));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("accountOverdue")), nullptr);
}

TEST_F(PartnersScreensTest, CardsSayOnlyWhatApplies)
{
    // Builds and saves a supplier with a fixed name and phone; the INN, payment days and credit
    // limit vary.
    const auto supplierWith = [&](const QString& inn, int days, qint64 limit) {
        return repo->saveSupplier(
            std::nullopt, QStringLiteral("Молочный двор"), {}, QStringLiteral("+7 495 1"),
            SupplierRequisites({.inn = inn, .paymentDays = days, .creditLimit = rub(limit)}));
    };
    // Builds an account from whole roubles; what is owed follows from received minus paid.
    const auto account = [](qint64 received, qint64 paid, qint64 limit, qint64 overdue = 0) {
        SupplierAccount a;
        a.received = rub(received);
        a.paid = rub(paid);
        a.creditLimit = rub(limit);
        a.overdue = rub(overdue);
        return a;
    };
    struct SupplierCase
    {
        Supplier supplier;
        SupplierAccount account;
        QString subtitle;
        QString position;
        bool alert;
        QString warning;
    };
    // The cases are: nothing owed; 12 000 ₽ owed against a 10 000 ₽ limit with 2 000 ₽ overdue,
    // which alerts and warns; a debt equal to its limit, which does neither; 12 000 ₽ with a zero
    // limit, with no warning; and 300 ₽ overpaid, which reads as an advance.
    const QList<SupplierCase> suppliersCases = {
        {supplierWith({}, 0, 0),
         account(0, 0, 0),
         QStringLiteral("+7 495 1"),
         QStringLiteral("расчёты закрыты"),
         false,
         {}},
        {supplierWith(QStringLiteral("7701234567"), 14, 10000), account(12000, 0, 10000, 2000),
         QStringLiteral("ИНН 7701234567 · +7 495 1 · отсрочка 14 дн."),
         QStringLiteral("долг ") + moneyText(rub(12000)), true, QStringLiteral("превышен лимит")},
        {supplierWith({}, 0, 10000),
         account(10000, 0, 10000),
         QStringLiteral("+7 495 1"),
         QStringLiteral("долг ") + moneyText(rub(10000)),
         false,
         {}},
        {supplierWith({}, 0, 0),
         account(12000, 0, 0),
         QStringLiteral("+7 495 1"),
         QStringLiteral("долг ") + moneyText(rub(12000)),
         false,
         {}},
        {supplierWith({}, 0, 0),
         account(0, 300, 0),
         QStringLiteral("+7 495 1"),
         QStringLiteral("аванс ") + moneyText(rub(300)),
         false,
         {}},
    };
    for (const SupplierCase& c : suppliersCases) {
        // `rowOf` is static, so the card wording is checked without a page or list.
        const PartnerRow row = SuppliersView::rowOf(c.supplier, c.account);
        EXPECT_EQ(row.subtitle, c.subtitle);
        EXPECT_EQ(row.position, c.position);
        EXPECT_EQ(row.alert, c.alert) << c.position.toStdString();
        EXPECT_EQ(row.warning, c.warning) << c.position.toStdString();
    }

    // An advance reads as a positive amount; a card saved with an empty limit allows no credit at all.
    const Customer school =
        repo->saveCustomer(std::nullopt, QStringLiteral("Школа №7"), {}, {}, {}, 0, {}, {});
    repo->payFromCustomer(rub(300), school.id(), CustomerPaymentKind::advance, PaymentMethod::bank, {});
    customers->load();
    const PartnerRow row = CustomersView::rowOf(school, customers->listedAccount(school));
    EXPECT_EQ(row.position, QStringLiteral("аванс ") + moneyText(rub(300)));
    EXPECT_EQ(row.subtitle, QString());
    CustomerAccountDialog dialog(*customers, school);
    EXPECT_EQ(text(&dialog, QStringLiteral("customerBalance")),
              QStringLiteral("Аванс ") + moneyText(rub(300)));
    // With no credit allowed, the account dialog has no available-credit line.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("customerAvailable")), nullptr);
}

TEST_F(PartnersScreensTest, TheQuickSuppliersDialogAddsAndArchivesAtOnce)
{
    InventoryViewModel inventory(*repo);
    inventory.load();
    SuppliersDialog dialog(inventory);
    dialog.show();
    EXPECT_EQ(text(&dialog, QStringLiteral("quickSuppliersEmpty")), QStringLiteral("Поставщиков пока нет"));

    type(child<QLineEdit>(&dialog, QStringLiteral("quickSupplierPhone")), QStringLiteral("+7 903 777-88-99"));
    click(&dialog, QStringLiteral("quickSupplierAdd"));
    // A supplier with no name is refused, and the phone already typed is kept.
    EXPECT_EQ(text(&dialog, QStringLiteral("quickSupplierError")), QStringLiteral("Введите поставщика"));
    EXPECT_EQ(child<QLineEdit>(&dialog, QStringLiteral("quickSupplierPhone"))->text(),
              QStringLiteral("+7 903 777-88-99"));

    type(child<QLineEdit>(&dialog, QStringLiteral("quickSupplierName")), QStringLiteral("Агрофирма «Заря»"));
    type(child<QLineEdit>(&dialog, QStringLiteral("quickSupplierNote")),
         QStringLiteral("овощи по вторникам"));
    click(&dialog, QStringLiteral("quickSupplierAdd"));
    settle();
    EXPECT_EQ(column(&dialog, QStringLiteral("quickSupplierTitle")),
              QStringList{QStringLiteral("Агрофирма «Заря»")});
    // A successful add clears the name field, ready for the next supplier, and the note is stored.
    EXPECT_TRUE(child<QLineEdit>(&dialog, QStringLiteral("quickSupplierName"))->text().isEmpty());
    EXPECT_EQ(repo->listSuppliers().first().note(), QStringLiteral("овощи по вторникам"));

    click(&dialog, QStringLiteral("quickSupplierArchive"));
    settle();
    // The archive button on the only row removes the supplier from the list at once, and the empty
    // text returns.
    EXPECT_TRUE(repo->listSuppliers().isEmpty());
    EXPECT_EQ(text(&dialog, QStringLiteral("quickSuppliersEmpty")), QStringLiteral("Поставщиков пока нет"));
}

TEST_F(PartnersScreensTest, ACustomerIsCardedRefundedOverTheLimitAndPaysPartBack)
{
    // A zero search delay is passed to this page.
    auto page = customersPage(0);
    EXPECT_EQ(text(page.get(), QStringLiteral("customersEmpty")),
              QStringLiteral(
                  "Покупателей пока нет.\nДобавьте тех, кому продаёте в долг или с постоянной скидкой."));

    answers.push_back([&](QDialog& card) {
        EXPECT_EQ(card.windowTitle(), QStringLiteral("Новый покупатель"));
        type(child<QLineEdit>(&card, QStringLiteral("customerName")), QStringLiteral("Кафе «Ёлка»"));
        type(child<QLineEdit>(&card, QStringLiteral("customerPhone")), QStringLiteral("+7 916 555-12-34"));
        type(child<QLineEdit>(&card, QStringLiteral("customerDiscount")), QStringLiteral("5"));
        type(child<QLineEdit>(&card, QStringLiteral("customerLimit")), QStringLiteral("5000"));
        click(&card, QStringLiteral("customerSave"));
        return card.result();
    });
    click(page.get(), QStringLiteral("customersAdd"));
    ASSERT_EQ(page->model()->rowCount(), 1);
    // The id is kept to read the customer's account straight from the repository at the end.
    const qint64 id = page->model()->rowAt(0).id;
    EXPECT_EQ(page->model()->rowAt(0).subtitle,
              QStringLiteral("+7 916 555-12-34 · скидка 5 % · лимит ") + rub(5000).format());

    // Money handed back: a refund by card raises what the customer owes, beyond the limit.
    answers.push_back([&](QDialog& account) {
        EXPECT_EQ(text(&account, QStringLiteral("customerBalance")), QStringLiteral("Расчёты закрыты"));
        click(&account, QStringLiteral("customerAccountPay"));
        return account.result();
    });
    answers.push_back([&](QDialog& payment) {
        EXPECT_EQ(payment.windowTitle(), QStringLiteral("Расчёты · Кафе «Ёлка»"));
        EXPECT_TRUE(child<QToolButton>(&payment, QStringLiteral("customerMethodCash"))->isChecked());
        // In cash it would empty a drawer that holds nothing.
        payment.findChild<QComboBox*>(QStringLiteral("customerPaymentKind"))->setCurrentIndex(2);
        // 6000 ₽ is above the 5000 ₽ limit the card was given.
        type(child<QLineEdit>(&payment, QStringLiteral("customerPaymentAmount")), QStringLiteral("6000"));
        click(&payment, QStringLiteral("customerPaymentSave"));
        EXPECT_EQ(text(&payment, QStringLiteral("customerPaymentError")),
                  QStringLiteral("В кассе недостаточно наличных"));
        // The refusal left the payment dialog open. Switching to card and saving again lets it
        // through.
        click(&payment, QStringLiteral("customerMethodCard"));
        click(&payment, QStringLiteral("customerPaymentSave"));
        return payment.result();
    });
    clickRow(page->list(), 0);
    // Owing 6000 ₽ against a 5000 ₽ limit raises the alert on the card.
    EXPECT_EQ(page->model()->rowAt(0).position, QStringLiteral("долг ") + moneyText(rub(6000)));
    EXPECT_TRUE(page->model()->rowAt(0).alert);

    // The repayment in cash goes into the drawer; the account dialog read before it keeps its figures.
    answers.push_back([&](QDialog& account) {
        EXPECT_EQ(text(&account, QStringLiteral("customerBalance")),
                  QStringLiteral("Должен ") + moneyText(rub(6000)));
        EXPECT_EQ(text(&account, QStringLiteral("customerAvailable")),
                  QStringLiteral("Доступно в долг: ") + moneyText(Money()) + QStringLiteral(" из ") +
                      rub(5000).format());
        EXPECT_EQ(column(&account, QStringLiteral("lineAmount")),
                  QStringList{QStringLiteral("+") + rub(6000).format()});
        // This opens the payment dialog, which takes the next handler, still with the cash method
        // preselected.
        click(&account, QStringLiteral("customerAccountPay"));
        EXPECT_EQ(text(&account, QStringLiteral("customerBalance")),
                  QStringLiteral("Должен ") + moneyText(rub(6000)));
        return account.result();
    });
    answers.push_back([&](QDialog& payment) {
        type(child<QLineEdit>(&payment, QStringLiteral("customerPaymentAmount")), QStringLiteral("1500"));
        click(&payment, QStringLiteral("customerPaymentSave"));
        return payment.result();
    });
    clickRow(page->list(), 0);
    EXPECT_EQ(page->model()->rowAt(0).position, QStringLiteral("долг ") + moneyText(rub(4500)));
    // 6000 − 1500 = 4500, now under the 5000 ₽ limit, so the alert clears. The drawer holds
    // exactly the 1500 ₽ repaid.
    EXPECT_FALSE(page->model()->rowAt(0).alert);
    EXPECT_EQ(repo->cashOnHand(), rub(1500));
    EXPECT_EQ(repo->customerAccount(id).balanceMoney(), rub(4500));
}

TEST_F(PartnersScreensTest, TheCustomerSearchFiltersTheLoadedListAfterThePause)
{
    repo->saveCustomer(std::nullopt, QStringLiteral("Иванов Пётр"), QStringLiteral("+7 916 555-12-34"), {},
                       {}, 0, {}, {});
    repo->saveCustomer(std::nullopt, QStringLiteral("ООО «Ромашка»"), QStringLiteral("+7 495 100-20-30"), {},
                       {}, 0, rub(3000), {});
    customers->load();
    auto page = customersPage(150);
    // Only the two customers saved before `load()` are listed.
    ASSERT_EQ(page->model()->rowCount(), 2);
    // Added behind the page's back: the search looks through what was loaded and does not read again.
    repo->saveCustomer(std::nullopt, QStringLiteral("Иванова Анна"), {}, {}, {}, 0, {}, {});

    type(page->searchField(), QStringLiteral("ИВАН"));
    // Typing alone changes nothing until the pause ends. The page's single timer is running.
    EXPECT_EQ(page->model()->rowCount(), 2) << "filtered before the pause";
    auto* pause = page->findChild<QTimer*>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isActive());
    page->applySearch(); // what the pause's end does
    // The search ignores case, so "ИВАН" matches "Иванов Пётр". "Иванова Анна" was never loaded,
    // so it cannot match.
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->rowAt(0).title, QStringLiteral("Иванов Пётр"));

    page->searchField()->clear();
    // Clearing the field brings both rows back at once, without waiting for the pause.
    EXPECT_EQ(page->model()->rowCount(), 2);
    // Phone fragments match too, so "100-20" finds only the company.
    type(page->searchField(), QStringLiteral("100-20"));
    page->applySearch();
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->rowAt(0).title, QStringLiteral("ООО «Ромашка»"));

    // Typed onto the existing text, the search becomes "100-2099", which matches no one, and the
    // empty label reads "Ничего не найдено".
    type(page->searchField(), QStringLiteral("99"));
    page->applySearch();
    EXPECT_EQ(page->model()->rowCount(), 0);
    EXPECT_EQ(text(page.get(), QStringLiteral("customersEmpty")), QStringLiteral("Ничего не найдено"));
}

TEST_F(PartnersScreensTest, EachRightAndTheCustomersSwitchShowOnlyTheirPages)
{
    SessionViewModel session(*repo);
    session.initialize();
    DesktopShell::Hooks hooks;
    // The shell asks the repository for the customers switch each time it builds its destinations.
    hooks.customersEnabled = [this] { return repo->customersEnabled(); };
    registerSupplierPages(hooks, *suppliers, forms.get());
    registerCustomerPages(hooks, *customers);
    VildoApp app(session, hooks);
    app.resize(1366, 768);
    app.show();

    struct Case
    {
        const char* permissions;
        bool customersOn;
        bool suppliersShown;
        bool customersShown;
    };
    // Each case gives a permission set, the customers switch, and whether the suppliers and
    // customers pages should be listed.
    const QList<Case> cases = {
        {"sell", true, false, false},
        {"sell,manage_suppliers", true, true, false},
        {"sell,manage_customers", true, false, true},
        {"sell,manage_customers", false, false, false},
        {"manage_suppliers,manage_customers", true, true, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        // The switch is set and the employee hired as the administrator, each round, before the
        // new employee logs in.
        actAs(administratorId);
        repo->setCustomersEnabled(c.customersOn);
        // Each case gets a new PIN, 830001 for the first, so every round logs in a new employee.
        const QString pin = QString::number(830000 + ++made);
        addEmployee(QStringLiteral("Сотрудник %1").arg(made), QStringLiteral("cashier"),
                    QString::fromLatin1(c.permissions), pin);
        if (session.employee())
            session.logout();
        session.login(pin);
        settle();
        QStringList keys;
        for (const Destination& d : app.shell()->destinations())
            keys << d.key;
        const std::string label = std::string(c.permissions) + (c.customersOn ? " on" : " off");
        EXPECT_EQ(keys.contains(QStringLiteral("suppliers")), c.suppliersShown) << label;
        EXPECT_EQ(keys.contains(QStringLiteral("customers")), c.customersShown) << label;
        for (const QString& key : {QStringLiteral("suppliers"), QStringLiteral("customers")}) {
            if (!keys.contains(key))
                continue;
            app.shell()->selectKey(key);
            settle();
            // Each listed page must be a real suppliers or customers view with an object name, not
            // a bare placeholder.
            EXPECT_NE(app.shell()->currentPage()->objectName(), QString()) << key.toStdString();
            EXPECT_TRUE(qobject_cast<SuppliersView*>(app.shell()->currentPage()) ||
                        qobject_cast<CustomersView*>(app.shell()->currentPage()))
                << key.toStdString();
        }
    }
    // Logged out and settled before the local app and session are destroyed.
    session.logout();
    settle();
}

TEST_F(PartnersScreensTest, ScreenshotsOfTheSuppliersAndCustomersPages)
{
    repo->saveShopRequisites({.shopName = QStringLiteral("Продукты у дома"),
                              .legalName = QStringLiteral("ИП Соколова Анна Викторовна"),
                              .inn = QStringLiteral("500100732259")});
    repo->setCustomersEnabled(true);
    // Data starts on 2 April 2024, and the clock moves forward a week per loop round.
    clock->set(QDateTime(QDate(2024, 4, 2), QTime(9, 30)));
    const auto supplier = [&](const QString& name, const QString& full, const QString& inn,
                              const QString& phone, int days, qint64 limit) {
        return repo->saveSupplier(
            std::nullopt, name, {}, phone,
            SupplierRequisites(
                {.fullName = full, .inn = inn, .paymentDays = days, .creditLimit = rub(limit)}));
    };
    const Supplier dairy =
        supplier(QStringLiteral("Молочный двор"), QStringLiteral("ООО «Молочный двор»"),
                 QStringLiteral("7701234567"), QStringLiteral("+7 495 123-45-67"), 14, 40000);
    const Supplier bread = supplier(QStringLiteral("Хлебозавод №3"), QStringLiteral("АО «Хлебозавод №3»"),
                                    QStringLiteral("5003012345"), QStringLiteral("+7 498 600-11-22"), 7, 0);
    const Supplier farm =
        supplier(QStringLiteral("Агрофирма «Заря»"), {}, {}, QStringLiteral("+7 903 777-88-99"), 0, 0);
    supplier(QStringLiteral("ИП Гусейнов (овощи)"), {}, QStringLiteral("772312345678"), {}, 3, 0);
    // The dairy receives 9000 ₽, rising by 850 ₽ a week, and is paid 8000 ₽ from the second week
    // on. The bakery's receipt is paid in full an hour after it is booked.
    for (int week = 0; week < 5; ++week) {
        receipt(dairy.id(), 9000 + week * 850);
        receipt(bread.id(), 4200 + week * 120);
        if (week > 0)
            repo->paySupplier(rub(8000), SupplierPaymentKind::payment, PaymentMethod::bank,
                              QStringLiteral("п/п %1").arg(230 + week), clock->now(), dairy.id());
        repo->paySupplier(rub(4200 + week * 120), SupplierPaymentKind::payment, PaymentMethod::bank, {},
                          clock->now().addSecs(3600), bread.id());
        clock->advanceSeconds(7 * 86400);
    }
    // The farm has only a 5000 ₽ advance, so its card shows money paid ahead.
    repo->paySupplier(rub(5000), SupplierPaymentKind::advance, PaymentMethod::bank,
                      QStringLiteral("под урожай"), clock->now(), farm.id());

    const Customer cafe = repo->saveCustomer(std::nullopt, QStringLiteral("Кафе «Ёлка»"),
                                             QStringLiteral("+7 916 555-12-34"), QStringLiteral("5003098765"),
                                             QStringLiteral("г. Химки, ул. Мира, 3"), 5, rub(15000), {});
    const Customer school = repo->saveCustomer(std::nullopt, QStringLiteral("Школа №7, столовая"),
                                               QStringLiteral("+7 495 572-00-07"), {}, {}, 0, rub(20000), {});
    repo->saveCustomer(std::nullopt, QStringLiteral("Петрова Галина Ивановна"),
                       QStringLiteral("+7 926 300-40-50"), {}, {}, 3, {}, {});
    const Customer neighbour =
        repo->saveCustomer(std::nullopt, QStringLiteral("Сидоров Николай"),
                           QStringLiteral("+7 915 210-33-44"), {}, {}, 0, rub(3000), {});
    // Sales on credit, as an older program left them: this one writes no debt part.
    const auto creditSale = [&](qint64 customerId, qint64 roubles) {
        db().run(QStringLiteral("INSERT INTO sales (total_minor, customer_id, credit_minor, created_at) "
                                "VALUES (?, ?, ?, ?)"),
                 {roubles * 100, customerId, roubles * 100, Period::formatForSql(clock->now())});
    };
    // The cafe gets credit sales of 4300, 4550, 4800 and 5050 ₽ a day apart. A 4000 ₽ repayment
    // follows the second and the fourth.
    for (int i = 0; i < 4; ++i) {
        creditSale(cafe.id(), 4300 + i * 250);
        clock->advanceSeconds(86400);
        if (i % 2 == 1)
            repo->payFromCustomer(rub(4000), cafe.id(), CustomerPaymentKind::repayment, PaymentMethod::bank,
                                  QStringLiteral("п/п %1").arg(17 + i));
    }
    // The neighbour's 3600 ₽ on credit is over his 3000 ₽ limit.
    creditSale(neighbour.id(), 3600);
    repo->payFromCustomer(rub(2000), school.id(), CustomerPaymentKind::advance, PaymentMethod::bank,
                          QStringLiteral("предоплата за май"));

    SessionViewModel session(*repo);
    session.initialize();
    DesktopShell::Hooks hooks;
    hooks.customersEnabled = [this] { return repo->customersEnabled(); };
    registerSupplierPages(hooks, *suppliers, forms.get());
    registerCustomerPages(hooks, *customers);
    VildoApp app(session, hooks);
    app.resize(1366, 768);
    app.show();
    // This session, separate from any other, logs in with the fixed PIN before the pages are
    // opened.
    session.login(QStringLiteral("2793"));
    settle();
    app.shell()->selectKey(QStringLiteral("suppliers"));
    settle();
    shoot(&app, QStringLiteral("suppliers"));

    // Each dialog is parented to the app window, shown, shot and hidden before the next.
    SupplierAccountDialog account(*suppliers, dairy.id(), forms.get(), &app);
    account.show();
    shoot(&account, QStringLiteral("supplier-account"));
    account.hide();
    SupplierDialog supplierCard(*suppliers, repo->supplierById(dairy.id()), &app);
    supplierCard.show();
    shoot(&supplierCard, QStringLiteral("supplier-card"));
    supplierCard.hide();

    app.shell()->selectKey(QStringLiteral("customers"));
    settle();
    shoot(&app, QStringLiteral("customers"));
    CustomerAccountDialog card(*customers, cafe, &app);
    card.show();
    shoot(&card, QStringLiteral("customer-account"));
    card.hide();
    CustomerDialog customerCard(*customers, cafe, &app);
    customerCard.show();
    shoot(&customerCard, QStringLiteral("customer-card"));
    customerCard.hide();
    session.logout();
    settle();
}

} // namespace
