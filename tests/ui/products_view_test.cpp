/*
 * Drives the products page through its real widgets against a test repository, answering dialogs
 * and row menus with queued callbacks instead of running event loops. The fixture sets up printing
 * over a fake platform, a label service, an inventory view model and a logged-in session. openPage
 * or openInShell then places a ProductsView whose hooks send every Dialogs exec to the answers
 * queue and every row menu to pick. Each test queues its answers before the action that opens a
 * dialog, then settles so that posted events and deferred deletes run. After that it checks the
 * repository, the model, the snack bar, the fake print jobs or the stored settings.
 */
#include "data/services/label_print_service.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/products/products_table_model.h"
#include "ui/features/products/products_view.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <utility>

using namespace vildo;

namespace {

class ProductsViewTest : public test::RepositoryTest
{
protected:
    // Passed to PrintingService and kept here, so that tests can read the jobs the fake platform
    // recorded.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<LabelPrintService> labels;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    // Owned by window through the Qt parent chain; this is only a borrowed pointer, replaced each
    // time a page is opened.
    ProductsView* page = nullptr;

    // Each dialog the page opens takes the next answer; a dialog nobody answers is cancelled.
    QList<std::function<void(QDialog&)>> answers;
    // Object names of every dialog that went through the exec handler, in order; tests clear it to
    // check that nothing opened.
    QStringList opened;
    // The row menu's actions as last shown, and the one to pick (none: the menu is dismissed).
    QStringList menuItems;
    QString pick;

    // The order is needed: the label service borrows printing, and both view models borrow the
    // repository, so those must exist first. Logging in with the fixture's PIN gives the page a
    // user before any test opens it.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        printing = std::make_unique<PrintingService>(platform);
        labels = std::make_unique<LabelPrintService>(*printing);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        session->login(QStringLiteral("2793"));
    }

    void TearDown() override
    {
        // Cleared first because the global handler's lambda captures this fixture. The window then
        // goes before the view models it borrowed.
        Dialogs::setExecHandler({});
        window.reset();
        session.reset();
        inventory.reset();
    }

