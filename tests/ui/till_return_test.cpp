/*
 * Tests returns at the till and the employee rights around them. SetUp opens an administrator's
 * shift with a 500,00 deposit, saves milk, cheese sold by the kilogram and bread, and prints
 * through a fake platform whose jobs the tests read back as PDF text. A dialog exec handler
 * records each dialog's object name and hands a ReturnDialog to the test's answer. Any other
 * dialog, or a ReturnDialog when no answer is set, is rejected. Most tests log someone in, build
 * the till with openTill and open the return dialog by F8 or openReturnDialog. Others drive
 * ReturnViewModel or EmployeeDialog directly, then check cash on hand, stock, sale lines and
 * stored return rows.
 */
#include "data/services/printing_service.h"
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/employees/employee_dialog.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/pos/return_dialog.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/navigation.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/return_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace vildo;

namespace {

using vildo::test::notPermitted;
using vildo::test::rub;

// A till with three goods sold earlier by the administrator, and whoever the test logs in at it.
class TillReturnTest : public test::RepositoryTest
{
protected:
    // Shared with the printing service; it collects print jobs, which the print test reads back.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    // Built on the printing service and the fixture clock, so it must be destroyed before
    // printing; member order gives that.
    std::unique_ptr<ReceiptService> receipts;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    // Owned by window; only a borrowed pointer.
    PosView* page = nullptr;
    Product milk, cheese, bread;
    // What the test does with the return dialog once the till opens it; unset: cancelled.
    std::function<void(ReturnDialog&)> answer;
    // Object names of every dialog the handler ran, in order. This lets a test assert that exactly
    // the return dialog opened, or that none did.
    QStringList opened;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        printing = std::make_unique<PrintingService>(platform);
        // The receipt service is handed to the till in openTill and to the dialog in the
        // screenshot test.
        receipts = std::make_unique<ReceiptService>(*printing, clock);
        actAs(administratorId);
        repo->openShift(administratorId);
        // A 500,00 deposit, so the drawer holds cash beyond what the sales bring in.
        repo->moveCash(rub(500), QStringLiteral("размен"), CashMovementType::deposit);
        milk = repo->saveProduct(
            {.name = QStringLiteral("Молоко 3,2 %"), .price = rub(90), .cost = rub(60), .stock = 20});
        cheese = repo->saveProduct({.name = QStringLiteral("Сыр российский"),
                                    .unit = QStringLiteral("кг"),
                                    .price = rub(900),
                                    .cost = rub(600),
                                    .stock = 5});
        bread = repo->saveProduct(
            {.name = QStringLiteral("Хлеб бородинский"), .price = rub(55), .cost = rub(30), .stock = 20});
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        // Replaces modal exec for every dialog in these tests. It shows and settles the dialog,
        // then answers it or rejects it, then hides it and returns its result as exec would.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            settle();
            auto* returns = qobject_cast<ReturnDialog*>(&dialog);
            if (returns && answer)
                answer(*returns);
            else
                dialog.reject();
            dialog.hide();
            return dialog.result();
        });
    }

    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the members it uses are
        // destroyed.
        Dialogs::setExecHandler({});
        // The window owns the page, which refers to the session and pos view model, so it goes
        // first.
        window.reset();
        session.reset();
        pos.reset();
        inventory.reset();
    }

    // 3 × 90,00 + 0,5 kg × 900,00 + 2 × 55,00 = 830,00: 200,00 in cash, 630,00 by card.
    Sale sellThreeLines()
    {
        // 200,00 in cash plus 630,00 by card is exactly the 830,00 total.
        return repo->createSale(rub(200), rub(630), {}, {},
                                {CartItem(milk, 3), CartItem(cheese, 0.5), CartItem(bread, 2)});
    }

    void logIn(qint64 employeeId)
    {
        // Gives each employee a distinct PIN from its id; for example, id 5 becomes "700005".
        const QString pin = QString::number(700000 + employeeId);
        // The column holds the digest, so the digest is written while the plain PIN is what login
        // receives.
        db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                 {pin_digest::digest(pin), employeeId});
        session->login(pin);
    }

    void openTill()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        PosView::Hooks hooks;
        // The till gets the receipt service whose jobs reach the fake platform.
        hooks.receipts = receipts.get();
        // Zero delay lets the search act at once instead of after a timer.
        hooks.searchDelayMs = 0;
        page = new PosView(*session, *pos, hooks, window.get());
        layout->addWidget(page);
        window->resize(1366, 768);
        window->show();
        // The window must be active for keys such as F8 to reach the search field.
        window->windowHandle()->requestActivate();
        QApplication::setActiveWindow(window.get());
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // As a keyboard or a scanner sends it, Enter included.
    static void typeAndEnter(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // The selection is not deleted first: the first typed character replaces it, so any
        // earlier text goes.
        field->selectAll();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // Return makes the dialog look up the typed code; settle lets the found sale's lines
        // appear.
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        // Backspace clears the field, and no Return follows, so the quantity applies as typed and
        // the refund labels update.
        QTest::keyClick(field, Qt::Key_Backspace);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        settle();
    }
    static QString textOf(QWidget* parent, const QString& name)
    {
        auto* label = parent->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    static QString plainText(QString html)
    {
        // Strips bold tags and turns no-break spaces into ordinary ones, so expected texts such as
        // "180,00 ₽" can be written with a plain space.
        return html.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).replace(QChar(0x00A0), u' ');
    }
    qint64 count(const QString& table)
    {
        // Row count of the named table.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
};

} // namespace

