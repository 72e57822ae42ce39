/*
 * Drives the till page for a cashier who may only sell, at a shop with customers switched on.
 * SetUp seeds four goods, two customers and an earlier credit sale for `anna`, then logs the
 * cashier in and opens her shift. Each test builds the page with openPage, which also replaces
 * modal dialog execution with a handler that feeds queued answers to dialogs in the order they
 * open. Tests choose a customer through the panel, the product search or the view model, and pay
 * through the checkout and receipt dialogs. They then check labels, stored sale rows and the
 * customer's account dialog.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/pos/cart_panel.h"
#include "ui/features/pos/customer_panel.h"
#include "ui/features/pos/pos_view.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace vildo;

namespace {

using vildo::test::nb;
using vildo::test::rub;

// A cashier who may only sell, at a shop that keeps its regular customers.
class TillCustomerViewTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    PosView* page = nullptr;
    // Answers for the dialogs the page opens, taken first in, first out. Once the list is empty,
    // every further dialog is rejected.
    QList<std::function<void(QDialog&)>> answers;
    // The first saved customer, with a 5 % discount and a 1 000,00 credit limit, as her details
    // label later shows.
    Customer anna;
    // Kept in the order of made[], so goods[0] is the 389,90 item and goods[3] the 89,90 one.
    QList<Product> goods;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        actAs(administratorId);
        repo->setCustomersEnabled(true);
        // Prices are in minor units, so 38990 is 389,90 and 8990 is 89,90.
        const struct
        {
            const char* name;
            qint64 price;
            double stock;
        } made[] = {
            {"Кофе молотый «Жокей» 250 г", 38990, 5},
            {"Чай чёрный «Майский» 100 пакетиков", 26990, 9},
            {"Печенье «Юбилейное» 112 г", 6490, 27},
            {"Молоко «Простоквашино» 3,2% 930 мл", 8990, 24},
        };
        for (const auto& good : made)
            goods << repo->saveProduct({.name = QString::fromUtf8(good.name),
                                        .price = Money::fromMinor(good.price),
                                        .stock = good.stock});
        anna = repo->saveCustomer(std::nullopt, QStringLiteral("Анна Петровна Смирнова"),
                                  QStringLiteral("+7 912 345-67-89"), {}, {}, 5, rub(1000), {});
        // A second customer whose name also matches "анна", so a name search offers a list instead
        // of choosing at once.
        repo->saveCustomer(std::nullopt, QStringLiteral("Анна Кузнецова"), QStringLiteral("+7 903 111-22-33"),
                           {}, {}, 0, {}, {});
        // Anna already owes 200,00 from an earlier visit.
        repo->openShift(administratorId);
        repo->createSale(rub(50), {}, {}, {}, {CartItem(goods[2], 4)}, CustomerSale{anna.id(), rub(200)});
        // The cashier is added only after the administrator's set-up writes, with the right "sell"
        // alone. Her PIN 4321 is the one the session logs in with below.
        addEmployee(QStringLiteral("Мария Иванова"), QStringLiteral("cashier"), QStringLiteral("sell"),
                    QStringLiteral("4321"));
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
        session = std::make_unique<SessionViewModel>(*repo);
        // The session logs in with that PIN and opens a shift, so the till then works as the
        // cashier rather than as the administrator.
        session->initialize();
        session->login(QStringLiteral("4321"));
        session->openShift();
    }

    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture's members are
        // destroyed.
        Dialogs::setExecHandler({});
        // The window owns the page, which refers to the session and the pos view model, so it must
        // go before they do.
        window.reset();
        session.reset();
        pos.reset();
        inventory.reset();
    }

    void openPage()
    {
        // Stands in for modal exec. It shows the dialog, lets it lay out, and applies the next
        // queued answer or rejects the dialog when none is left. It then hides the dialog and
        // returns its result as exec would.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            dialog.show();
            settle();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            dialog.hide();
            // Hands activation back to the till window, so later key clicks and hasFocus checks
            // see the page active.
            QApplication::setActiveWindow(window.get());
            return dialog.result();
        });
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        PosView::Hooks hooks;
        // With zero delay the search acts on Return at once instead of waiting for a timer.
        hooks.searchDelayMs = 0;
        // Parented to the window, which deletes it; page is only a borrowed pointer.
        page = new PosView(*session, *pos, hooks, window.get());
        layout->addWidget(page);
        window->resize(1366, 768);
        window->show();
        // The window must be active for the focus assertions in the tests to hold.
        window->windowHandle()->requestActivate();
        QApplication::setActiveWindow(window.get());
        settle();
    }

    static void settle()
    {
        // Three passes handle events posted while earlier ones ran, and objects scheduled for
        // deletion, so labels and visibility are final before they are checked.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static void typeInto(QWidget* field, const QString& text)
    {
        // Each character is sent as a key event carrying only its text, as a scanner's input
        // arrives, so the widgets' own key handling and text signals run.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void replaceText(QLineEdit* field, const QString& text)
    {
        // Clearing through a selection and Backspace goes through key events, so text-change
        // handlers fire as they would for a person.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeInto(field, text);
    }
    template <typename T = QWidget> static T* child(QWidget* parent, const char* name)
    {
        // Looks the widget up by object name; it is null when no child has that name or type.
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    CustomerPanel* panel() { return page->customerPanel(); }
    QString details() { return child<QLabel>(panel(), "posCustomerDetails")->text(); }
    QString snack() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        // Empty unless the snack bar is present and showing, so assertion messages only carry text
        // that was actually shown.
        return label && label->isVisible() ? label->text() : QString();
    }
    static QString screenshot(const QString& name)
    {
        const QString folder =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
        // Creates the screenshots folder next to the test binary if it is missing.
        QDir().mkpath(folder);
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    }
    // Returns the first column of the first row as a qint64.
    qint64 scalar(const QString& sql) { return db().scalar(sql).toLongLong(); }
};

} // namespace

TEST_F(TillCustomerViewTest, ThePartShowsOnlyWhileTheShopKeepsCustomers)
{
    openPage();
    // Visible at first because SetUp switched customers on.
    EXPECT_TRUE(panel()->isVisible());
    actAs(administratorId);
    // The administrator switches customers off while the page is still on screen.
    repo->setCustomersEnabled(false);
    // The switch is read again whenever the till comes back into view.
    page->hide();
    page->show();
    settle();
    EXPECT_FALSE(panel()->isVisible());
    // Off, a card scanned into the search is just an unknown code.
    EXPECT_FALSE(panel()->takeCard(customer_cards::codeOf(anna.id())));
    // No customer was chosen by the refused card.
    EXPECT_FALSE(pos->customer().customer());
}

// The cashier finds Anna by her phone, sees her discount and debt, puts 300,00 on her account at the
// checkout and takes the rest in cash; the till is then ready for the next buyer.
TEST_F(TillCustomerViewTest, FoundByPhoneSoldWithHerDiscountAndPartOnCredit)
{
    openPage();
    pos->add(goods[0]);
    pos->add(goods[1]);
    pos->add(goods[3]);
    pos->add(goods[3]);
    // Moves focus into the panel's own search field.
    panel()->focusField();
    QLineEdit* field = panel()->field();
    ASSERT_TRUE(field->hasFocus());
    // The digits are typed in national form and still find `anna`, whose number was saved in +7
    // form with spaces and a dash.
    typeInto(field, QStringLiteral("89123456789"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(pos->customer().customer()) << snack().toStdString();
    EXPECT_EQ(child<QLabel>(panel(), "posCustomerName")->text(), QStringLiteral("Анна Петровна Смирнова"));
    // −41,98 is 5 % of the 839,60 cart, and 800,00 is the 1 000,00 limit less the 200,00 already
    // owed.
    EXPECT_EQ(details(), nb("скидка 5 %: −41,98_₽ · долг 200,00_₽ · в долг ещё до 800,00_₽"));
    // Once a customer is chosen, the panel hides its field.
    EXPECT_FALSE(field->isVisible());
    // The search takes the scanner's keys again.
    EXPECT_TRUE(page->searchField()->hasFocus());
    EXPECT_TRUE(window->grab().save(screenshot(QStringLiteral("pos-customer"))));

    // 389,90 + 269,90 + 2 × 89,90 = 839,60; 5 % is 41,98.
    answers << [&](QDialog& d) {
        // 839,60 − 41,98 = 797,62.
        EXPECT_EQ(child<QLabel>(&d, "checkoutDue")->text(), nb("797,62_₽"));
        EXPECT_EQ(child<QLabel>(&d, "checkoutCustomer")->text(),
                  nb("Покупатель: Анна Петровна Смирнова · скидка 5 %: −41,98_₽"));
        auto* credit = child<QLineEdit>(&d, "checkoutCredit");
        ASSERT_TRUE(credit && credit->isVisible());
        typeInto(credit, QStringLiteral("300"));
        // What is paid now refills the cash field.
        EXPECT_EQ(child<QLineEdit>(&d, "checkoutCash")->text(), QStringLiteral("497,62"));
        // 500 handed over against the 497,62 due now gives 2,38 change.
        replaceText(child<QLineEdit>(&d, "checkoutCash"), QStringLiteral("500"));
        settle();
        EXPECT_EQ(child<QLabel>(&d, "checkoutChange")->text(), nb("2,38_₽"));
        // 500,00 stays available because 800,00 was available and 300,00 goes on credit now.
        EXPECT_EQ(child<QLabel>(&d, "checkoutCreditHint")->text(),
                  nb("Сейчас к оплате 497,62_₽ · останется доступно 500,00_₽"));
        EXPECT_TRUE(d.grab().save(screenshot(QStringLiteral("pos-checkout-customer"))));
        child<QPushButton>(&d, "checkoutConfirm")->click();
    };
    // The second answer handles the receipt dialog that opens after confirmation, so queue order
    // must match the order the dialogs open.
    answers << [&](QDialog& d) {
        EXPECT_EQ(child<QLabel>(&d, "receiptCredit")->text(), nb("300,00_₽"));
        EXPECT_EQ(child<QLabel>(&d, "receiptChange")->text(), nb("2,38_₽"));
        d.accept();
    };
    // pay runs both dialogs through the handler and returns only after they close.
    page->pay();
    ASSERT_TRUE(pos->cart().isEmpty()) << snack().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT customer_id FROM sales ORDER BY id DESC LIMIT 1")), anna.id());
    EXPECT_EQ(scalar(QStringLiteral("SELECT credit_minor FROM sales ORDER BY id DESC LIMIT 1")), 30000);
    // The stored cash is the 497,62 due now, not the 500 typed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT cash_minor FROM sales ORDER BY id DESC LIMIT 1")), 49762);
    // After the sale the chosen customer is cleared and the panel shows its field again.
    EXPECT_FALSE(pos->customer().customer());
    EXPECT_TRUE(field->isVisible());

    // Her account owes both purchases, newest first, with the code her card carries.
    CustomersViewModel customers(*repo);
    CustomerAccountDialog account(customers, anna);
    account.show();
    settle();
    // 200,00 from the set-up sale plus 300,00 now.
    EXPECT_EQ(child<QLabel>(&account, "customerBalance")->text(), nb("Должен 500,00_₽"));
    EXPECT_EQ(child<QLabel>(&account, "customerCardCode")->text(),
              QStringLiteral("Код карты для кассы: ") + customer_cards::codeOf(anna.id()));
    QStringList titles;
    for (QLabel* title : account.findChildren<QLabel*>(QStringLiteral("lineTitle")))
        titles << title->text();
    // The set-up sale is receipt 1 and today's sale receipt 2.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Покупка в долг · Чек №2"),
                                   QStringLiteral("Покупка в долг · Чек №1")}));
    EXPECT_TRUE(account.grab().save(screenshot(QStringLiteral("customer-account-credit"))));
}

TEST_F(TillCustomerViewTest, ACardScannedIntoTheSearchAndACreditPastTheLimitRefused)
{
    openPage();
    pos->add(goods[0]);
    // Typed into the product search with Return, the card code chooses `anna` instead of adding a
    // product. The cart keeps its one line and the search is cleared.
    typeInto(page->searchField(), customer_cards::codeOf(anna.id()));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(pos->customer().customer()) << snack().toStdString();
    EXPECT_EQ(pos->customer().customer()->id(), anna.id());
    EXPECT_EQ(pos->cart().size(), 1);
    EXPECT_TRUE(page->searchField()->text().isEmpty());

    const qint64 salesBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM sales"));
    answers << [&](QDialog& d) {
        // 389,90 less 5 % is 370,40; she has 800,00 left, but not more than the receipt.
        typeInto(child<QLineEdit>(&d, "checkoutCredit"), QStringLiteral("371"));
        settle();
        // 371 is above the 370,40 receipt, so this hint is shown rather than the limit.
        EXPECT_EQ(child<QLabel>(&d, "checkoutCreditHint")->text(),
                  QStringLiteral("В долг нельзя больше суммы чека"));
        child<QPushButton>(&d, "checkoutConfirm")->click();
        settle();
        // The refused confirmation leaves the dialog open. Rejecting it lets pay return.
        EXPECT_TRUE(d.isVisible());
        d.reject();
    };
    page->pay();
    // Nothing was written and the cart is left as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales")), salesBefore);
    EXPECT_EQ(pos->cart().size(), 1);

    // Several customers match a name: the cashier picks from the list.
    pos->customer().clear();
    settle();
    panel()->focusField();
    // Lower-case "анна" matches both saved customers.
    typeInto(panel()->field(), QStringLiteral("анна"));
    QTest::keyClick(panel()->field(), Qt::Key_Return);
    settle();
    QListWidget* matches = panel()->matches();
    ASSERT_TRUE(matches->isVisible());
    ASSERT_EQ(matches->count(), 2);
    // Item 0 is the other customer, so one Down reaches `anna` before Return chooses her.
    EXPECT_EQ(matches->item(0)->text(), QStringLiteral("Анна Кузнецова · +7 903 111-22-33"));
    QTest::keyClick(matches, Qt::Key_Down);
    QTest::keyClick(matches, Qt::Key_Return);
    settle();
    ASSERT_TRUE(pos->customer().customer());
    EXPECT_EQ(pos->customer().customer()->id(), anna.id());
}

TEST_F(TillCustomerViewTest, ACustomerPastHerLimitIsRefusedWithTheSentence)
{
    openPage();
    pos->add(goods[0]);
    // Chosen through the view model directly rather than through the panel.
    pos->customer().choose(anna.id());
    settle();
    // 1 439,60 less 5 % is 1 367,62, and only 800,00 is left of her limit.
    pos->add(goods[0]);
    pos->add(goods[0]);
    pos->add(goods[1]);
    answers << [&](QDialog& d) {
        // 900 fits within the 1 367,62 receipt but is above the 800,00 left of her limit.
        typeInto(child<QLineEdit>(&d, "checkoutCredit"), QStringLiteral("900"));
        settle();
        EXPECT_EQ(child<QLabel>(&d, "checkoutCreditHint")->text(),
                  nb("Лимит долга «Анна Петровна Смирнова» — 1_000,00_₽: в долг можно ещё не больше "
                     "800,00_₽"));
        child<QPushButton>(&d, "checkoutConfirm")->click();
        settle();
        EXPECT_TRUE(d.isVisible());
        d.reject();
    };
    page->pay();
    // No sale with 900,00 on credit was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sales WHERE credit_minor = 90000")), 0);
}
