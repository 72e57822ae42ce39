/*
 * Exercises the documents page, the stock report's shelf-life tab and the till through real
 * widgets over a repository fixture, with a fake print platform and a clock fixed at 06.05.2024
 * 09:40. The fixture replaces modal execution in Dialogs with a handler that shows each dialog,
 * makes it active, settles events and hands it to the next queued answer, or rejects it when none
 * is queued; an answer may queue further answers for dialogs it opens itself. Keys go as
 * timestamped events to the focused widget, and the gap between them is what the tests expect to
 * separate a scanner from a hand. Several tests save screenshots beside the test binary.
 */
#include "data/services/form_print_service.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/documents_table_model.h"
#include "ui/features/documents/documents_view.h"
#include "ui/features/documents/stock_count_dialog.h"
#include "ui/features/documents/stock_count_models.h"
#include "ui/features/pos/pos_view.h"
#include "ui/features/stock/batch_list_model.h"
#include "ui/features/stock/stock_report_view.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/stock_view_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace vildo;

namespace {

using vildo::test::rub;

// Builds a PNG path in a screenshots folder next to the executable, creating the folder first; for
// example "pos-expired-batch" becomes screenshots/pos-expired-batch.png there.
QString screenshotPath(const QString& name)
{
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    // The result of mkpath is not checked; a folder that cannot be made shows up later as a failed
    // save in the test's EXPECT_TRUE.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

// Builds the services and view models the pages need on top of the repository fixture, logs a
// session in, and routes every dialog through the queued answers.
class ReceiptDialogTest : public test::RepositoryTest
{
protected:
    // Handed to PrintingService in SetUp, which FormPrintService wraps in turn.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<FormPrintService> forms;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<SessionViewModel> session;
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt parenting, so it is valid only while window lives.
    DocumentsView* page = nullptr;
    // Each dialog takes the next answer; a dialog nobody answers is cancelled.
    QList<std::function<void(QDialog&)>> answers;
    // Object names of every dialog the handler ran, in order, so a test can check which dialogs
    // appeared and in what sequence.
    QStringList opened;

    // The clock is set before any view model exists, so default dates such as the invoice date
    // start from 06.05.2024.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        AppTheme::apply(*qApp);
        clock->set(QDateTime(QDate(2024, 5, 6), QTime(9, 40)));
        printing = std::make_unique<PrintingService>(platform);
        forms = std::make_unique<FormPrintService>(*printing);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        session = std::make_unique<SessionViewModel>(*repo);
        session->initialize();
        session->login(QStringLiteral("2793"));
        // Returns dialog.result(), so whatever an answer's buttons do (post, save, reject) becomes
        // what the page sees from its exec call.
        Dialogs::setExecHandler([this](QDialog& dialog) {
            opened << dialog.objectName();
            dialog.show();
            // Making the dialog active lets QApplication::focusWidget resolve inside it, which is
            // where keysAt sends its keys.
            QApplication::setActiveWindow(&dialog);
            settle();
            if (answers.isEmpty())
                dialog.reject();
            else
                answers.takeFirst()(dialog);
            dialog.hide();
            return dialog.result();
        });
    }

    // Clears the handler and the pending confirm answer so they cannot reach another test; the
    // window goes before session and inventory because the views hold references to both.
    void TearDown() override
    {
        Dialogs::setExecHandler({});
        Dialogs::setNextConfirmAnswer(std::nullopt);
        window.reset();
        session.reset();
        inventory.reset();
    }

    // Three rounds of event processing plus deferred deletes let queued signals, posted events and
    // widgets freed with deleteLater take effect before the next assertion.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Inventory is loaded before the view is built; only the forms hook is filled, and the view is
    // sized to 1366×768 like a real screen.
    void openPage()
    {
        inventory->load();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        DocumentsView::Hooks hooks;
        hooks.forms = forms.get();
        page = new DocumentsView(*session, *inventory, hooks, window.get());
        layout->addWidget(page);
        window->resize(1366, 768);
        window->show();
        settle();
    }

    // Price and cost are minor units, so 8990 is 89,90 and a cost of 5100 later shows as 51,00 ₽;
    // stock starts at the repository's default.
    Product product(const QString& name, qint64 price, qint64 cost, const QString& barcode = {},
                    const QString& unit = {})
    {
        return repo->saveProduct({.name = name,
                                  .barcode = barcode,
                                  .unit = unit,
                                  .price = Money::fromMinor(price),
                                  .cost = Money::fromMinor(cost)});
    }
    // Reads the product back from the repository so posted documents are reflected; if the id is
    // not found, QList::value yields a default-constructed Product.
    double stockOf(const Product& p) { return repo->productsByIds({p.id()}).value(0).stock(); }

    // Searches all descendants by object name and returns nullptr when no widget of type T has it.
    template <typename T = QWidget> static T* child(QObject* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }
    // Settles after the click so slots, and any dialog the click opens through the handler, have
    // run before the caller checks anything.
    static void click(QObject* d, const char* name)
    {
        auto* button = child<QAbstractButton>(d, name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
        settle();
    }

    // Keys stamped `gapMs` apart by their own clock, each to whichever widget has the focus, as a hand or
    // a scanner sends them.
    quint64 keyClock = 1000000;
    // The 2000 ms jump puts each burst well after the last key of the one before, so separate
    // calls never read as one burst.
    void keysAt(QWidget* fallback, const QString& text, int gapMs, bool enter)
    {
        keyClock += 2000;
        // Focus is read again for each key, since a key can move it or open a dialog; press and
        // release carry the same timestamp.
        const auto send = [&](int key, const QString& chars) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
            keyClock += quint64(gapMs);
            QKeyEvent pressed(QEvent::KeyPress, key, Qt::NoModifier, chars);
            pressed.setTimestamp(keyClock);
            QApplication::sendEvent(target, &pressed);
            QKeyEvent released(QEvent::KeyRelease, key, Qt::NoModifier, chars);
            released.setTimestamp(keyClock);
            QApplication::sendEvent(target, &released);
        };
        // Characters go as Key_unknown with their text, so widgets act on the text alone.
        for (const QChar ch : text)
            send(Qt::Key_unknown, QString(ch));
        if (enter)
            send(Qt::Key_Return, QStringLiteral("\r"));
        settle();
    }
    // A 13-digit code at 8 ms plus Return spans 14 keys about 112 ms long; the hand typing in the
    // tests uses 150 to 300 ms gaps.
    void scan(QWidget* fallback, const QString& code) { keysAt(fallback, code, 8, true); }
};

} // namespace