// The must-have of a till: a cashier who may sell and return, and nothing else, takes back part of the
// cheese of a three-line receipt. The refund shown before confirming is the repository's, the cash part
// leaves the drawer and the rest goes to the card.
TEST_F(TillReturnTest, ACashierWhoMaySellAndReturnTakesBackPartOfOneLineOfThree)
{
    const Sale sale = sellThreeLines();
    // Lines come in sale order: lines[0] milk, lines[1] cheese, lines[2] bread.
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    const qint64 nina =
        addEmployee(QStringLiteral("Нина"), QStringLiteral("cashier"), QStringLiteral("sell,returns"));
    logIn(nina);
    // The cashier opens a shift of her own before the till is built.
    session->openShift();
    openTill();
    // Cash on hand before any return, to measure what each return takes out.
    const Money drawer = repo->cashOnHand();
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("returnButton"))->isVisible());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("returnButton"))->toolTip(),
              QStringLiteral("Возврат по чеку (F8)"));

    QString shownTotal, shownSplit, shownLine, done;
    bool confirmBeforeQuantity = true;
    answer = [&](ReturnDialog& dialog) {
        typeAndEnter(dialog.searchField(), QString::number(sale.id()));
        // Read before any quantity is typed; the test expects confirm to be off until something is
        // chosen.
        confirmBeforeQuantity = dialog.confirmButton()->isEnabled();
        ASSERT_NE(dialog.quantityField(lines[1].id()), nullptr);
        // 0,2 kg of the 0,5 kg cheese line, typed with a decimal comma.
        type(dialog.quantityField(lines[1].id()), QStringLiteral("0,2"));
        shownLine = plainText(textOf(&dialog, QStringLiteral("returnLineRefund_%1").arg(lines[1].id())));
        shownTotal = plainText(textOf(&dialog, QStringLiteral("returnTotal")));
        shownSplit = plainText(textOf(&dialog, QStringLiteral("returnSplit")));
        // Reason index 0, stored below as "Не подошёл".
        dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(0);
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        settle();
        done = plainText(textOf(&dialog, QStringLiteral("returnDoneText")));
        // Closing the done page ends the exec, so F8's settle below returns.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("returnClose")), Qt::LeftButton);
    };
    // F8 pressed in the product search opens the return dialog through the exec handler.
    QTest::keyClick(page->searchField(), Qt::Key_F8);
    settle();

    ASSERT_EQ(opened, QStringList{QStringLiteral("returnDialog")});
    EXPECT_FALSE(confirmBeforeQuantity);
    // 0,2 of 0,5 kg is 180,00: the 200,00 of cash covers it all, so it all comes from the drawer.
    EXPECT_EQ(shownLine, QStringLiteral("180,00 ₽"));
    EXPECT_EQ(shownTotal, QStringLiteral("К возврату 180,00 ₽"));
    EXPECT_EQ(shownSplit, QStringLiteral("из кассы 180,00 ₽"));
    // The done text carries the return's number and tells the cashier how much to hand out from
    // the drawer.
    EXPECT_TRUE(done.contains(QStringLiteral("Возврат ВЗ-2024-000001 оформлен"))) << done.toStdString();
    EXPECT_TRUE(
        done.contains(QStringLiteral("Выдайте покупателю из кассы 180,00 ₽")))
        << done.toStdString();
    // The drawer lost exactly the 180,00 cash part.
    EXPECT_EQ(repo->cashOnHand(), drawer - rub(180));
    const QList<SaleLine> after = repo->saleLines(sale.id());
    // Only the cheese line records a returned quantity.
    EXPECT_DOUBLE_EQ(after[0].returnedQuantity(), 0);
    EXPECT_DOUBLE_EQ(after[1].returnedQuantity(), 0.2);
    EXPECT_DOUBLE_EQ(after[2].returnedQuantity(), 0);
    // 5 − 0,5 sold + 0,2 back = 4,7 kg.
    EXPECT_DOUBLE_EQ(repo->productsByIds({cheese.id()}).value(0).stock(), 4.7);
    const QVariantMap stored =
        db().select(QStringLiteral("SELECT employee_id, reason, total_minor FROM sale_returns")).value(0);
    // The return is stored under the cashier who made it, with the chosen reason.
    EXPECT_EQ(stored.value(QStringLiteral("employee_id")).toLongLong(), nina);
    EXPECT_EQ(stored.value(QStringLiteral("reason")).toString(), QStringLiteral("Не подошёл"));

    // The next part is more than the cash left (20,00): the rest of it goes to the card.
    opened.clear();
    answer = [&](ReturnDialog& dialog) {
        typeAndEnter(dialog.searchField(), QString::number(sale.id()));
        // 2 of the 3 milk is 180,00; only 200,00 − 180,00 = 20,00 of the sale's cash is left to
        // give.
        type(dialog.quantityField(lines[0].id()), QStringLiteral("2"));
        shownSplit = plainText(textOf(&dialog, QStringLiteral("returnSplit")));
        dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(1);
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        settle();
        // accept ends the exec right after the confirmation, with no close click.
        dialog.accept();
    };
    const Money beforeSecond = repo->cashOnHand();
    // Opens the dialog directly instead of through F8.
    page->openReturnDialog();
    EXPECT_EQ(shownSplit, QStringLiteral("из кассы 20,00 ₽ · на карту 160,00 ₽"));
    EXPECT_EQ(repo->cashOnHand(), beforeSecond - rub(20));
}

