/*
 * Drives the stock documents page, and the products page's import and label dialogs, through real
 * widgets the way a user would, against a repository fixture and a print platform that records
 * every job. The fixture builds the printing services and view models, then logs a session in. It
 * also installs an exec handler so each modal dialog runs inline: the dialog takes the next queued
 * answer lambda, or is rejected when none is queued. Row menus go through a runMenu hook that
 * records the offered action names and triggers the one named in pick. After each dialog closes,
 * the tests check the table model, repository stock, the snack bar text and the printed PDFs.
 */
#include "core/formatters.h"
#include "data/services/form_print_service.h"
#include "data/services/label_print_service.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/documents_table_model.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/products/catalogue_import_dialog.h"
#include "ui/features/products/products_table_model.h"
#include "ui/features/products/products_view.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace vildo;

namespace {

// Shared fixture: every test queues its dialog answers before the click that opens the dialog,
// because the exec handler runs them synchronously inside that click.
class DocumentsViewTest : public test::RepositoryTest
{
protected:
    // Handed to PrintingService; tests read its jobs list to see what was printed and whether it
    // went direct.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    // Built from *printing. Members are destroyed in reverse declaration order, so labels and
    // forms go before printing.
    std::unique_ptr<FormPrintService> forms;
    std::unique_ptr<LabelPrintService> labels;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<SessionViewModel> session;
    // Owns the page widgets through Qt parenting. page and productsPage are plain pointers into it
    // and dangle once window is reset.
    std::unique_ptr<QWidget> window;
    DocumentsView* page = nullptr;
    ProductsView* productsPage = nullptr;

    // Each dialog takes the next answer; a dialog nobody answers is cancelled.
    QList<std::function<void(QDialog&)>> answers;
    // Object names of the dialogs shown, in the order they were opened.
    QStringList opened;
    // Names of the non-separator actions in the last menu opened, filled by runMenu.
    QStringList menuItems;
    // Name of the action the next menu should trigger. runMenu empties it, so it applies to one
    // menu only.
    QString pick;
    // Whatever path the file handler returns, whatever argument the view passes to it.
    QString importPath;

    // The repository must be set up first, because the services and view models are built on it.
    // The session is initialized before login is attempted.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        printing = std::make_unique<PrintingService>(platform);
        forms = std::make_unique<FormPrintService>(*printing);
        labels = std::make_unique<LabelPrintService>(*printing);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        session->login(QStringLiteral("2793"));
    }

    // Clears the handlers, whose lambdas capture this, so they cannot run after the fixture is
    // gone. The window goes before session and inventory because its views were built from them.
    void TearDown() override
    {
        Dialogs::setExecHandler({});
        Dialogs::setFileHandler({});
        window.reset();
        session.reset();
        inventory.reset();
    }

    // Stands in for exec: it shows the dialog and settles so layout and focus are in place before
    // the answer runs. It returns result() just as exec would, so callers branch on accept or
    // reject as usual.
    Dialogs::ExecHandler runner()
    {
        return [this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            settle();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            dialog.hide();
            return dialog.result();
        };
    }

    // Also installs the exec handler as a side effect, so any page built with these hooks runs its
    // dialogs through runner.
    DocumentsView::Hooks documentsHooks()
    {
        DocumentsView::Hooks hooks;
        hooks.forms = forms.get();
        Dialogs::setExecHandler(runner());
        hooks.runMenu = [this](QMenu& menu, QPoint) {
            menuItems.clear();
            for (QAction* action : menu.actions())
                if (!action->isSeparator())
                    menuItems << action->objectName();
            // The pick is taken with exchange, so a later menu opened without setting pick does
            // not reuse the old name.
            const QString chosen = std::exchange(pick, QString());
            if (QAction* action = menu.findChild<QAction*>(chosen))
                action->trigger();
        };
        return hooks;
    }

    // Several rounds, because handlers of one batch of events can post more. DeferredDelete is
    // sent explicitly so widgets released with deleteLater are really gone before the next check.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The import dialog checks and saves on a worker thread: until that is done.
    static void settleImport(QDialog& dialog)
    {
        // The dialog must really be a CatalogueImportDialog; dynamic_cast to a reference throws
        // otherwise.
        auto& import = dynamic_cast<CatalogueImportDialog&>(dialog);
        // Waits up to 30 s for the worker job. A failed ASSERT here returns only from this helper,
        // and the calling lambda carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !import.job().running(); }, 30'000));
        settle();
    }