// A scanner's code lands in the document whatever field has the focus, and leaves that field as it was;
// the same keys typed by hand stay in the field.
TEST_F(ReceiptDialogTest, ScansAddAndIncrementLinesWhereverTheFocusIs)
{
    const Product milk =
        product(QStringLiteral("Молоко 3,2% 930 мл"), 8990, 6120, QStringLiteral("4607053470012"));
    const Product bread =
        product(QStringLiteral("Хлеб «Бородинский»"), 5490, 3000, QStringLiteral("4600000000017"));
    openPage();
    // Runs inside the document dialog opened by the click on documentsNew below; the stock checks
    // after that click run once this answer has posted.
    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        auto* batch = child<QLineEdit>(&d, "docBatch");
        batch->setFocus();
        // Typed at 300 ms a key, "П-1" stays in the batch field, and the scan that follows must
        // leave it untouched.
        keysAt(&d, QStringLiteral("П-1"), 300, false);
        scan(&d, QStringLiteral("4607053470012"));
        EXPECT_EQ(batch->text(), QStringLiteral("П-1")) << "the scan is taken out of the field";
        child<QComboBox>(&d, "docProduct")->setFocus();
        scan(&d, QStringLiteral("4600000000017"));
        // Scanning with the product combo focused must neither pick the product there nor leave
        // the code as its text.
        EXPECT_EQ(child<QComboBox>(&d, "docProduct")->currentText(), QString());
        child<QLineEdit>(&d, "docComment")->setFocus();
        // A third scan of milk increments its existing line instead of adding one, giving milk 2
        // and bread 1.
        scan(&d, QStringLiteral("4607053470012"));
        ASSERT_EQ(dialog.lines().size(), 2);
        EXPECT_EQ(dialog.lines()[0].product.id(), milk.id());
        EXPECT_EQ(dialog.lines()[0].quantity, 2.0);
        EXPECT_EQ(dialog.lines()[1].product.id(), bread.id());
        EXPECT_EQ(dialog.lines()[1].quantity, 1.0);
        EXPECT_EQ(child<QLineEdit>(&d, "docComment")->text(), QString());
        EXPECT_TRUE(child<QLabel>(&d, "docScanHint")->text().contains(QStringLiteral("Молоко 3,2% 930 мл")));

        // Typed by hand, a code is only text.
        keysAt(&d, QStringLiteral("4607053470012"), 150, true);
        EXPECT_EQ(child<QLineEdit>(&d, "docComment")->text(), QStringLiteral("4607053470012"));
        EXPECT_EQ(dialog.lines()[0].quantity, 2.0);
        click(&d, "docPost");
    };
    click(page, "documentsNew");
    // Products made by product() start with no stock here, so posting leaves exactly the scanned
    // quantities.
    EXPECT_EQ(stockOf(milk), 2.0);
    EXPECT_EQ(stockOf(bread), 1.0);
}