// Whoever lacks "returns" never sees the button, and F8 opens nothing for him.
TEST_F(TillReturnTest, ASellerWithoutTheReturnsRightHasNoReturnAtTheTill)
{
    const qint64 oleg =
        addEmployee(QStringLiteral("Олег"), QStringLiteral("cashier"), QStringLiteral("sell"));
    logIn(oleg);
    openTill();
    // The cashier with only "sell" gets no return button.
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("returnButton"))->isVisible());
    QTest::keyClick(page->searchField(), Qt::Key_F8);
    settle();
    // The handler never ran, so no dialog of any kind was opened.
    EXPECT_TRUE(opened.isEmpty());
}

// The code printed at the foot of the receipt, typed by a scanner into the dialog, opens its sale; the
// return's receipt is then printed.
TEST_F(TillReturnTest, AScannedReceiptCodeOpensItsSaleAndTheReturnIsPrinted)
{
    const Sale sale = sellThreeLines();
    // A newer one-milk sale, so it heads the shift list.
    const Sale other = repo->createSale(rub(90), {}, {}, {}, {CartItem(milk, 1)});
    session->login(QStringLiteral("2793"));
    openTill();
    bool printed = false;
    QString title;
    answer = [&](ReturnDialog& dialog) {
        // This shift's sales are listed, newest first.
        ASSERT_EQ(dialog.shiftSalesList()->count(), 2);
        EXPECT_TRUE(
            dialog.shiftSalesList()->item(0)->text().startsWith(QStringLiteral("Чек №%1").arg(other.id())));
        // The same code that is printed at the foot of the receipt, sent as a scanner would send
        // it.
        typeAndEnter(dialog.searchField(), receiptCode(sale.id()));
        title = plainText(textOf(&dialog, QStringLiteral("returnSaleTitle")));
        // Chooses every line in full, so the whole sale is returned.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("returnAll")), Qt::LeftButton);
        settle();
        // A reason typed freely rather than picked; it is printed on the return's receipt.
        dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setEditText(QStringLiteral("Брак"));
        QTest::mouseClick(dialog.confirmButton(), Qt::LeftButton);
        settle();
        auto* print = dialog.findChild<QPushButton*>(QStringLiteral("returnPrint"));
        // Checked after confirming; clicking it then sends one job to the fake platform.
        printed = print->isVisible();
        QTest::mouseClick(print, Qt::LeftButton);
        settle();
        dialog.accept();
    };
    page->openReturnDialog();
    EXPECT_EQ(title, QStringLiteral("Чек №%1 · 830,00 ₽").arg(sale.id()));
    EXPECT_TRUE(printed);
    // With every line returned, the sale itself gets a return time.
    EXPECT_TRUE(repo->saleDetails(sale.id()).sale.returnedAt().has_value());
    ASSERT_EQ(platform->jobs.size(), 1);
    // The job's PDF is reduced to plain text so phrases can be searched.
    const QString receipt = test::plain(test::readPdf(platform->jobs.first().pdf).allText());
    // 830,00 is the whole sale, returned in full.
    for (const QString& expected :
         {QStringLiteral("ВОЗВРАТ № ВЗ-2024-000001"), QStringLiteral("по товарному чеку № %1").arg(sale.id()),
          QStringLiteral("Сыр российский"), QStringLiteral("К ВОЗВРАТУ"), QStringLiteral("830,00 руб."),
          QStringLiteral("Причина: Брак")})
        EXPECT_TRUE(receipt.contains(expected)) << expected.toStdString() << "\n" << receipt.toStdString();
}