    // Inventory is loaded before the view is built, so the page starts with current data. The
    // default size matches the screenshot test's window.
    void openPage(int width = 1366, int height = 768)
    {
        inventory->load();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new DocumentsView(*session, *inventory, documentsHooks(), window.get());
        layout->addWidget(page);
        window->resize(width, height);
        window->show();
        settle();
    }

    void openProductsPage()
    {
        inventory->load();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        ProductsView::Hooks hooks;
        hooks.labels = labels.get();
        // Zero delay lets typed searches apply at once, without waiting on a timer.
        hooks.searchDelayMs = 0;
        Dialogs::setExecHandler(runner());
        Dialogs::setFileHandler([this](const QString&) { return importPath; });
        productsPage = new ProductsView(*session, *inventory, hooks, window.get());
        layout->addWidget(productsPage);
        window->resize(1366, 768);
        window->show();
        settle();
    }

    // Adds a second employee with exactly the given permissions and switches the session to them,
    // so permission checks run against that set.
    void loginWith(const QString& permissions)
    {
        addEmployee(QStringLiteral("Ольга Смирнова"), QStringLiteral("cashier"), permissions,
                    QStringLiteral("5151"));
        session->logout();
        session->login(QStringLiteral("5151"));
    }

    // Prices are in minor units, so 8990 becomes 89,90 through Money::fromMinor. The product is
    // saved at once, and the returned value carries its id.
    Product product(const QString& name, qint64 price, qint64 cost, double stock, const QString& barcode = {},
                    const QString& unit = {})
    {
        ProductFields fields;
        fields.name = name;
        fields.price = Money::fromMinor(price);
        fields.cost = Money::fromMinor(cost);
        fields.stock = stock;
        fields.barcode = barcode;
        fields.unit = unit;
        return repo->saveProduct(fields);
    }
    // Reads the stock back from the repository rather than from a cached Product, so it sees what
    // posting or cancelling changed.
    double stockOf(const Product& p) { return repo->productsByIds({p.id()}).value(0).stock(); }