    // Builds hooks that make the page testable. Labels go to the fake-platform service, a zero
    // search delay applies the filter at once, and dialogs and menus are answered synchronously.
    ProductsView::Hooks testHooks()
    {
        ProductsView::Hooks hooks;
        hooks.labels = labels.get();
        hooks.searchDelayMs = 0;
        // Stands in for exec. It shows the dialog and lets it lay out, then either rejects it or
        // passes it to the next queued answer. It returns dialog.result(), so the page sees
        // exactly what the answer did.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            QCoreApplication::processEvents();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            // Hiding ends the simulated exec; the dialog object stays alive for the page to read
            // after the handler returns.
            dialog.hide();
            return dialog.result();
        });
        // Records the menu's action names, then triggers the action named by pick. std::exchange
        // clears pick, so one choice serves one menu only. An empty or unknown name triggers
        // nothing, the same as a dismissed menu.
        hooks.runMenu = [this](QMenu& menu, QPoint) {
            menuItems.clear();
            for (QAction* action : menu.actions())
                menuItems << action->objectName();
            const QString chosen = std::exchange(pick, QString());
            if (QAction* action = menu.findChild<QAction*>(chosen))
                action->trigger();
        };
        return hooks;
    }

    // Three rounds, because handling one event can post more, such as a refresh after a save or
    // the deletion of a closed dialog. Deferred deletes are sent explicitly so that widgets queued
    // for deletion are really gone before the checks.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The inventory is loaded before the page is built, so the model starts filled. Zero margins
    // give the page the whole window, so its width is the width requested here.
    void openPage(int width = 1366, int height = 768)
    {
        inventory->load();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ProductsView(*session, *inventory, testHooks(), window.get());
        layout->addWidget(page);
        window->resize(width, height);
        window->show();
        settle();
    }

    // The same page, but inside the desktop shell, whose navigation takes part of the width. page
    // is set only when the shell calls the factory for the products key, which is why tests assert
    // it is not null.
    void openInShell(int width, int height)
    {
        inventory->load();
        DesktopShell::Hooks hooks;
        hooks.pages.insert(QStringLiteral("products"), [this](QWidget* parent) -> QWidget* {
            page = new ProductsView(*session, *inventory, testHooks(), parent);
            return page;
        });
        auto shell = std::make_unique<DesktopShell>(*session, hooks);
        shell->selectKey(QStringLiteral("products"));
        window = std::move(shell);
        window->resize(width, height);
        window->show();
        settle();
    }

    // Logs in, in place of the administrator, an employee with only these rights.
    void loginWith(const QString& permissions)
    {
        // A cashier role with the given comma-separated rights; the PIN matches the login below.
        addEmployee(QStringLiteral("Ольга Смирнова"), QStringLiteral("cashier"), permissions,
                    QStringLiteral("5151"));
        session->logout();
        session->login(QStringLiteral("5151"));
    }

    // Saves a product and returns it as stored. The cost is 60% of the price by integer division:
    // 5490 kopecks gives 5490 * 6 / 10 = 3294.
    Product product(const QString& name, qint64 priceKopecks, double stock, const QString& barcode = {},
                    const QString& category = {}, double minStock = 0, const QString& unit = {})
    {
        ProductFields fields;
        fields.unit = unit;
        fields.name = name;
        fields.price = Money::fromMinor(priceKopecks);
        fields.cost = Money::fromMinor(priceKopecks * 6 / 10);
        fields.stock = stock;
        fields.barcode = barcode;
        fields.category = category;
        fields.minStock = minStock;
        return repo->saveProduct(fields);
    }

    // Returns null without failing, so tests can assert that a control is absent for a given
    // right.
    template <typename T = QWidget> static T* child(QObject* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    template <typename T = QWidget> T* onPage(const char* name) const { return child<T>(page, name); }
    // Sends each character as its own key event carrying text, so validators and edit handlers see
    // typing as a user would, which setText would bypass.
    static void typeInto(QWidget* field, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Select-all and Backspace empty the field through key events, so the validator also sees the
    // removal before the new text is typed.
    static void replaceText(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeInto(field, text);
    }
    // Empty while the snack bar is hidden, so text left in a hidden label does not count as a
    // message.
    QString snack() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Returns -1 when no row has that exact name.
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < page->model()->rowCount(); ++row)
            if (page->model()->productAt(row).name() == name)
                return row;
        return -1;
    }
    QStringList headers() const
    {
        QStringList result;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            result << page->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return result;
    }
    // Opens the row's menu and picks an item; returns the items the menu held.
    QStringList menuOf(const QString& name, const QString& item = {})
    {
        // Set before the menu opens, because runMenu consumes pick when it runs.
        pick = item;
        menuItems.clear();
        page->openRowMenu(rowOf(name));
        settle();
        return menuItems;
    }
    // ASSERT_NE in a void helper returns only from the helper; the answer that called it carries
    // on.
    static void click(QDialog& d, const char* name)
    {
        auto* button = child<QPushButton>(&d, name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
};

TEST_F(ProductsViewTest, CreatesAProductRefusingABlankNameAndADuplicateBarcode)
{
    // This barcode is taken on purpose, so the new card's first valid save must be refused as a
    // duplicate.
    product(QStringLiteral("Хлеб «Бородинский» 400 г"), 5490, 12, QStringLiteral("4600000000011"));
    openPage();
    QString nameError;
    QString duplicate;
    // Queued before the New button is clicked; this one answer goes through all three save
    // attempts on the same open card.
    answers << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Новый товар"));
        EXPECT_EQ(child<QLineEdit>(&d, "productUnit")->text(), QStringLiteral("шт"));
        EXPECT_EQ(child<QLineEdit>(&d, "productOpening")->text(), QStringLiteral("0"));
        // Spaces alone count as blank, so the name error must show.
        typeInto(child(&d, "productName"), QStringLiteral("   "));
        click(d, "productSave");
        // The error is read only while visible, so text in a hidden label would not pass.
        nameError = child<QLabel>(&d, "productNameError")->isVisible()
                        ? child<QLabel>(&d, "productNameError")->text()
                        : QString();
        replaceText(child<QLineEdit>(&d, "productName"), QStringLiteral("Молоко «Простоквашино» 3,2%"));
        typeInto(child(&d, "productCode"), QStringLiteral("4600000000011"));
        // The comma is the decimal mark: "89,90" is stored as 8990 kopecks, and "61" as 6100.
        typeInto(child(&d, "productPrice"), QStringLiteral("89,90"));
        typeInto(child(&d, "productCost"), QStringLiteral("61"));
        replaceText(child<QLineEdit>(&d, "productOpening"), QStringLiteral("24"));
        click(d, "productSave");
        duplicate = child<QLabel>(&d, "productError")->text();
        EXPECT_TRUE(d.isVisible()) << "a refused save keeps the card open";
        // Generating replaces the duplicate code, which is why the stored barcode must differ from
        // the taken one.
        child<QToolButton>(&d, "productGenerate")->click();
        EXPECT_FALSE(child<QLineEdit>(&d, "productCode")->text().isEmpty());
        click(d, "productSave");
    };
    onPage<QPushButton>("productsNew")->click();
    settle();
    EXPECT_EQ(nameError, QStringLiteral("Обязательное поле"));
    EXPECT_EQ(duplicate, QStringLiteral("Такой штрихкод уже используется"));
    const QList<Product> found = repo->listProducts(QStringLiteral("Простоквашино"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].priceMoney(), Money::fromMinor(8990));
    EXPECT_EQ(found[0].costMoney(), Money::fromMinor(6100));
    EXPECT_EQ(found[0].stock(), 24);
    EXPECT_NE(found[0].barcode(), QStringLiteral("4600000000011"));
    // After the save the model is refreshed to two rows: the existing product and the new one.
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(snack(), QStringLiteral("Товар «Молоко «Простоквашино» 3,2%» сохранён"));
}