// Refused sales say why in the dialog and nothing is written: one already returned (picked from the shift's
// list or typed), one from another store, and one whose cash the drawer no longer holds.
TEST_F(TillReturnTest, ASaleThatCannotBeReturnedSaysWhyAndWritesNothing)
{
    // Made and returned first, so it is the oldest sale and ends up last in the shift list.
    const Sale returned = repo->createSale(rub(90), {}, {}, {}, {CartItem(milk, 1)});
    repo->returnSale(returned.id());
    // An all-cash sale whose return needs 830,00 from the drawer.
    const Sale cash = repo->createSale(rub(830), {}, {}, {},
                                       {CartItem(milk, 3), CartItem(cheese, 0.5), CartItem(bread, 2)});
    const Store other = repo->saveStore(std::nullopt, QStringLiteral("У вокзала"), {});
    // The next sale is stored under the other store, then the till's store is set back to the one
    // the cash sale used.
    repo->setCurrentStoreId(other.id());
    const Sale elsewhere = repo->createSale(rub(55), {}, {}, {}, {CartItem(bread, 1)});
    repo->setCurrentStoreId(cash.storeId().value());
    // Collects all but 100,00, so the drawer cannot pay the 830,00 back.
    repo->moveCash(repo->cashOnHand() - rub(100), QStringLiteral("инкассация"), CashMovementType::collection);
    session->login(QStringLiteral("2793"));
    openTill();
    const qint64 returns = count(QStringLiteral("sale_returns"));

    QStringList refusals;
    bool confirmable = true;
    answer = [&](ReturnDialog& dialog) {
        QListWidget* list = dialog.shiftSalesList();
        // The last item is the oldest sale, the one already returned.
        QListWidgetItem* returnedItem = list->item(list->count() - 1);
        EXPECT_TRUE(returnedItem->text().endsWith(QStringLiteral(" · возвращён")))
            << returnedItem->text().toStdString();
        // Clicks the middle of that item, as a person would pick it from the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(returnedItem).center());
        settle();
        refusals << dialog.errorLine()->text();
        typeAndEnter(dialog.searchField(), QString::number(returned.id()));
        refusals << dialog.errorLine()->text();
        typeAndEnter(dialog.searchField(), QString::number(elsewhere.id()));
        refusals << dialog.errorLine()->text();
        typeAndEnter(dialog.searchField(), QString::number(cash.id()));
        // Choosing every line and a reason completes the request, so the remaining refusal is only
        // the drawer's.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("returnAll")), Qt::LeftButton);
        settle();
        dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(1);
        refusals << dialog.errorLine()->text();
        // Confirm stays off while the drawer refusal stands.
        confirmable = dialog.confirmButton()->isEnabled();
        // Too much typed for a line is refused on the spot, and taken back to what is allowed.
        type(dialog.quantityField(repo->saleLines(cash.id())[0].id()), QStringLiteral("4"));
        refusals << dialog.errorLine()->text();
        dialog.reject();
    };
    page->openReturnDialog();
    EXPECT_EQ(
        refusals,
        (QStringList{QStringLiteral("Этот чек уже возвращён"), QStringLiteral("Этот чек уже возвращён"),
                     QStringLiteral("Чек №%1 продан в точке «У вокзала»: вернуть его можно только там")
                         .arg(elsewhere.id()),
                     QStringLiteral("В кассе недостаточно наличных для возврата"),
                     QStringLiteral("По позиции «Молоко 3,2 %» можно вернуть не больше 3 — продано 3, уже "
                                    "возвращено 0")}));
    EXPECT_FALSE(confirmable);
    // No return row was added by any of the refused attempts.
    EXPECT_EQ(count(QStringLiteral("sale_returns")), returns);
}