// An unknown code offers the product card with the code filled and comes back with the new line.
TEST_F(ReceiptDialogTest, UnknownCodeCreatesTheProductMidDocument)
{
    openPage();
    // The next confirmation is answered yes in advance; the test expects the unknown code to lead
    // to the product card.
    Dialogs::setNextConfirmAnswer(true);
    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        // Queued from inside the first answer, so it is taken by the product card that the scan
        // opens while the document dialog is still running.
        answers << [&](QDialog& card) {
            EXPECT_EQ(card.objectName(), QStringLiteral("productDialog"));
            EXPECT_EQ(child<QLineEdit>(&card, "productCode")->text(), QStringLiteral("4601234000019"));
            child<QLineEdit>(&card, "productName")->setText(QStringLiteral("Сметана 20% 300 г"));
            child<QLineEdit>(&card, "productPrice")->setText(QStringLiteral("129"));
            click(&card, "productSave");
        };
        scan(&d, QStringLiteral("4601234000019"));
        ASSERT_EQ(dialog.lines().size(), 1);
        EXPECT_EQ(dialog.lines()[0].product.name(), QStringLiteral("Сметана 20% 300 г"));
        EXPECT_EQ(dialog.lines()[0].quantity, 1.0);
        // The next scan finds it.
        scan(&d, QStringLiteral("4601234000019"));
        EXPECT_EQ(dialog.lines()[0].quantity, 2.0);
        click(&d, "docPost");
    };
    click(page, "documentsNew");
    // Only two dialogs opened, so the second scan found the product without asking again.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("documentDialog"), QStringLiteral("productDialog")}));
    const std::optional<Product> made = repo->productByBarcode(QStringLiteral("4601234000019"));
    ASSERT_TRUE(made);
    // Two scans make 2, received when the document is posted.
    EXPECT_EQ(made->stock(), 2.0);
}