TEST_F(ProductsViewTest, EditsAProductFromTheRowMenuWithItsStoredValues)
{
    ProductFields fields;
    fields.name = QStringLiteral("Сыр «Российский» весовой");
    fields.unit = QStringLiteral("кг");
    fields.price = Money::fromMinor(79900);
    fields.cost = Money::fromMinor(52000);
    fields.stock = 3.45;
    fields.minStock = 1;
    fields.manufacturer = QStringLiteral("Киприно");
    repo->saveProduct(fields);
    openPage();
    answers << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Изменить товар"));
        // The price is shown with two decimals and a comma: 79900 kopecks reads "799,00".
        EXPECT_EQ(child<QLineEdit>(&d, "productPrice")->text(), QStringLiteral("799,00"));
        EXPECT_EQ(child<QLineEdit>(&d, "productMinStock")->text(), QStringLiteral("1"));
        // The current stock is read-only text with a no-break space before the unit. An existing
        // product has no opening-stock field.
        EXPECT_EQ(child<QLineEdit>(&d, "productCurrentStock")->text(),
                  QStringLiteral("3,45\u00A0кг — меняется документами"));
        EXPECT_EQ(child(&d, "productOpening"), nullptr);
        // A manufacturer is filled in, so the extra section starts open.
        EXPECT_TRUE(child(&d, "productManufacturer")->isVisible());
        // "849,5" becomes 84950 kopecks. Cost and stock, which were not touched, must come back
        // unchanged.
        replaceText(child<QLineEdit>(&d, "productPrice"), QStringLiteral("849,5"));
        click(d, "productSave");
    };
    menuOf(fields.name, QStringLiteral("menuEdit"));
    const Product saved = repo->listProducts(QStringLiteral("Российский")).value(0);
    EXPECT_EQ(saved.priceMoney(), Money::fromMinor(84950));
    EXPECT_EQ(saved.costMoney(), Money::fromMinor(52000));
    EXPECT_EQ(saved.stock(), 3.45);
}