// Every right is offered with its title; a preset ticks its rights, and the rights it gives are what the
// employee then may do: a senior cashier gives a discount, a merchandiser sees suppliers but not money.
TEST_F(TillReturnTest, TheEmployeeDialogOffersEveryRightAndItsPresetsGrantWhatTheySay)
{
    AdministrationViewModel admin(*repo);
    admin.load();
    // Creates one employee through the dialog, checking on the way that every right is offered
    // with its title.
    const auto create = [&](const QString& name, const QString& preset, const QString& pin) {
        EmployeeDialog dialog(admin, std::nullopt);
        dialog.show();
        int offered = 0;
        for (const PermissionEntry& entry : permissionTable()) {
            QCheckBox* box = dialog.permissionBox(entry.permission);
            // Entries the dialog offers no box for are skipped and not counted.
            if (!box)
                continue;
            ++offered;
            EXPECT_EQ(box->text(), entry.title);
            // Only the sell right's box is disabled; every other box can be toggled.
            EXPECT_EQ(box->isEnabled(), entry.permission != Permission::sell) << entry.code.toStdString();
        }
        // 17 rights are offered.
        EXPECT_EQ(offered, 17);
        // A new employee starts on the "Кассир" preset.
        EXPECT_EQ(dialog.presetBox()->currentText(), QStringLiteral("Кассир"));
        dialog.nameField()->setText(name);
        dialog.pinField()->setText(pin);
        // Choosing a preset ticks its rights and shows its name in the preset box.
        dialog.choosePreset(preset);
        EXPECT_EQ(dialog.presetBox()->currentText(), preset);
        dialog.save();
        // save accepts the dialog, which stores the employee through the administration view
        // model.
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    };
    create(QStringLiteral("Вера"), QStringLiteral("Старший кассир"), QStringLiteral("5821"));
    create(QStringLiteral("Пётр"), QStringLiteral("Товаровед"), QStringLiteral("6932"));

    // Adjusting a preset leaves it a set of its own.
    {
        // The last listed employee is expected to be the one just created with the "Товаровед"
        // preset.
        EmployeeDialog dialog(admin, admin.employees().last());
        EXPECT_EQ(dialog.presetBox()->currentText(), QStringLiteral("Товаровед"));
        // Clicking any right's box changes the set, so the preset box switches to the custom
        // label.
        dialog.permissionBox(Permission::viewReports)->click();
        EXPECT_EQ(dialog.presetBox()->currentText(), QStringLiteral("Свой набор прав"));
    }

    session->login(QStringLiteral("5821"));
    ASSERT_EQ(session->employee()->name(), QStringLiteral("Вера"));
    session->openShift();
    pos->add(milk);
    // The senior cashier's preset allows a 10,00 discount: 90,00 − 10,00 = 80,00.
    const Sale discounted = pos->checkout(rub(80), {}, rub(10), QStringLiteral("постоянный покупатель"));
    EXPECT_EQ(discounted.totalMoney(), rub(80));

    session->login(QStringLiteral("6932"));
    ASSERT_EQ(session->employee()->name(), QStringLiteral("Пётр"));
    QStringList pages;
    // The navigation pages offered to the merchandiser.
    for (const Destination& destination : destinationsFor(*session->employee(), true))
        pages << destination.label;
    EXPECT_TRUE(pages.contains(QStringLiteral("Поставщики"))) << pages.join(u',').toStdString();
    for (const QString& money : {QStringLiteral("Деньги"), QStringLiteral("Налоги"), QStringLiteral("Отчёты"),
                                 QStringLiteral("Сводка")})
        EXPECT_FALSE(pages.contains(money)) << money.toStdString();
    // The merchandiser may save suppliers.
    EXPECT_EQ(repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочник»"), {}, {}).name(),
              QStringLiteral("ООО «Молочник»"));
    // Expenses and discounts are refused with the not-permitted error.
    EXPECT_EQ(
        userErrorOf([&] { repo->addExpense(rub(100), 1, {}, {}, {}, PaymentMethod::cash, clock->now()); }),
        notPermitted);
    pos->add(milk);
    EXPECT_EQ(userErrorOf([&] { pos->checkout(rub(90), {}, rub(1), QStringLiteral("скидка")); }),
              notPermitted);
}

