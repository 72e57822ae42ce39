/*
 * Widget tests of the till with customer accounts turned on, run against a RepositoryTest
 * database. The fixture opens a shift with 500 of change, adds two products and one customer, and
 * builds the inventory, till and session view models. It sends every modal dialog through
 * Dialogs::setExecHandler, so the test's answer callback drives the dialog and opened records its
 * object name. Tests give employees chosen rights, log them in, open the till in a real window and
 * type input as key events through scan, so scanner behaviour, Enter included, is reproduced.
 * Customer and employee dialogs are covered too, and screenshots are saved beside the executable.
 */
#include "core/formatters.h"
#include "data/services/printing_service.h"
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/pos/return_dialog.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/customers_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace vildo;

namespace {

using vildo::test::rub;

// Created on every call, and mkpath does nothing if the folder already exists.
QString screenshotFolder()
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// The till of a shop that keeps regular customers: Анна Смирнова with 5 % off and 1 000,00 of credit.
class TillCustomerReturnTest : public test::RepositoryTest
{
protected:
    // Shared with the PrintingService built in SetUp.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<ReceiptService> receipts;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    PosView* page = nullptr;
    Product coffee, milk;
    Customer anna;
    // What the test does with a dialog the till opens; unset: cancelled.
    std::function<void(QDialog&)> answer;
    QStringList opened;

    // Order matters: the base database comes first, the administrator acts before customers are
    // enabled, the shift is opened and 500 of change is put in, and the view models are built only
    // after the data they read exists.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        printing = std::make_unique<PrintingService>(platform);
        receipts = std::make_unique<ReceiptService>(*printing, clock);
        actAs(administratorId);
        repo->setCustomersEnabled(true);
        repo->openShift(administratorId);
        repo->moveCash(rub(500), QStringLiteral("размен"), CashMovementType::deposit);
        coffee = repo->saveProduct(
            {.name = QStringLiteral("Кофе в зёрнах 1 кг"), .price = rub(500), .cost = rub(300), .stock = 20});
        milk = repo->saveProduct(
            {.name = QStringLiteral("Молоко 3,2 %"), .price = rub(90), .cost = rub(60), .stock = 20});
        anna = repo->saveCustomer(std::nullopt, QStringLiteral("Анна Смирнова"),
                                  QStringLiteral("+7 912 345-67-89"), {}, {}, 5, rub(1000), {});
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        // Stands in for exec(). The dialog is shown and settled so its layout exists, then answer
        // drives it, or it is rejected when no answer is set. It is hidden, and its result goes
        // back to the code that asked for it.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            settle();
            if (answer)
                answer(dialog);
            else
                dialog.reject();
            dialog.hide();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        // The handler is cleared first so later tests do not call into this fixture's members. The
        // window goes before the view models because the till page holds references to them.
        Dialogs::setExecHandler({});
        window.reset();
        session.reset();
        pos.reset();
        inventory.reset();
    }

    void logIn(qint64 employeeId)
    {
        // The PIN is 700000 plus the id, so employee 4 gets "700004". The digest is stored and the
        // plain PIN is used to log in.
        const QString pin = QString::number(700000 + employeeId);
        db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                 {pin_digest::digest(pin), employeeId});
        session->login(pin);
    }

    void openTill()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // searchDelayMs of 0 makes the till search at once, so a scan is handled within one
        // settle().
        PosView::Hooks hooks;
        hooks.receipts = receipts.get();
        hooks.searchDelayMs = 0;
        page = new PosView(*session, *pos, hooks, window.get());
        layout->addWidget(page);
        window->resize(1366, 768);
        window->show();
        // The window is activated so focus and key events reach its fields.
        window->windowHandle()->requestActivate();
        QApplication::setActiveWindow(window.get());
        settle();
    }

    static void settle()
    {
        // Three rounds, each followed by deferred deletions, so widgets removed with deleteLater
        // are gone before the next check.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // As a scanner sends it, Enter included.
    static void scan(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // Selecting first makes the scan replace whatever the field held.
        field->selectAll();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    static QString plain(QString html)
    {
        // Drops bold tags and turns no-break spaces into ordinary ones, so label text can be
        // compared with plain strings.
        return html.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).replace(QChar(0x00A0), u' ');
    }

    QString labelText(const QString& name) const
    {
        auto* label = window->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    QLineEdit* search() const { return page->findChild<QLineEdit*>(QStringLiteral("posSearch")); }
};

} // namespace