TEST_F(ProductsViewTest, TheCardSavesQuantitiesAsStoredUnlessEditedAndTakesThreeDecimals)
{
    ProductFields fields;
    fields.name = QStringLiteral("Сыр «Гауда» весовой");
    fields.unit = QStringLiteral("кг");
    fields.price = Money::fromMinor(89900);
    fields.stock = 2;
    fields.minStock = 0.0625; // finer than the card shows
    fields.maxStock = 0.375;
    const qint64 id = repo->saveProduct(fields).id();
    openPage();
    const auto stored = [&] { return repo->productsByIds({id}).value(0); };

    answers << [&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(&d, "productMaxStock")->text(), QStringLiteral("0,375"));
        // Shown rounded to three decimals, so 0.0625 reads "0,063". Saving without editing it must
        // keep 0.0625, not the rounded text.
        EXPECT_EQ(child<QLineEdit>(&d, "productMinStock")->text(), QStringLiteral("0,063"));
        click(d, "productSave");
    };
    menuOf(fields.name, QStringLiteral("menuEdit"));
    EXPECT_EQ(stored().maxStock(), 0.375);
    EXPECT_EQ(stored().minStock(), 0.0625);

    // An edit of the card: 0,375 typed again stays 0,375, and the limit left alone stays as stored.
    answers << [&](QDialog& d) {
        replaceText(child<QLineEdit>(&d, "productPrice"), QStringLiteral("949"));
        replaceText(child<QLineEdit>(&d, "productMaxStock"), QStringLiteral("0,375"));
        click(d, "productSave");
    };
    menuOf(fields.name, QStringLiteral("menuEdit"));
    EXPECT_EQ(stored().priceMoney(), Money::fromMinor(94900));
    EXPECT_EQ(stored().maxStock(), 0.375);
    EXPECT_EQ(stored().minStock(), 0.0625);
    answers << [&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(&d, "productMaxStock")->text(), QStringLiteral("0,375"));
        click(d, "productSave");
    };
    menuOf(fields.name, QStringLiteral("menuEdit"));
    EXPECT_EQ(stored().maxStock(), 0.375);

    // A fourth decimal is refused as it is typed.
    answers << [&](QDialog& d) {
        replaceText(child<QLineEdit>(&d, "productMaxStock"), QStringLiteral("0,4567"));
        // The validator drops the fourth digit as it is typed, leaving "0,456", which is then
        // saved as 0.456.
        EXPECT_EQ(child<QLineEdit>(&d, "productMaxStock")->text(), QStringLiteral("0,456"));
        replaceText(child<QLineEdit>(&d, "productMinStock"), QStringLiteral("0.125")); // a dot is read too
        click(d, "productSave");
    };
    menuOf(fields.name, QStringLiteral("menuEdit"));
    EXPECT_DOUBLE_EQ(stored().maxStock(), 0.456);
    EXPECT_DOUBLE_EQ(stored().minStock(), 0.125);

    answers << [&](QDialog& d) {
        // The new card's name field starts empty, so typing alone fills it.
        typeInto(child(&d, "productName"), QStringLiteral("Творог весовой"));
        // The fourth decimal is refused while typing, so "1,2505" becomes "1,250" and is saved as
        // 1.25.
        replaceText(child<QLineEdit>(&d, "productOpening"), QStringLiteral("1,2505"));
        click(d, "productSave");
    };
    onPage<QPushButton>("productsNew")->click();
    settle();
    EXPECT_DOUBLE_EQ(repo->listProducts(QStringLiteral("Творог")).value(0).stock(), 1.25);
}

TEST_F(ProductsViewTest, ArchivesAfterConfirmationAndRestoresWithoutAsking)
{
    product(QStringLiteral("Кефир 1% 900 мл"), 7990, 10);
    product(QStringLiteral("Ряженка 4% 500 мл"), 6990, 8);
    openPage();
    EXPECT_FALSE(onPage("productsSwitch")->isVisible()) << "no archive yet";

    QString text;
    // The first answer cancels, so nothing may be archived.
    answers << [&](QDialog& d) { click(d, "confirmCancel"); };
    menuOf(QStringLiteral("Кефир 1% 900 мл"), QStringLiteral("menuArchive"));
    // The second argument true lists archived products.
    EXPECT_EQ(repo->listProducts({}, true).size(), 0);
    answers << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Архивировать товар?"));
        text = child<QLabel>(&d, "confirmText")->text();
        click(d, "confirmAccept");
    };
    menuOf(QStringLiteral("Кефир 1% 900 мл"), QStringLiteral("menuArchive"));
    EXPECT_EQ(text,
              QStringLiteral("Кефир 1% 900 мл\n\nТовар исчезнет из кассы и каталога, но останется в архиве — "
                             "его можно вернуть в любой момент."));
    EXPECT_EQ(repo->listProducts({}, true).size(), 1);
    // The switch appears once the archive holds a product, and its label counts them.
    EXPECT_TRUE(onPage("productsSwitch")->isVisible());
    EXPECT_EQ(onPage<QToolButton>("productsArchive")->text(), QStringLiteral("Архив (1)"));

    // Switching clears the selection.
    page->model()->setChecked(repo->listProducts(QStringLiteral("Ряженка")).value(0).id(), true);
    onPage<QToolButton>("productsArchive")->click();
    settle();
    EXPECT_TRUE(page->archiveShown());
    EXPECT_TRUE(page->model()->checkedProducts().isEmpty());
    // The archive view hides the New and Labels buttons.
    EXPECT_FALSE(onPage("productsNew")->isVisible());
    EXPECT_FALSE(onPage("productsLabels")->isVisible());
    opened.clear();
    // In the archive, the row menu holds only restore and delete. Restoring opens no dialog, which
    // an empty opened list confirms.
    EXPECT_EQ(menuOf(QStringLiteral("Кефир 1% 900 мл"), QStringLiteral("menuRestore")),
              (QStringList{QStringLiteral("menuRestore"), QStringLiteral("menuDelete")}));
    EXPECT_TRUE(opened.isEmpty()) << "restoring asks nothing";
    EXPECT_EQ(repo->listProducts().size(), 2);
    // After its only product is restored, the archive shows its empty text.
    EXPECT_EQ(onPage<QLabel>("productsEmpty")->text(), QStringLiteral("Архив пуст."));
    EXPECT_TRUE(onPage("productsEmpty")->isVisible());
}