// Saved as a draft, the receipt shows with its own badge, moves nothing, and opens again to be posted with
// what it was saved with.
TEST_F(ReceiptDialogTest, DraftIsSavedListedReopenedAndPosted)
{
    const Product kefir =
        product(QStringLiteral("Кефир 1% 900 мл"), 7990, 5100, QStringLiteral("4600000000024"));
    const Supplier dairy = repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочный двор»"), {}, {});
    openPage();
    answers << [&](QDialog& d) {
        auto* supplier = child<QComboBox>(&d, "docSupplier");
        supplier->setCurrentIndex(supplier->findData(dairy.id()));
        // The invoice date defaults to the fixture clock's day.
        EXPECT_EQ(child<QDateEdit>(&d, "docInvoiceDate")->date(), QDate(2024, 5, 6)) << "today by the clock";
        child<QLineEdit>(&d, "docInvoiceNumber")->setText(QStringLiteral("1452"));
        child<QDateEdit>(&d, "docInvoiceDate")->setDate(QDate(2024, 5, 4));
        scan(&d, QStringLiteral("4600000000024"));
        // Saving a draft with one scanned line; the stock check below shows it moved nothing.
        click(&d, "docSaveDraft");
    };
    click(page, "documentsNew");
    EXPECT_EQ(stockOf(kefir), 0.0);
    // The draft is the only document, so it is at row 0.
    const StockDocument draft = page->model()->documentAt(0);
    EXPECT_EQ(draft.status(), DocumentStatus::draft);
    EXPECT_EQ(DocumentsTableModel::titleOf(draft), QStringLiteral("Черновик: Поступление"));
    EXPECT_TRUE(DocumentsTableModel::detailOf(draft).contains(
        QStringLiteral("док. поставщика № 1452 от 04.05.2024")));
    EXPECT_EQ(page->model()->data(page->model()->index(0, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Черновик: остатки и долги не изменены"));

    // Taken by the dialog opened by clicking the draft in the table below.
    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        EXPECT_EQ(child<QLabel>(&d, "docHeading")->text(), QStringLiteral("Черновик складского документа"));
        EXPECT_EQ(child<QLineEdit>(&d, "docInvoiceNumber")->text(), QStringLiteral("1452"));
        EXPECT_EQ(child<QComboBox>(&d, "docSupplier")->currentData().toLongLong(), dairy.id());
        ASSERT_EQ(dialog.lines().size(), 1);
        // The restored line has quantity 1; this scan raises it to 2, which posting then adds to
        // stock.
        scan(&d, QStringLiteral("4600000000024"));
        click(&d, "docPost");
    };
    // The clicked signal is emitted directly on the Document column cell, as a mouse click there
    // would.
    page->table()->clicked(
        page->model()->index(0, page->model()->columnOf(DocumentsTableModel::Column::Document)));
    settle();
    EXPECT_EQ(stockOf(kefir), 2.0);
    const StockDocument posted = repo->documentById(draft.id());
    EXPECT_EQ(posted.status(), DocumentStatus::posted);
    // The posted document keeps the invoice date 04.05 rather than the clock's 06.05.
    EXPECT_EQ(posted.documentDate().toLocalTime().date(), QDate(2024, 5, 4));
}

TEST_F(ReceiptDialogTest, ScreenshotOfAReceiptWithTheSuppliersInvoiceExpiryAndAScannedLine)
{
    product(QStringLiteral("Молоко «Простоквашино» 3,2% 930 мл"), 8990, 6120,
            QStringLiteral("4607053470012"));
    // The cheese has no barcode and is sold by the kilogram, so it is picked by id instead of
    // scanned.
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» весовой"), 79900, 52000, {}, QStringLiteral("кг"));
    const Supplier dairy = repo->saveSupplier(std::nullopt, QStringLiteral("ООО «Молочный край»"), {}, {});
    openPage();
    answers << [&](QDialog& d) {
        auto& dialog = static_cast<DocumentDialog&>(d);
        auto* supplier = child<QComboBox>(&d, "docSupplier");
        supplier->setCurrentIndex(supplier->findData(dairy.id()));
        child<QLineEdit>(&d, "docInvoiceNumber")->setText(QStringLiteral("УТ-4630"));
        child<QDateEdit>(&d, "docInvoiceDate")->setDate(QDate(2024, 5, 5));
        scan(&d, QStringLiteral("4607053470012"));
        scan(&d, QStringLiteral("4607053470012"));
        // The cheese typed in with its batch, production date and shelf life, and VAT.
        dialog.chooseProduct(cheese.id());
        auto* quantity = child<QLineEdit>(&d, "docQuantity");
        quantity->setFocus();
        // Selecting the field first makes the typed "4,5" replace its contents; the comma is the
        // decimal separator, read as 4.5.
        quantity->selectAll();
        keysAt(&d, QStringLiteral("4,5"), 200, false);
        child<QLineEdit>(&d, "docCost")->setText(QStringLiteral("515"));
        child<QLineEdit>(&d, "docBatch")->setText(QStringLiteral("П-118"));
        child<QDateEdit>(&d, "docProduced")->setDate(QDate(2024, 4, 20));
        child<QSpinBox>(&d, "docShelfLife")->setValue(60);
        // Produced on 20 April plus 60 days of shelf life: 10 days to the end of April, 31 in May,
        // 19 in June, so 19.06.2024.
        EXPECT_EQ(child<QDateEdit>(&d, "docExpires")->date(), QDate(2024, 6, 19));
        auto* rate = child<QComboBox>(&d, "docVatRate");
        rate->setCurrentIndex(rate->findData(10));
        // The typed sum equals 10/110 of 4,5 × 515 = 2317,50, that is 210,68, stored as 21068
        // minor units.
        child<QLineEdit>(&d, "docVat")->setText(QStringLiteral("210,68"));
        click(&d, "docAdd");
        ASSERT_EQ(dialog.lines().size(), 2);
        EXPECT_EQ(dialog.lines()[1].quantity, 4.5);
        EXPECT_EQ(dialog.lines()[1].expiresOn, QDate(2024, 6, 19));
        EXPECT_EQ(dialog.lines()[1].vatPercent, 10);
        EXPECT_EQ(dialog.lines()[1].vat, Money::fromMinor(21068));
        child<QLineEdit>(&d, "docComment")->setText(QStringLiteral("Утренняя машина"));
        settle();
        EXPECT_TRUE(d.grab().save(screenshotPath(QStringLiteral("documents-receipt-invoice"))));
        click(&d, "docPost");
    };
    click(page, "documentsNew");
    // Posting creates a single batch for the cheese that carries the batch number and expiry from
    // the line.
    const QList<Batch> batches = repo->batchesOf(cheese.id());
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0].batchNumber, QStringLiteral("П-118"));
    EXPECT_EQ(batches[0].expiresAt->toLocalTime().date(), QDate(2024, 6, 19));
}