// The choice keeps weighed goods to the gram and pieces whole, never more than a line has left; a refused
// return keeps the choice for the cashier to put right.
TEST_F(TillReturnTest, TheChoiceKeepsGramsAndWholePiecesAndSurvivesARefusal)
{
    const Sale sale = sellThreeLines();
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    // The same view model the return dialog uses, driven here without any widget.
    ReturnViewModel& returns = pos->returns();
    // start resets the choice and find loads the sale; setQuantity needs the sale's lines to be
    // loaded first.
    returns.start();
    returns.find(QString::number(sale.id()));
    // Milk is sold in pieces, so 1,5 is refused.
    EXPECT_EQ(userErrorOf([&] { returns.setQuantity(lines[0].id(), 1.5); }),
              QStringLiteral("«Молоко 3,2 %» возвращается только целым количеством"));
    // Weighed goods keep three decimals, so 0,12345 kg becomes 0,123.
    returns.setQuantity(lines[1].id(), 0.12345);
    EXPECT_DOUBLE_EQ(returns.quantity(lines[1].id()), 0.123);
    EXPECT_EQ(userErrorOf([&] { returns.setQuantity(lines[1].id(), 0.6); }),
              QStringLiteral("По позиции «Сыр российский» можно вернуть не больше 0,500 — продано 0,500, уже "
                             "возвращено 0"));
    // The refused 0,6 leaves the previous 0,123 in place.
    EXPECT_DOUBLE_EQ(returns.quantity(lines[1].id()), 0.123);
    ASSERT_TRUE(returns.plan().has_value());
    // 0,123 kg × 900,00 = 110,70, which is 11070 in minor units.
    EXPECT_EQ(returns.plan()->total, Money::fromMinor(11070));
    returns.setQuantity(lines[1].id(), 0);
    // With nothing chosen there is no plan.
    EXPECT_FALSE(returns.plan().has_value());
    returns.chooseAll();
    ASSERT_EQ(returns.request().size(), 3);
    // Choosing all takes each line's whole quantity, 0,5 kg for cheese.
    EXPECT_DOUBLE_EQ(returns.request()[1].quantity, 0.5);
    EXPECT_EQ(returns.plan()->total, sale.totalMoney());

    const Money drawer = repo->cashOnHand();
    // Confirming with no reason chosen is refused.
    EXPECT_EQ(userErrorOf([&] { returns.confirm(); }), QStringLiteral("Укажите причину возврата"));
    // The refusal keeps the whole request, writes no return and takes no cash.
    EXPECT_EQ(returns.request().size(), 3);
    EXPECT_FALSE(returns.done().has_value());
    EXPECT_EQ(repo->cashOnHand(), drawer);
}