    // findChild searches all descendants by objectName, not only direct children.
    template <typename T = QWidget> static T* child(QObject* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    // One key click per character with Key_unknown and the character as text, so the field
    // receives ordinary typed input.
    static void typeInto(QWidget* field, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Clears by select-all and Backspace rather than setText, so the field sees user edits just as
    // typing would produce them.
    static void replaceText(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeInto(field, text);
    }
    // A failed ASSERT_NE here returns only from this helper; the test itself does not stop.
    static void click(QObject* d, const char* name)
    {
        auto* button = child<QAbstractButton>(d, name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }
    // Empty when the snack bar label is missing or hidden, so a stale message is never read back.
    QString snack() const
    {
        auto* label = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Adds a line in the creation dialog as a user does: product, quantity, purchase price, «+».
    static void addLine(DocumentDialog& d, const Product& goods, const QString& quantity,
                        const QString& cost = {})
    {
        d.chooseProduct(goods.id());
        replaceText(child<QLineEdit>(&d, "docQuantity"), quantity);
        if (!cost.isEmpty())
            replaceText(child<QLineEdit>(&d, "docCost"), cost);
        click(&d, "docAdd");
    }
    // Rows come in findChildren order, and the tests rely on that matching the order of the
    // dialog's lines.
    static QStringList lineTexts(QDialog& d)
    {
        QStringList texts;
        for (QWidget* row : d.findChildren<QWidget*>(QStringLiteral("docLine")))
            texts << child<QLabel>(row, "docLineName")->text() + QStringLiteral(" | ") +
                         child<QLabel>(row, "docLineDetail")->text();
        // Amounts keep their no-break space; the expectations are easier to read with a plain one.
        return texts.replaceInStrings(QChar(0x00A0), QStringLiteral(" "));
    }
    // Sets pick before opening, so the hook triggers that action while the menu is up. It returns
    // the items that menu offered.
    QStringList menuOf(int row, const QString& item = {})
    {
        pick = item;
        menuItems.clear();
        page->openRowMenu(row);
        settle();
        return menuItems;
    }
    // Action names carry the form kind's integer value, for example menuForm3 for a kind whose
    // value is 3.
    static QString menuForm(PrintableFormKind kind) { return QStringLiteral("menuForm%1").arg(int(kind)); }
};

// Worked total: 10 × 50,00 + 5 × 20,00 = 600,00, which is 60000 minor units. Posting raises milk
// from 10 to 20 and bread from 4 to 9; cancelling brings both back.
TEST_F(DocumentsViewTest, AReceiptOfTwoLinesFromASupplierIsPostedPrintedAndCancelled)
{
    const Product milk = product(QStringLiteral("Молоко «Простоквашино» 3,2%"), 8990, 6120, 10);
    const Product bread = product(QStringLiteral("Хлеб «Бородинский» 400 г"), 5490, 3000, 4);
    const Supplier dairy = repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочный край»"), QString(),
                                              QStringLiteral("+7 900 100-20-30"));
    openPage();
    // A fresh repository has no documents, so the empty-state placeholder shows.
    EXPECT_TRUE(child(page, "documentsEmpty")->isVisible());

    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        EXPECT_FALSE(child<QPushButton>(&d, "docPost")->isEnabled()) << "nothing to post without lines";
        dialog.chooseProduct(milk.id());
        // Choosing a product fills the purchase price from its cost: 6120 minor units shows as
        // 61,20.
        EXPECT_EQ(child<QLineEdit>(&d, "docCost")->text(), QStringLiteral("61,20"));
        replaceText(child<QLineEdit>(&d, "docQuantity"), QStringLiteral("10"));
        replaceText(child<QLineEdit>(&d, "docCost"), QStringLiteral("50"));
        click(&d, "docAdd");
        addLine(dialog, bread, QStringLiteral("5"), QStringLiteral("20"));
        EXPECT_EQ(
            lineTexts(d),
            (QStringList{
                QStringLiteral("Молоко «Простоквашино» 3,2% | 10 шт × 50,00 ₽"),
                QStringLiteral("Хлеб «Бородинский» 400 г | 5 шт × 20,00 ₽")}));
        EXPECT_EQ(child<QLabel>(&d, "docTotal")->text(),
                  QStringLiteral("Итого: ") + moneyText(Money::fromMinor(60000)))
            << "the total the document is posted with";
        auto* supplier = child<QComboBox>(&d, "docSupplier");
        supplier->setCurrentIndex(supplier->findData(dairy.id()));
        typeInto(child(&d, "docComment"), QStringLiteral("Накладная 4512"));
        click(&d, "docPost");
    };
    click(page, "documentsNew");

    EXPECT_EQ(snack(), QStringLiteral("Документ проведён, остатки обновлены"));
    // The single posted receipt is the only row.
    ASSERT_EQ(page->model()->rowCount(), 1);
    const QModelIndex title =
        page->model()->index(0, page->model()->columnOf(DocumentsTableModel::Column::Document));
    EXPECT_EQ(title.data().toString(), QStringLiteral("Поступление ПН-2024-000001"));
    EXPECT_EQ(title.data(DocumentsTableModel::detailRole).toString(),
              QStringLiteral("01.05.2024 12:00 · ООО «Молочный край» · Накладная 4512"));
    EXPECT_EQ(page->model()
                  ->index(0, page->model()->columnOf(DocumentsTableModel::Column::Total))
                  .data()
                  .toString(),
              moneyText(Money::fromMinor(60000)));
    // 10 in stock plus 10 received gives 20.
    EXPECT_DOUBLE_EQ(stockOf(milk), 20);
    EXPECT_DOUBLE_EQ(stockOf(bread), 9);

    // The delivery note goes through the printing seam with the supplier and both lines.
    EXPECT_EQ(menuOf(0, menuForm(PrintableFormKind::deliveryNote)),
              (QStringList{menuForm(PrintableFormKind::deliveryNote), QStringLiteral("menuCancelDocument")}));
    // Exactly one job was sent, and it was not sent direct.
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_FALSE(platform->jobs[0].direct);
    const QString note = test::readPdf(platform->jobs[0].pdf).allText();
    for (const QString& expected : {QStringLiteral("Товарная накладная"), QStringLiteral("Молочный край"),
                                    QStringLiteral("Бородинский"), QStringLiteral("ПН-2024-000001")})
        EXPECT_TRUE(note.contains(expected)) << expected.toStdString();

    // Cancelling asks for a reason, keeps the dialog open without one, then reverses the stock.
    QString refusal;
    answers << [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Отменить документ?"));
        EXPECT_EQ(d.focusWidget(), child(&d, "cancelReason"));
        click(&d, "cancelConfirm");
        // Read while the dialog is still open, after the first confirm is refused for lack of a
        // reason.
        refusal = child<QLabel>(&d, "cancelError")->text();
        EXPECT_TRUE(d.isVisible());
        typeInto(child(&d, "cancelReason"), QStringLiteral("Ошибка в количестве"));
        click(&d, "cancelConfirm");
    };
    menuOf(0, QStringLiteral("menuCancelDocument"));
    EXPECT_EQ(refusal, QStringLiteral("Укажите причину отмены"));
    EXPECT_EQ(snack(), QStringLiteral("Документ отменён"));
    // Cancelling reverses the receipt: 20 − 10 = 10 and 9 − 5 = 4.
    EXPECT_DOUBLE_EQ(stockOf(milk), 10);
    EXPECT_DOUBLE_EQ(stockOf(bread), 4);
    const QModelIndex cancelled =
        page->model()->index(0, page->model()->columnOf(DocumentsTableModel::Column::Document));
    EXPECT_TRUE(
        cancelled.data(DocumentsTableModel::detailRole).toString().contains(QStringLiteral(" · Отменён · ")));
    EXPECT_EQ(menuOf(0), QStringList{menuForm(PrintableFormKind::deliveryNote)})
        << "a cancelled document can be printed but not cancelled again";
}

// Worked totals: 2,5 × 60,00 + 7 × 145,00 = 150,00 + 1015,00 = 1165,00, or 116500 minor units.
// Removing the tea leaves 15000.
TEST_F(DocumentsViewTest, TheCreationDialogFollowsTheTypeAndKeepsOneLinePerProduct)
{
    const Product tea = product(QStringLiteral("Чай чёрный «Майский»"), 26990, 15000, 9);
    const Product sugar =
        product(QStringLiteral("Сахар-песок 1 кг"), 8990, 6000, 40, {}, QStringLiteral("кг"));
    const Warehouse back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId());
    openPage();

    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        // With no product chosen, adding is refused and the error label says so.
        click(&d, "docAdd");
        EXPECT_EQ(child<QLabel>(&d, "docError")->text(), QStringLiteral("Выберите товар"));
        dialog.chooseProduct(tea.id());
        replaceText(child<QLineEdit>(&d, "docQuantity"), QStringLiteral("0"));
        click(&d, "docAdd");
        EXPECT_EQ(child<QLabel>(&d, "docError")->text(), QStringLiteral("Укажите количество"));

        // The tea line is added and later replaced. It keeps its first place, ahead of the sugar,
        // with the newer quantity and price.
        addLine(dialog, tea, QStringLiteral("3"), QStringLiteral("140"));
        // No cost is given, so the sugar line keeps its prefilled cost of 60,00.
        addLine(dialog, sugar, QStringLiteral("2,5"));
        addLine(dialog, tea, QStringLiteral("7"), QStringLiteral("145"));
        EXPECT_EQ(
            lineTexts(d),
            (QStringList{QStringLiteral("Чай чёрный «Майский» | 7 шт × 145,00 ₽"),
                         QStringLiteral("Сахар-песок 1 кг | 2,50 кг × 60,00 ₽")}))
            << "the same product again replaces its line where it stands";
        // The total follows the lines: 2,5 × 60,00 + 7 × 145,00, then without the tea.
        const auto total = [&] { return child<QLabel>(&d, "docTotal")->text(); };
        EXPECT_EQ(total(), QStringLiteral("Итого: ") + moneyText(Money::fromMinor(116500)));
        EXPECT_EQ(dialog.total(), Money::fromMinor(116500));
        dialog.removeLine(tea.id());
        EXPECT_EQ(total(), QStringLiteral("Итого: ") + moneyText(Money::fromMinor(15000)));
        addLine(dialog, tea, QStringLiteral("7"), QStringLiteral("145"));
        // After a successful add, the entry fields reset to quantity 1 and an empty cost.
        EXPECT_EQ(child<QLineEdit>(&d, "docQuantity")->text(), QStringLiteral("1"));
        EXPECT_TRUE(child<QLineEdit>(&d, "docCost")->text().isEmpty());

        dialog.setType(DocumentType::writeoff);
        EXPECT_TRUE(dialog.lines().isEmpty()) << "switching the type empties the lines";
        EXPECT_EQ(total(), QStringLiteral("Итого: ") + moneyText(Money()));
        // A write-off is worth what the goods cost.
        addLine(dialog, sugar, QStringLiteral("1,5"));
        // The sugar's cost is 6000 minor units, so 1,5 × 60,00 = 90,00, or 9000.
        EXPECT_EQ(dialog.total(), Money::fromMinor(9000));
        dialog.removeLine(sugar.id());
        EXPECT_FALSE(child<QPushButton>(&d, "docPost")->isEnabled());
        EXPECT_FALSE(child(&d, "docCost")->isVisibleTo(&d));
        EXPECT_FALSE(child(&d, "docSupplier")->isVisibleTo(&d));
        EXPECT_EQ(child<QLabel>(&d, "docTypeHint")->text(),
                  QStringLiteral("Порча, бой, истёк срок годности"));

        dialog.setType(DocumentType::inventory);
        dialog.chooseProduct(sugar.id());
        // A count prefills the quantity with the stock the books hold, 40, shown with two
        // decimals.
        EXPECT_EQ(child<QLineEdit>(&d, "docQuantity")->text(), QStringLiteral("40,00"));
        addLine(dialog, sugar, QStringLiteral("38"));
        // A zero count is accepted for a count, unlike the zero quantity refused earlier for a
        // receipt.
        addLine(dialog, tea, QStringLiteral("0"));
        EXPECT_EQ(lineTexts(d), (QStringList{QStringLiteral("Сахар-песок 1 кг | Было 40, станет 38"),
                                             QStringLiteral("Чай чёрный «Майский» | Было 9, станет 0")}));

        dialog.setType(DocumentType::transfer);
        auto* target = child<QComboBox>(&d, "docTarget");
        EXPECT_TRUE(target->isVisibleTo(&d));
        // The only other warehouse in the store is the one just saved, so it is the single choice.
        ASSERT_EQ(target->count(), 1) << "never the warehouse the goods are in";
        EXPECT_EQ(target->itemData(0).toLongLong(), back.id());
        d.reject();
    };
    click(page, "documentsNew");
    EXPECT_EQ(opened, QStringList{QStringLiteral("documentDialog")});
    EXPECT_EQ(page->model()->rowCount(), 0);
}