TEST_F(ProductsViewTest, DeletingShowsTheUsageAndListsEightNamesAtMost)
{
    const Product sugar = product(QStringLiteral("Сахар-песок 1 кг"), 8990, 0);
    // A receipt document gives the sugar one invoice line, which the usage sentence of the bulk
    // delete counts.
    repo->createDocument({{.product = sugar, .quantity = 40, .cost = Money::fromMinor(6200)}}, {},
                         std::nullopt, std::nullopt, DocumentType::receipt);
    for (int i = 1; i <= 9; ++i)
        product(QStringLiteral("Печенье №%1").arg(i), 6490, 5);
    openPage();

    // Ten selected: eight names and a line for the rest; cancelling deletes nothing.
    for (const Product& p : inventory->activeProducts())
        page->model()->setChecked(p.id(), true);
    settle();
    EXPECT_EQ(onPage<QPushButton>("productsDelete")->text(), QStringLiteral("Удалить (10)"));
    QString title;
    QString text;
    answers << [&](QDialog& d) {
        title = d.windowTitle();
        text = child<QLabel>(&d, "confirmText")->text();
        click(d, "confirmCancel");
    };
    onPage<QPushButton>("productsDelete")->click();
    settle();
    EXPECT_EQ(title, QStringLiteral("Удалить 10 товаров навсегда?"));
    const QStringList lines = text.split(QChar(u'\n'));
    ASSERT_GE(lines.size(), 10);
    // Indexes 0 to 7 hold the eight names, index 8 the remainder, 10 − 8 = 2, and index 10 the
    // usage sentence.
    EXPECT_EQ(lines[8], QStringLiteral("… и ещё 2"));
    EXPECT_EQ(lines[10],
              QStringLiteral("В продажах: 0 строк, в накладных: 1 строк. Они останутся в отчётах со "
                             "старым названием и ценой, но карточка товара исчезнет навсегда."));
    // Cancelling leaves all ten products.
    EXPECT_EQ(repo->listProducts().size(), 10);

    // One from its menu, with the usage of that one only.
    page->model()->clearChecks();
    answers << [&](QDialog& d) {
        title = d.windowTitle();
        text = child<QLabel>(&d, "confirmText")->text();
        click(d, "confirmAccept");
    };
    // Deleted from its own menu, the dialog reports only this product's usage, and this biscuit
    // has none.
    menuOf(QStringLiteral("Печенье №3"), QStringLiteral("menuDelete"));
    EXPECT_EQ(title, QStringLiteral("Удалить товар навсегда?"));
    EXPECT_TRUE(text.contains(QStringLiteral("Товар не участвовал в продажах и накладных.")));
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Действие нельзя отменить. Если товар может понадобиться позже — "
                                     "лучше отправить его в архив.")));
    EXPECT_EQ(repo->listProducts().size(), 9);
    EXPECT_EQ(snack(), QStringLiteral("Товар «Печенье №3» удалён"));

    // The sugar has an invoice line, yet once confirmed it is deleted like the rest.
    answers << [&](QDialog& d) { click(d, "confirmAccept"); };
    menuOf(sugar.name(), QStringLiteral("menuDelete"));
    EXPECT_EQ(repo->listProducts(QStringLiteral("Сахар")).size(), 0);
}