// The shelf-life tab lists batches within the days set on the page and those already past, with their
// stock and cost.
TEST_F(ReceiptDialogTest, ShelfLifeTabFollowsItsDaysAndShowsExpiredBatches)
{
    const Product kefir = product(QStringLiteral("Кефир 1% 900 мл"), 7990, 5100);
    const Product yogurt = product(QStringLiteral("Йогурт «Агуша» 2,7%"), 4590, 3000);
    const Product cheese =
        product(QStringLiteral("Сыр «Российский» весовой"), 79900, 52000, {}, QStringLiteral("кг"));
    const Product tinned = product(QStringLiteral("Горошек зелёный 400 г"), 11990, 7000);
    // Receipts go straight through the repository, each line with a batch number and a last day of
    // sale.
    const auto receive = [&](const Product& goods, double quantity, const QString& batch,
                             const QDate& lastDay) {
        repo->createDocument(DocumentDraft{.type = DocumentType::receipt,
                                           .lines = {{.product = goods,
                                                      .quantity = quantity,
                                                      .cost = goods.costMoney(),
                                                      .batchNumber = batch,
                                                      .expiresOn = lastDay}}});
    };
    // With the clock at 06.05.2024: kefir ran out 2 days ago, the yogurt's last day is today, the
    // cheese has 14 days left and the peas are months away.
    receive(kefir, 6, QStringLiteral("К-0502"), QDate(2024, 5, 4));
    receive(yogurt, 12, QStringLiteral("АГ-2405"), QDate(2024, 5, 6));
    receive(cheese, 3.45, QStringLiteral("П-118"), QDate(2024, 5, 20));
    receive(tinned, 24, QStringLiteral("ГП-11"), QDate(2025, 3, 1));

    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    stock.load();
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* report = new StockReportView(stock, {}, window.get());
    layout->addWidget(report);
    // Called as a page switch would before the tab is chosen.
    report->pageShown();
    report->tabs()->setCurrentIndex(StockReportView::shelfLifeTab);
    window->resize(1366, 768);
    window->show();
    settle();

    const BatchListModel* expiring = report->expiringModel();
    ASSERT_EQ(expiring->rowCount(), 3) << "within 30 days and past, the tinned peas not";
    EXPECT_EQ(expiring->title(0), QStringLiteral("Кефир 1% 900 мл"));
    EXPECT_TRUE(expiring->expired(0));
    // The cost 5100 minor shows as 51,00 ₽; the separators are non-breaking spaces.
    EXPECT_EQ(expiring->line(0),
              QStringLiteral("Срок истёк 2 дн. назад · годен до 04.05.2024 · остаток 6\u00A0шт · "
                             "партия К-0502 · по 51,00\u00A0₽"));
    EXPECT_EQ(expiring->line(1).left(22), QStringLiteral("Последний день продажи"));
    EXPECT_FALSE(expiring->expired(1));
    // Row 2 is the cheese, and its column 1 holds 3,45 × 520,00 = 1 794,00 ₽.
    EXPECT_EQ(expiring->data(expiring->index(2, 1), Qt::DisplayRole).toString(),
              QStringLiteral("1\u00A0794,00\u00A0₽"));

    // At 7 days the cheese on 20.05 drops out, leaving kefir and yogurt, and the tab title carries
    // the count.
    child<QSpinBox>(report, "expiryDays")->setValue(7);
    settle();
    EXPECT_EQ(expiring->rowCount(), 2);
    EXPECT_EQ(report->tabs()->tabText(StockReportView::shelfLifeTab), QStringLiteral("Сроки годности (2)"));
    // At 14 days the cheese returns, so a batch exactly 14 days out is inside the window.
    child<QSpinBox>(report, "expiryDays")->setValue(14);
    settle();
    EXPECT_EQ(expiring->rowCount(), 3);
    EXPECT_TRUE(window->grab().save(screenshotPath(QStringLiteral("stock-shelf-life-14-days"))));
}