// 2 × 500,00 to Anna, 5 % off: 950,00, of which 300,00 on her account and 650,00 in cash. One coffee back:
// the dialog shows before confirming what the return does, 300,00 off her debt and 175,00 from the drawer,
// and the drawer gives exactly that.
TEST_F(TillCustomerReturnTest, TheReturnOfACreditSaleShowsTheDebtWrittenOffBeforeItIsMade)
{
    // Two coffees, 950 after the 5 % discount. 650 is paid in cash and 300 goes on Anna's account.
    const Sale sale =
        repo->createSale(rub(650), {}, {}, {}, {CartItem(coffee, 2)}, CustomerSale{anna.id(), rub(300)});
    const qint64 line = repo->saleLines(sale.id()).first().id();
    // Nina may sell and take returns, which is what lets the scan open the return.
    const qint64 nina =
        addEmployee(QStringLiteral("Нина"), QStringLiteral("cashier"), QStringLiteral("sell,returns"));
    logIn(nina);
    session->openShift();
    openTill();
    // Cash on hand before the return, to measure what the drawer gives.
    const Money drawer = repo->cashOnHand();

    QString split, done;
    answer = [&](QDialog& dialog) {
        auto* returns = qobject_cast<ReturnDialog*>(&dialog);
        ASSERT_NE(returns, nullptr);
        ASSERT_NE(returns->quantityField(line), nullptr);
        // Backspace and then 1 replace the line's quantity with 1.
        QLineEdit* quantity = returns->quantityField(line);
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QTest::keyClick(quantity, Qt::Key_1);
        settle();
        // Read before confirming, so the split shown in advance is what gets checked.
        split = plain(dialog.findChild<QLabel*>(QStringLiteral("returnSplit"))->text());
        dialog.resize(900, 620);
        settle();
        EXPECT_TRUE(
            dialog.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("pos-return-credit.png"))));
        dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(0);
        // The first reason is picked so the return can be confirmed. The done text is read
        // afterwards from the same dialog.
        returns->confirm();
        settle();
        done = plain(dialog.findChild<QLabel*>(QStringLiteral("returnDoneText"))->text());
    };
    // Scanned into the till's own search: the receipt's code opens its return.
    scan(search(), QStringLiteral("Ы%1").arg(sale.id()));
    EXPECT_EQ(opened, QStringList{QStringLiteral("returnDialog")});
    // One coffee is 475. 300 of it writes off the debt and 175 comes from the drawer.
    EXPECT_EQ(split, QStringLiteral("из кассы 175,00 ₽ · в счёт долга 300,00 ₽"));
    EXPECT_TRUE(
        done.contains(QStringLiteral("Долг покупателя уменьшен на 300,00 ₽")))
        << done.toStdString();
    EXPECT_EQ(drawer - repo->cashOnHand(), rub(175));
    // The 300 debt is fully written off, leaving a zero balance.
    EXPECT_EQ(repo->customerAccount(anna.id()).balanceMoney(), Money());
    // The receipt code does not stay in the search field.
    EXPECT_TRUE(search()->text().isEmpty());
}

// A receipt's code at the till's search: only whoever may return opens the return; anybody else is told
// what he scanned, and neither gets «Товар не найден» nor a product added.
TEST_F(TillCustomerReturnTest, AReceiptCodeScannedIntoTheSearchOpensItsReturnOrSaysWhoMay)
{
    const Sale sale = repo->createSale(rub(90), {}, {}, {}, {CartItem(milk, 1)});
    // Only "sell", with no right to returns.
    const qint64 seller =
        addEmployee(QStringLiteral("Оля"), QStringLiteral("cashier"), QStringLiteral("sell"));
    logIn(seller);
    session->openShift();
    openTill();
    // Both codes are recognised as this receipt's code and not taken as a product search.
    for (const QString& code : {QStringLiteral("S%1").arg(sale.id()), QStringLiteral("ы%1").arg(sale.id())}) {
        scan(search(), code);
        // No dialog opened, only the snack naming the receipt.
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(
            labelText(QStringLiteral("snackBarText")),
            QStringLiteral("Это код товарного чека №%1: вернуть покупку может сотрудник с правом на возвраты")
                .arg(sale.id()))
            << code.toStdString();
        EXPECT_TRUE(pos->cart().isEmpty());
    }
}