// A count offers the stock the books hold; taken as offered it is that stock, not the rounder figure shown.
TEST_F(DocumentsViewTest, ACountTakenAsOfferedIsTheStockExactly)
{
    // 0.375 kg in stock: more decimals than the quantity field shows.
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» весовой"), 89900, 52000, 0.375, {}, QStringLiteral("кг"));
    openPage();

    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        dialog.setType(DocumentType::inventory);
        dialog.chooseProduct(cheese.id());
        // Shown rounded to two decimals.
        EXPECT_EQ(child<QLineEdit>(&d, "docQuantity")->text(), QStringLiteral("0,38"));
        // The field is left as offered, so the added line takes the exact book stock, 0.375.
        click(&d, "docAdd");
        ASSERT_EQ(dialog.lines().size(), 1);
        EXPECT_EQ(dialog.lines()[0].quantity, 0.375);
        // Typed, the count is what was typed.
        addLine(dialog, cheese, QStringLiteral("0,38"));
        ASSERT_EQ(dialog.lines().size(), 1);
        // Once typed, the rounded text is parsed as given, and the line holds 0.38.
        EXPECT_EQ(dialog.lines()[0].quantity, 0.38);
        d.reject();
    };
    click(page, "documentsNew");
}

// This login holds stock_documents only, so costs are hidden in the table and in the dialog.
TEST_F(DocumentsViewTest, WithoutTheRightToSeeCostsNoPurchasePriceAppearsAnywhere)
{
    const Product coffee = product(QStringLiteral("Кофе молотый «Жокей» 250 г"), 38990, 25000, 5);
    loginWith(QStringLiteral("stock_documents"));
    openPage();
    // -1 means the Total column is not shown at all.
    EXPECT_EQ(page->model()->columnOf(DocumentsTableModel::Column::Total), -1);

    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        EXPECT_FALSE(child(&d, "docCost")->isVisibleTo(&d));
        EXPECT_TRUE(child(&d, "docSupplier")->isVisibleTo(&d));
        EXPECT_FALSE(child(&d, "docTotal")->isVisibleTo(&d));
        addLine(dialog, coffee, QStringLiteral("4"));
        EXPECT_EQ(lineTexts(d), QStringList{QStringLiteral("Кофе молотый «Жокей» 250 г | 4 шт")});
        click(&d, "docPost");
    };
    click(page, "documentsNew");
    ASSERT_EQ(page->model()->rowCount(), 1);
    // The cost field was hidden, so the line takes the product's own cost, 25000 minor units.
    EXPECT_EQ(repo->documentItems(page->model()->documentAt(0).id()).value(0).costMoney,
              Money::fromMinor(25000))
        << "the receipt takes the purchase price as it stands";
    // Only cancel is offered; the delivery note is left out of the menu.
    EXPECT_EQ(menuOf(0), QStringList{QStringLiteral("menuCancelDocument")})
        << "the delivery note lists costs";

    // The inventory document is created under the first login, then the session's login is
    // restored. Reloading inventory puts the new document at row 0.
    repo->login(QStringLiteral("2793"));
    repo->createDocument({{coffee, 8, Money()}}, QString(), std::nullopt, std::nullopt,
                         DocumentType::inventory);
    repo->login(QStringLiteral("5151"));
    inventory->load();
    EXPECT_EQ(
        menuOf(0, menuForm(PrintableFormKind::matchingStatement)),
        (QStringList{menuForm(PrintableFormKind::inventoryList),
                     menuForm(PrintableFormKind::matchingStatement), QStringLiteral("menuCancelDocument")}));
    // Picking the matching statement prints exactly one job.
    ASSERT_EQ(platform->jobs.size(), 1) << "the stock count's forms are at retail prices";
    EXPECT_TRUE(test::readPdf(platform->jobs[0].pdf).allText().contains(QStringLiteral("Недостачи")));
}