// The count window: a zone scanned and kept for the next day, resumed from the page, and finished with the
// goods nobody counted, one of them zeroed.
TEST_F(ReceiptDialogTest, StockCountWindowKeepsADayAndFinishesWithTheUncountedGoods)
{
    // Products here start with book stock, which the count is compared against.
    const auto stocked = [&](const QString& name, double quantity, const QString& barcode) {
        return repo->saveProduct(
            {.name = name, .barcode = barcode, .price = rub(90), .cost = rub(60), .stock = quantity});
    };
    const Product tea =
        stocked(QStringLiteral("Чай чёрный «Майский» 100 пак."), 9, QStringLiteral("4600000000024"));
    const Product salt = stocked(QStringLiteral("Соль поваренная 1 кг"), 4, QStringLiteral("4600000000031"));
    const Product matches = stocked(QStringLiteral("Спички 10 коробков"), 7, QStringLiteral("4600000000055"));
    openPage();
    // First day: tea scanned three times and salt once in the sales floor zone.
    answers << [&](QDialog& d) {
        auto* zone = child<QComboBox>(&d, "countZone");
        zone->setCurrentText(QStringLiteral("Торговый зал"));
        for (int i = 0; i < 3; ++i)
            scan(&d, QStringLiteral("4600000000024"));
        scan(&d, QStringLiteral("4600000000031"));
        // The last-scan label quotes salt's book stock of 4.
        EXPECT_TRUE(child<QLabel>(&d, "countLastScan")->text().contains(QStringLiteral("по учёту 4")));
        // Saving keeps the count open without moving stock, as the tea check below shows.
        click(&d, "countSave");
    };
    click(page, "documentsCount");
    EXPECT_EQ(stockOf(tea), 9.0);

    // The next morning; the same button must resume the saved count.
    clock->set(QDateTime(QDate(2024, 5, 7), QTime(8, 30)));
    answers << [&](QDialog& d) {
        auto& count = static_cast<StockCountDialog&>(d);
        // The resumed count names the zone from the first day.
        EXPECT_TRUE(child<QLabel>(&d, "countState")->text().contains(QStringLiteral("Торговый зал")));
        child<QComboBox>(&d, "countZone")->setCurrentText(QStringLiteral("Склад"));
        // Five more tea in the storeroom: the row shows 5 in this zone and 8 counted across both
        // zones.
        for (int i = 0; i < 5; ++i)
            scan(&d, QStringLiteral("4600000000024"));
        ASSERT_EQ(count.countedModel()->rowCount(), 2);
        EXPECT_EQ(count.countedModel()->rows()[0].inZone, 5.0);
        EXPECT_EQ(count.countedModel()->rows()[0].counted, 8.0);
        settle();
        EXPECT_TRUE(d.grab().save(screenshotPath(QStringLiteral("documents-stock-count"))));
        // Finishing lists products nobody counted, here only the matches.
        click(&d, "countFinish");
        UncountedTableModel* uncounted = count.uncountedModel();
        ASSERT_EQ(uncounted->rowCount(), 1);
        EXPECT_EQ(uncounted->data(uncounted->index(0, 0), Qt::DisplayRole).toString(), matches.name());
        // Checking the row marks the matches to be zeroed when the count posts.
        uncounted->setData(uncounted->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        settle();
        EXPECT_TRUE(d.grab().save(screenshotPath(QStringLiteral("documents-stock-count-finish"))));
        click(&d, "countPost");
    };
    click(page, "documentsCount");
    // Posting sets counted quantities: tea 9 to 8, salt 4 to 1, and the checked matches 7 to 0.
    EXPECT_EQ(stockOf(tea), 8.0);
    EXPECT_EQ(stockOf(salt), 1.0);
    EXPECT_EQ(stockOf(matches), 0.0);
    EXPECT_EQ(page->model()->documentAt(0).status(), DocumentStatus::posted);
}

// At the till the warning shows as the page's message and the goods stay in the cart.
TEST_F(ReceiptDialogTest, TillShowsTheExpiryWarningAndKeepsTheLine)
{
    const Product kefir =
        product(QStringLiteral("Кефир 1% 900 мл"), 7990, 5100, QStringLiteral("4600000000024"));
    // The batch's last day is 05.05, the day before the clock's 06.05, so it has already expired.
    repo->createDocument(DocumentDraft{
        .type = DocumentType::receipt,
        .lines = {{.product = kefir, .quantity = 6, .cost = rub(51), .expiresOn = QDate(2024, 5, 5)}}});
    inventory->load();
    PosViewModel pos(*repo, *inventory);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* till = new PosView(*session, pos, {}, window.get());
    layout->addWidget(till);
    window->resize(1366, 768);
    window->show();
    settle();

    // The code goes to the view model directly rather than as keys.
    pos.addScanned(QStringLiteral("4600000000024"));
    settle();
    // The message label is searched anywhere under the window by object name.
    auto* snack = window->findChild<QLabel*>(QStringLiteral("snackBarText"));
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->isVisible());
    EXPECT_EQ(snack->text(),
              QStringLiteral("Срок годности «Кефир 1% 900 мл» истёк 05.05.2024 — проверьте товар"));
    // The warning does not remove the line; the cart still holds the kefir.
    EXPECT_EQ(pos.cart().size(), 1);
    EXPECT_TRUE(window->grab().save(screenshotPath(QStringLiteral("pos-expired-batch"))));
}