TEST_F(ProductsViewTest, PrintsLabelsForTheSelectionThroughThePrinter)
{
    const Product tea =
        product(QStringLiteral("Чай «Майский» 100 пак."), 26990, 9, QStringLiteral("4607000000017"));
    const Product coffee =
        product(QStringLiteral("Кофе «Жокей» 250 г"), 38990, 5, QStringLiteral("4607000000024"));
    product(QStringLiteral("Гречка ядрица 900 г"), 11990, 18, QStringLiteral("4607000000031"));
    openPage();
    // Disabled while no row is checked.
    EXPECT_FALSE(onPage("productsLabels")->isEnabled());
    page->model()->setChecked(tea.id(), true);
    page->model()->setChecked(coffee.id(), true);
    settle();
    ASSERT_TRUE(onPage("productsLabels")->isEnabled());
    EXPECT_EQ(onPage<QPushButton>("productsLabels")->text(), QStringLiteral("Этикетки (2)"));

    QString refused;
    answers << [&](QDialog& d) {
        // The title counts the checked products.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("QR-этикетки · 2 товар(а)"));
        replaceText(child<QLineEdit>(&d, "labelColumns"), QStringLiteral("3"));
        replaceText(child<QLineEdit>(&d, "labelRows"), QStringLiteral("4"));
        // The range in the caption follows columns × rows: 3 × 4 = 12 positions.
        EXPECT_EQ(child<QLabel>(&d, "labelStartCaption")->text(), QStringLiteral("Начать с позиции (1–12)"));
        // 15 mm is below the 20 mm minimum, so printing is refused and the dialog stays open.
        replaceText(child<QLineEdit>(&d, "labelWidth"), QStringLiteral("15"));
        click(d, "labelPrint");
        refused = child<QLabel>(&d, "labelError")->text();
        EXPECT_TRUE(d.isVisible());
        // "52,5" is accepted, sent as one print job, and stored in the settings with a dot as
        // "52.5", along with the column count.
        replaceText(child<QLineEdit>(&d, "labelWidth"), QStringLiteral("52,5"));
        click(d, "labelPrint");
    };
    onPage<QPushButton>("productsLabels")->click();
    settle();
    EXPECT_EQ(refused, QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм"));
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("QR-этикетки товаров"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_width_mm")), QStringLiteral("52.5"));
    EXPECT_EQ(test::storedSetting(db(), QStringLiteral("label_columns")), QStringLiteral("3"));
}

// What each right shows: without it the control, column or field is not there at all.
TEST_F(ProductsViewTest, EachRightShowsOnlyWhatItAllows)
{
    product(QStringLiteral("Яйцо куриное С1, 10 шт"), 11990, 30, QStringLiteral("4600000000103"));
    struct Case
    {
        const char* permissions;
        bool newButton;
        bool labelsButton;
        bool costColumn;
        bool checks;
        QStringList menu;
    };
    const QString egg = QStringLiteral("Яйцо куриное С1, 10 шт");
    // print_labels alone gives checks, the Labels button and a menu with only the label item.
    // view_costs alone gives the cost column but no checks and an empty menu.
    const QList<Case> cases = {
        {"print_labels", false, true, false, true, {QStringLiteral("menuLabel")}},
        {"edit_products",
         true,
         false,
         false,
         true,
         {QStringLiteral("menuEdit"), QStringLiteral("menuArchive"), QStringLiteral("menuDelete")}},
        {"edit_products,view_costs",
         true,
         false,
         true,
         true,
         {QStringLiteral("menuEdit"), QStringLiteral("menuArchive"), QStringLiteral("menuDelete")}},
        {"view_costs", false, false, true, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permissions);
        // A separate PIN for each case: 6100, 6101, and so on. n is incremented after it is used,
        // so employee names start at 1.
        const QString pin = QString::number(6100 + n++);
        addEmployee(QStringLiteral("Сотрудник %1").arg(n), QStringLiteral("cashier"),
                    QString::fromLatin1(c.permissions), pin);
        session->logout();
        session->login(pin);
        openPage();
        page->model()->setChecked(repo->listProducts().value(0).id(), true);
        settle();
        EXPECT_EQ(onPage("productsNew")->isVisible(), c.newButton);
        EXPECT_EQ(onPage("productsLabels")->isVisible(), c.labelsButton);
        EXPECT_EQ(onPage("productsDelete")->isVisible(), c.newButton) << "deleting goes with editing";
        EXPECT_EQ(headers().contains(QStringLiteral("Закупка")), c.costColumn);
        EXPECT_EQ(page->model()->hasColumn(ProductsTableModel::Column::Check), c.checks);
        EXPECT_EQ(menuOf(egg), c.menu);
        // Only with edit rights is a card opened. Its cost field must follow view_costs, and its
        // save-and-print button must follow print_labels.
        if (c.newButton) {
            bool costField = false;
            answers << [&](QDialog& d) {
                costField = child(&d, "productCost") != nullptr;
                EXPECT_EQ(child(&d, "productSavePrint") != nullptr, c.labelsButton);
            };
            page->openCard(std::nullopt);
            EXPECT_EQ(costField, c.costColumn);
        }
        // Dropping the window removes the page, so the next case opens a new one under its own
        // login.
        window.reset();
    }
}

// A large catalogue filters in memory: five typed letters, each applied at once, without a query.
TEST_F(ProductsViewTest, AtTheUsualWidthNamesAreWholeAndTheOtherColumnsFitTheirTexts)
{
    // A very long name and a weighed cheese with a fractional stock below its minimum, to stress
    // the column widths.
    product(QStringLiteral("Вода минеральная «Ессентуки № 4» газированная 0,5 л"), 7990, 48,
            QStringLiteral("4603934000793"), QStringLiteral("Напитки"));
    product(QStringLiteral("Сыр «Российский» весовой"), 79900, 3.45, {}, QStringLiteral("Молочные продукты"), 5,
            QStringLiteral("кг"));
    product(QStringLiteral("Кофе в зёрнах «Жокей» 1 кг"), 129900, 1250, QStringLiteral("4600935005678"),
            QStringLiteral("Чай и кофе"));
    // Inside the shell at 1280 × 800, where the navigation narrows the table.
    openInShell(1280, 800);
    ASSERT_NE(page, nullptr);
    const QTableView* table = onPage<QTableView>("productsTable");
    QFont bold = table->font();
    bold.setBold(true);
    using Column = ProductsTableModel::Column;
    for (int section = 0; section < page->model()->columnCount(); ++section) {
        const Column column = page->model()->columnAt(section);
        // The check and menu columns hold no text to measure.
        if (column == Column::Check || column == Column::Menu)
            continue;
        // Names are bold, and so is the stock of the cheese, below its minimum.
        const QFontMetrics metrics(column == Column::Name || column == Column::Stock ? bold : table->font());
        int widest = 0;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(page->model()->index(row, section).data().toString()));
        const int heading = QFontMetrics(table->horizontalHeader()->font()).horizontalAdvance(headers().value(section));
        // Headings count for every column except the name, which is measured by its cells only.
        if (column != Column::Name)
            widest = std::max(widest, heading);
        const int width = table->columnWidth(section);
        // Each column is at least 8 px wider than its widest text; every column except the name is
        // also at most 40 px wider.
        EXPECT_GE(width, widest + 8) << headers().value(section).toStdString() << " cuts its text";
        if (column != Column::Name)
            EXPECT_LE(width, widest + 40) << headers().value(section).toStdString() << " wider than its text";
    }
}

TEST_F(ProductsViewTest, FiftyThousandProductsFilterAsLettersAreTyped)
{
    const QStringList words = {QStringLiteral("Молоко"), QStringLiteral("Хлеб"), QStringLiteral("Сыр"),
                               QStringLiteral("Чай"), QStringLiteral("Кофе")};
    // Inserted in one transaction with raw SQL instead of saveProduct. Names cycle through five
    // words, so each word has 10000 rows. Barcodes are "46" plus the index padded to 11 digits, so
    // index 7 gives "4600000000007".
    database->transaction([&] {
        for (int i = 0; i < 50000; ++i)
            db().run(QStringLiteral("INSERT INTO products (name, barcode, price_minor, created_at) "
                                    "VALUES (?, ?, ?, '2026-01-01 00:00:00')"),
                     {QStringLiteral("%1 сорт %2").arg(words[i % words.size()]).arg(i),
                      QStringLiteral("46%1").arg(i, 11, 10, QChar(u'0')), 1000 + i});
    });
    openPage();
    ASSERT_EQ(page->model()->rowCount(), 50000);
    // The count of prepared statements before typing; an unchanged count afterwards shows the
    // filter read nothing from the database.
    const qint64 queries = db().statementsPrepared();
    QElapsedTimer timer;
    timer.start();
    // The lower-case letters still match the capitalised names, so the match ignores case and
    // leaves the 10000 rows of one word.
    typeInto(page->searchField(), QStringLiteral("молок"));
    settle();
    const qint64 elapsed = timer.elapsed();
    // The time is only printed; no limit is asserted on it.
    std::printf("[ products ] filtering 50000 products over 5 typed letters: %lld ms\n",
                static_cast<long long>(elapsed));
    EXPECT_EQ(page->model()->rowCount(), 10000);
    EXPECT_EQ(db().statementsPrepared(), queries) << "filtering reads nothing from the database";
    // Clearing the field brings back all 50000 rows.
    page->searchField()->clear();
    settle();
    EXPECT_EQ(page->model()->rowCount(), 50000);
}

TEST_F(ProductsViewTest, ScreenshotsOfTheProductsPageAndTheCard)
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const auto path = [&folder](const QString& name) {
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    };

    struct Good
    {
        const char* name;
        const char* category;
        const char* code;
        qint64 price;
        double stock;
        double minStock;
        // Most goods are sold by the piece, so only the exceptions name another unit.
        const char* unit = "шт";
    };
    const QList<Good> goods = {
        {"Молоко «Простоквашино» 3,2% 930 мл", "Молочные продукты", "4607053470012", 8990, 24, 10},
        {"Хлеб «Бородинский» нарезка 400 г", "Хлеб", "4600561020035", 5490, 4, 5},
        {"Сыр «Российский» весовой", "Молочные продукты", "", 79900, 3.45, 2, "кг"},
        {"Яйцо куриное С1, 10 шт", "Яйцо", "4601234000112", 11990, 30, 0, "уп"},
        {"Масло сливочное 82,5% 180 г", "Молочные продукты", "4607012345678", 21990, 0, 3},
        {"Гречка ядрица 900 г", "Бакалея", "4600300012345", 11990, 18, 0},
        {"Сахар-песок 1 кг", "Бакалея", "4600123456789", 8990, 40, 0},
        {"Чай чёрный «Майский» 100 пакетиков", "Чай и кофе", "4600935001234", 26990, 9, 0},
        {"Кофе молотый «Жокей» 250 г", "Чай и кофе", "4600935005678", 38990, 5, 0},
        {"Печенье «Юбилейное» 112 г", "Кондитерские изделия", "", 6490, 27, 0},
        {"Колбаса «Докторская» вар. 500 г", "Колбасы", "4607001234567", 34990, 6, 0},
        {"Вода минеральная «Ессентуки № 4» 0,5 л", "Напитки", "4603934000793", 7990, 48, 12},
    };
    for (const Good& g : goods)
        product(QString::fromUtf8(g.name), g.price, g.stock, QString::fromUtf8(g.code),
                QString::fromUtf8(g.category), g.minStock, QString::fromUtf8(g.unit));
    // An archived product, so the archive switch appears in the screenshots.
    const Product old =
        product(QStringLiteral("Квас «Очаковский» 1,5 л"), 9990, 0, {}, QStringLiteral("Напитки"));
    repo->archiveProduct(old.id());

    openInShell(1366, 768);
    ASSERT_NE(page, nullptr);
    // Two checked rows, so the selection buttons show their counts in the screenshot.
    page->model()->setChecked(repo->listProducts(QStringLiteral("Гречка")).value(0).id(), true);
    page->model()->setChecked(repo->listProducts(QStringLiteral("Сахар")).value(0).id(), true);
    settle();
    EXPECT_TRUE(window->grab().save(path(QStringLiteral("products-1366"))));
    // A narrow width shows how the table fits; the window is then set back for the dialog
    // screenshots.
    window->resize(800, 768);
    settle();
    EXPECT_TRUE(window->grab().save(path(QStringLiteral("products-800"))));
    window->resize(1366, 768);
    settle();

    // Each answer settles so the dialog is laid out before the grab, then rejects it so nothing is
    // saved.
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("products-card"))));
        d.reject();
    };
    page->openCard(repo->listProducts(QStringLiteral("Сыр")).value(0));
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("products-labels"))));
        d.reject();
    };
    // The labels dialog is opened for the two checked rows. The checks are then cleared so the
    // delete screenshot shows a single product.
    page->openLabels(page->model()->checkedProducts());
    page->model()->clearChecks();
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("products-delete"))));
        d.reject();
    };
    page->deleteProducts({repo->listProducts(QStringLiteral("Хлеб")).value(0)});
}

} // namespace