TEST_F(DocumentsViewTest, ACatalogueFileIsPreviewedListedLineByLineAndSavedWholeOrNotAtAll)
{
    product(QStringLiteral("Хлеб «Бородинский»"), 5490, 3000, 4, QStringLiteral("4600561020035"));
    const auto write = [this](const char* name, const QByteArray& text) {
        const QString path = dir.path(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    };
    // Semicolon-separated, with CRLF line endings and comma decimals. The second row leaves its
    // barcode empty.
    const QByteArray good = QByteArray("\xEF\xBB\xBF") +
                            "Название;Штрихкод;Категория;Цена;Закупка;Остаток\r\n"
                            "Молоко 3,2% 930 мл;4607053470012;Молочные;89,90;61,20;24\r\n"
                            "Гречка ядрица 900 г;;Бакалея;119,90;80;18\r\n";
    openProductsPage();
    // Counts taken against this figure show that a refused or cancelled import adds nothing.
    const int before = repo->listProducts().size();

    // Cancelling the preview leaves nothing.
    importPath = write("good.csv", good);
    answers << [&](QDialog& d) {
        settleImport(d);
        EXPECT_EQ(child<QTableView>(&d, "importPreview")->model()->rowCount(), 2);
        EXPECT_FALSE(child(&d, "importErrors")->isVisibleTo(&d));
        EXPECT_TRUE(child<QPushButton>(&d, "importConfirm")->isEnabled());
        click(&d, "importCancel");
    };
    click(productsPage, "productsImport");
    EXPECT_EQ(repo->listProducts().size(), before);

    // A file with bad lines lists each and cannot be saved.
    importPath = write("bad.csv", "Название;Штрихкод;Цена\n"
                                  "Кефир 1%;4600561020035;79\n"
                                  ";;10\n"
                                  "Творог 5%;;сто\n"
                                  "Сметана 20%;;99\n");
    QStringList errors;
    answers << [&](QDialog& d) {
        settleImport(d);
        auto* list = child<QListWidget>(&d, "importErrors");
        for (int i = 0; i < list->count(); ++i)
            errors << list->item(i)->text();
        EXPECT_FALSE(child<QPushButton>(&d, "importConfirm")->isEnabled());
        d.reject();
    };
    click(productsPage, "productsImport");
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Строка 2: Такой штрихкод уже используется"),
                                   QStringLiteral("Строка 3: Введите название товара"),
                                   QStringLiteral("Строка 4: Цена «сто» не похожа на сумму")}));
    EXPECT_EQ(repo->listProducts().size(), before);

    // The good file saved.
    importPath = dir.path(QStringLiteral("good.csv"));
    // Waits twice: once for the check that runs on opening, then again for the save started by
    // confirm.
    answers << [&](QDialog& d) {
        settleImport(d);
        click(&d, "importConfirm");
        settleImport(d);
    };
    click(productsPage, "productsImport");
    EXPECT_EQ(snack(), QStringLiteral("Загружено товаров: 2"));
    EXPECT_EQ(repo->listProducts().size(), before + 2);
    EXPECT_EQ(productsPage->model()->rowCount(), before + 2);
    // The stock comes from the file's Остаток column for that barcode.
    EXPECT_DOUBLE_EQ(repo->productByBarcode(QStringLiteral("4607053470012"))->stock(), 24);
}