// With Anna chosen the cart's «Итого» is what she pays, her 5 % off; «Очистить» lets her go with the goods.
TEST_F(TillCustomerReturnTest, TheCartTotalTakesTheCustomersDiscountAndClearingLetsHerGo)
{
    session->login(QStringLiteral("2793"));
    openTill();
    // 500 + 90 = 590 before a customer is chosen.
    pos->add(coffee);
    pos->add(milk);
    auto* total = page->findChild<QLabel*>(QStringLiteral("cartTotal"));
    EXPECT_EQ(total->text(), moneyText(rub(590)));
    // Choosing Anna applies her 5 %: 590 − 29,50 = 560,50, or 56050 minor.
    pos->customer().choose(anna.id());
    settle();
    // 590,00 − 29,50.
    EXPECT_EQ(total->text(), moneyText(Money::fromMinor(56050)));
    EXPECT_EQ(pos->dueMoney(), Money::fromMinor(56050));
    EXPECT_TRUE(
        window->grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("pos-customer-total.png"))));

    // Clearing empties the cart, drops the customer and sets the total back to zero.
    page->findChild<QPushButton*>(QStringLiteral("cartClear"))->click();
    settle();
    EXPECT_TRUE(pos->cart().isEmpty());
    EXPECT_FALSE(pos->customer().customer().has_value());
    EXPECT_EQ(total->text(), moneyText(Money()));
}

// A shop's own card: its code typed or scanned into the customer's card (the scanner's Enter does not
// close it), then scanned at the till's customer field.
TEST_F(TillCustomerReturnTest, ACardCodeGivenInTheCustomersCardFindsHimAtTheTill)
{
    // The dialog lives in its own block, so it is destroyed before the till opens.
    CustomersViewModel customers(*repo);
    {
        CustomerDialog dialog(customers, anna);
        dialog.show();
        settle();
        auto* card = dialog.findChild<QLineEdit*>(QStringLiteral("customerCardCode"));
        ASSERT_NE(card, nullptr);
        // scan ends with Enter, and the dialog must still be open afterwards.
        scan(card, QStringLiteral("2400000031235"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(
            dialog.grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("customer-card-code.png"))));
        // Saves without closing through exec(), and saved() returns the customer as stored.
        dialog.save();
        ASSERT_TRUE(dialog.saved().has_value());
        EXPECT_EQ(dialog.saved()->cardCode(), QStringLiteral("2400000031235"));
    }
    openTill();
    // The same code scanned into the till's customer field picks Anna.
    scan(page->findChild<QLineEdit*>(QStringLiteral("posCustomerField")), QStringLiteral("2400000031235"));
    ASSERT_TRUE(pos->customer().customer().has_value());
    EXPECT_EQ(pos->customer().customer()->name(), QStringLiteral("Анна Смирнова"));
}

// A manager without the administrator's role gives only what he holds: the other boxes and the presets
// that need them are greyed; an employee holding more than he does is not his to change.
TEST_F(TillCustomerReturnTest, TheEmployeeDialogGreysTheRightsAndPresetsAManagerCannotGive)
{
    // Vera holds returns, cash and managing employees, but not the administrator's role.
    const qint64 manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,returns,cash,manage_employees"));
    // Пётр holds view_profit, which Vera does not.
    addEmployee(QStringLiteral("Пётр"), QStringLiteral("cashier"), QStringLiteral("sell,view_profit"));
    logIn(manager);
    AdministrationViewModel admin(*repo);
    admin.load();
    {
        EmployeeDialog dialog(admin, std::nullopt);
        dialog.show();
        settle();
        for (const PermissionEntry& entry : permissionTable()) {
            // Only these three boxes are expected to be enabled, even though Vera also holds sell.
            const bool offered = entry.permission == Permission::returns ||
                                 entry.permission == Permission::cash ||
                                 entry.permission == Permission::manageEmployees;
            EXPECT_EQ(dialog.permissionBox(entry.permission)->isEnabled(), offered)
                << entry.code.toStdString();
        }
        auto* model = qobject_cast<QStandardItemModel*>(dialog.presetBox()->model());
        ASSERT_NE(model, nullptr);
        QStringList choosable;
        // Presets are collected only when their model items are enabled.
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->item(i)->isEnabled())
                choosable << model->item(i)->text();
        EXPECT_EQ(choosable, (QStringList{QStringLiteral("Свой набор прав"), QStringLiteral("Кассир")}));
        EXPECT_TRUE(dialog.grab().save(
            QDir(screenshotFolder()).filePath(QStringLiteral("employee-dialog-manager.png"))));
    }
    std::optional<Employee> petr;
    for (const Employee& employee : admin.employees())
        if (employee.name() == QStringLiteral("Пётр"))
            petr = employee;
    ASSERT_TRUE(petr.has_value());
    // Пётр holds a right Vera lacks, so he is not editable, and a reason is given.
    const EmployeeEditRights rights = admin.editRights(*petr);
    EXPECT_FALSE(rights.editable);
    EXPECT_FALSE(rights.whyNotEditable.isEmpty());
}