TEST_F(TillReturnTest, ScreenshotOfTheReturnDialog)
{
    const Sale sale = sellThreeLines();
    // A second sale, so the shift list in the screenshot has more than one entry.
    repo->createSale(rub(110), {}, {}, {}, {CartItem(bread, 2)});
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    // The dialog is built on its own with the till's return view model and receipt service, not
    // opened through a till.
    ReturnDialog dialog(pos->returns(), receipts.get());
    typeAndEnter(dialog.searchField(), receiptCode(sale.id()));
    // 0,25 kg of cheese and one bread, as shown in the screenshot.
    type(dialog.quantityField(lines[1].id()), QStringLiteral("0,25"));
    type(dialog.quantityField(lines[2].id()), QStringLiteral("1"));
    dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(0);
    dialog.show();
    settle();
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("pos-return.png"))));

    // The receipt with its code, and the return's own receipt, as a 58 mm roll prints them.
    PrinterSettings roll = repo->saleDetails(sale.id()).printer;
    roll.receiptWidthMm = 58;
    ReceiptData receipt = ReceiptData::of(repo->saleDetails(sale.id()));
    receipt.printer = roll;
    // The receipt is built in the format the roll settings ask for, and its first page is saved as
    // an image.
    EXPECT_TRUE(
        test::renderPdfPage(receipts->buildReceipt(receipt, ReceiptService::requestedFormat(roll)), 0, 3)
            .save(QDir(folder).filePath(QStringLiteral("pos-receipt-code.png"))));
    // A reason is chosen first, since confirm is refused without one.
    dialog.findChild<QComboBox*>(QStringLiteral("returnReason"))->setCurrentIndex(1);
    dialog.confirm();
    settle();
    EXPECT_TRUE(dialog.grab().save(QDir(folder).filePath(QStringLiteral("pos-return-done.png"))));
    // The confirmed return is what the return receipt below is built from.
    ASSERT_TRUE(pos->returns().done().has_value());
    EXPECT_TRUE(
        test::renderPdfPage(
            receipts->buildReturnReceipt(*pos->returns().done(), ReceiptService::requestedFormat(roll)), 0, 3)
            .save(QDir(folder).filePath(QStringLiteral("pos-return-receipt.png"))));
}