TEST_F(DocumentsViewTest, TheLabelDialogDrawsTheLabelAsItWillPrint)
{
    const Product milk = product(QStringLiteral("Молоко «Простоквашино» 3,2% 930 мл"), 8990, 6120, 24,
                                 QStringLiteral("4607053470012"));
    openProductsPage();
    answers << [&](QDialog& d) {
        auto* preview = child<QLabel>(&d, "labelPreview");
        const QImage full = preview->pixmap().toImage();
        ASSERT_FALSE(full.isNull());
        // 45 × 60 mm on a 49 × 64 mm page: the preview keeps the page's proportions.
        EXPECT_NEAR(double(full.width()) / full.height(), 49.0 / 64.0, 0.02);
        child<QCheckBox>(&d, "labelShowName")->setChecked(false);
        EXPECT_NE(preview->pixmap().toImage(), full) << "the preview follows every edit";
        replaceText(child<QLineEdit>(&d, "labelWidth"), QStringLiteral("19,5"));
        // A width of 19,5 mm is below the 20 mm minimum, so the preview drops its image and shows
        // the message instead.
        EXPECT_TRUE(preview->pixmap().isNull());
        EXPECT_EQ(preview->text(), QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм"));
        d.reject();
    };
    productsPage->openLabels({milk});
    EXPECT_EQ(opened, QStringList{QStringLiteral("labelDialog")});
}

TEST_F(DocumentsViewTest, ScreenshotsOfTheDocumentsPageAndItsDialogs)
{
    // Images go into a screenshots folder beside the test executable; mkpath creates it when
    // missing.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const auto path = [&folder](const QString& name) {
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    };

    const Product milk = product(QStringLiteral("Молоко «Простоквашино» 3,2% 930 мл"), 8990, 6120, 24,
                                 QStringLiteral("4607053470012"));
    const Product bread = product(QStringLiteral("Хлеб «Бородинский» нарезка 400 г"), 5490, 3000, 12);
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» весовой"), 79900, 52000, 3.45, {}, QStringLiteral("кг"));
    const Product tea = product(QStringLiteral("Чай чёрный «Майский» 100 пакетиков"), 26990, 17500, 9);
    const Product napkins = product(QStringLiteral("Салфетки бумажные 100 шт"), 8990, 4500, 20);
    const Supplier dairy = repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочный край»"), QString(),
                                              QStringLiteral("+7 900 100-20-30"));
    const Supplier bakery =
        repo->saveSupplier(std::nullopt, QStringLiteral("ИП Пекарев А. С."), QString(), QString());
    repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId());

    // Moves the fixture clock, so each document carries its own time and they list in that order.
    const auto at = [this](int day, int hour, int minute) {
        clock->set(QDateTime(QDate(2024, 5, day), QTime(hour, minute)));
    };
    at(2, 9, 15);
    repo->createDocument({{milk, 40, Money::fromMinor(6050)}, {cheese, 5.2, Money::fromMinor(51000)}},
                         QStringLiteral("Накладная 4512"), dairy.id(), std::nullopt, DocumentType::receipt);
    at(3, 8, 40);
    // This receipt is cancelled at once, so the list also shows a cancelled document.
    const qint64 wrong = repo->createDocument({{bread, 30, Money::fromMinor(2900)}}, QString(), bakery.id(),
                                              std::nullopt, DocumentType::receipt);
    repo->cancelDocument(wrong, QStringLiteral("Привезли не тот хлеб"));
    at(5, 19, 5);
    repo->createDocument({{milk, 2, Money()}}, QStringLiteral("Истёк срок годности"), std::nullopt,
                         std::nullopt, DocumentType::writeoff);
    at(6, 10, 30);
    repo->createDocument({{napkins, 2, Money()}}, QString(), std::nullopt, std::nullopt,
                         DocumentType::internalUse);
    at(8, 21, 0);
    repo->createDocument({{tea, 8, Money()}, {cheese, 8.4, Money()}}, QString(), std::nullopt, std::nullopt,
                         DocumentType::inventory);
    at(10, 11, 20);
    repo->createDocument({{tea, 24, Money::fromMinor(17500)}}, QStringLiteral("К празднику"), dairy.id(),
                         std::nullopt, DocumentType::order);

    inventory->load();
    DesktopShell::Hooks hooks;
    // The shell builds the documents page through this factory, which also installs the exec
    // handler and stores the page for the clicks below.
    hooks.pages.insert(QStringLiteral("documents"), [this](QWidget* parent) -> QWidget* {
        page = new DocumentsView(*session, *inventory, documentsHooks(), parent);
        return page;
    });
    auto shell = std::make_unique<DesktopShell>(*session, hooks);
    shell->selectKey(QStringLiteral("documents"));
    window = std::move(shell);
    window->resize(1366, 768);
    window->show();
    settle();
    EXPECT_TRUE(window->grab().save(path(QStringLiteral("documents-1366"))));

    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        addLine(dialog, milk, QStringLiteral("20"), QStringLiteral("60,50"));
        addLine(dialog, cheese, QStringLiteral("4,5"), QStringLiteral("515"));
        auto* supplier = child<QComboBox>(&d, "docSupplier");
        supplier->setCurrentIndex(supplier->findData(dairy.id()));
        typeInto(child(&d, "docComment"), QStringLiteral("Накладная 4630"));
        dialog.chooseProduct(tea.id());
        settle();
        // The tea is chosen but not added, so the grab shows a filled entry row as well as the two
        // lines.
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("documents-new"))));
        d.reject();
    };
    click(page, "documentsNew");

    answers << [&](QDialog& d) {
        typeInto(child(&d, "cancelReason"), QStringLiteral("Пересчитали повторно"));
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("documents-cancel"))));
        d.reject();
    };
    // Row 1 is the second-newest document. The cancel dialog is only grabbed and then rejected, so
    // nothing is cancelled.
    menuOf(1, QStringLiteral("menuCancelDocument"));

    // The products page's import preview and label dialog.
    importPath = dir.path(QStringLiteral("catalogue.csv"));
    {
        QFile file(importPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Название;Штрихкод;Категория;Ед.;Цена;Закупка;Остаток\n"
                   "Гречка ядрица 900 г;4600300012345;Бакалея;шт;119,90;80;18\n"
                   "Кофе молотый «Жокей» 250 г;4600935005678;Чай и кофе;шт;389,90;250;5\n"
                   "Колбаса «Докторская» вар. 500 г;4607001234567;Колбасы;шт;349,90;240;6\n"
                   "Хлеб нарезной;4607053470012;Хлеб;шт;54,90;30;10\n"
                   "Яблоки «Гренни Смит»;;Фрукты;кг;189,00;120;12,5\n"
                   ";;Бакалея;шт;45;30;4\n"
                   "Вода «Ессентуки № 4» 0,5 л;4603934000793;Напитки;шт;79,90;дёшево;48\n");
    }
    openProductsPage();
    answers << [&](QDialog& d) {
        settleImport(d);
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("products-import"))));
        d.reject();
    };
    click(productsPage, "productsImport");
    answers << [&](QDialog& d) {
        settle();
        EXPECT_TRUE(d.grab().save(path(QStringLiteral("products-labels-preview"))));
        d.reject();
    };
    // Two products at once, so the label dialog is shown for a selection rather than a single
    // item.
    productsPage->openLabels({milk, tea});
}

} // namespace
