/*
 * Tests InventoryViewModel's catalogue import and the document forms it offers. previewImport
 * reads a CSV, checks each line and tries the save without leaving rows. importProducts saves all
 * rows or none and returns every refused line. Both need the right to edit products, and both drop
 * purchase prices for those who may not see them. The second fixture puts a fake print platform
 * behind PrintingService and FormPrintService, so form offers and printing refusals can be checked
 * without a printer.
 */
#include "data/services/form_print_service.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/inventory_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

class GoodsStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        inventory->load();
    }

    int count(const char* table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Everything an import may write, so "nothing was written" is one comparison.
    QList<int> footprint()
    {
        return {count("products"), count("stock_movements"), count("stock_batches"), count("product_prices"),
                count("audit_log")};
    }

    Product product(const QString& name, qint64 costKopecks, double stock = 0, const QString& barcode = {})
    {
        ProductFields fields;
        fields.name = name;
        // The sale price is always twice the cost, so the helper takes only one figure.
        fields.price = Money::fromMinor(costKopecks * 2);
        fields.cost = Money::fromMinor(costKopecks);
        fields.stock = stock;
        fields.barcode = barcode;
        return repo->saveProduct(fields);
    }

    int m_made = 0;
    void loginWith(const QString& permissions)
    {
        // Each call makes a new employee with a distinct code and logs in as them, replacing the
        // current login.
        const QString pin = QString::number(515150 + ++m_made);
        addEmployee(QStringLiteral("Ольга %1").arg(m_made), QStringLiteral("cashier"), permissions, pin);
        repo->login(pin);
    }

    static QByteArray file(const char* text) { return QByteArray(text); }
};

// Three lines: two with stock and one without. The third quotes a name that holds both doubled
// quotes and a semicolon.
const char* const goodFile = "Название;Штрихкод;Категория;Цена;Закупка;Остаток\n"
                             "Молоко 3,2% 930 мл;4607053470012;Молочные;89,90;61,20;24\n"
                             "Соль поваренная 1 кг;;Бакалея;25;14;0\n"
                             "\"Сок \"\"Добрый\"\" яблочный; 1 л\";4601234000112;Напитки;119,90;80;6,5\n";

TEST_F(GoodsStateTest, AGoodFileIsTriedWithoutTraceThenSavedWithItsOpeningStock)
{
    const QList<int> before = footprint();
    const CatalogueImportFile preview = inventory->previewImport(file(goodFile));
    EXPECT_TRUE(preview.errors.isEmpty()) << preview.errors.value(0).text().toStdString();
    ASSERT_EQ(preview.rows.size(), 3);
    EXPECT_EQ(footprint(), before) << "the preview's trial save leaves nothing";

    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    // One changed signal for the whole save, not one per line.
    EXPECT_TRUE(inventory->importProducts(preview.rows).isEmpty());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(inventory->activeProducts().size(), 3);
    const Product milk = *repo->productByBarcode(QStringLiteral("4607053470012"));
    // "89,90", written with a comma, becomes 8990 minor units.
    EXPECT_EQ(milk.priceMoney(), Money::fromMinor(8990));
    EXPECT_EQ(milk.costMoney(), Money::fromMinor(6120));
    EXPECT_DOUBLE_EQ(milk.stock(), 24);
    // The doubled quotes come back as single ones, and the quoted semicolon stays part of the
    // name.
    EXPECT_EQ(repo->listProducts(QStringLiteral("Добрый")).value(0).name(),
              QStringLiteral("Сок \"Добрый\" яблочный; 1 л"));
    // Opening stock goes in as the product card puts it: a movement and a batch per product with stock.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reason = 'Начальный остаток'"))
            .toInt(),
        2);
    // Milk (24) and juice (6.5) have stock; salt at 0 gets neither a movement nor a batch.
    EXPECT_EQ(count("stock_batches"), 2);
}

TEST_F(GoodsStateTest, EveryRefusedLineIsListedAndNothingIsSaved)
{
    product(QStringLiteral("Хлеб «Бородинский»"), 3000, 5, QStringLiteral("4600561020035"));
    const QList<int> before = footprint();
    // Of the two lines sharing a code, the later one is named, not the first.
    const CatalogueImportFile preview =
        inventory->previewImport(file("Название;Штрихкод;Цена;Закупка;Остаток\n"
                                      "Молоко;4607053470012;89,90;61;24\n"
                                      "Хлеб нарезной;4600561020035;54;30;1\n" // taken by a product
                                      "Кефир;4607053470012;79;50;3\n"         // the same code as line 2
                                      "Сметана;;дешево;;\n"                   // unreadable price
                                      "Сливки;;-5;;\n"                        // the card's own check
                                      "Творог;;150;;2\n"));
    const QList<ImportLineError> expected = {
        {3, QStringLiteral("Такой штрихкод уже используется")},
        {4, QStringLiteral("Такой штрихкод уже используется")},
        {5, QStringLiteral("Цена «дешево» не похожа на сумму")},
        {6, QStringLiteral("Цена и количество не могут быть отрицательными")},
    };
    EXPECT_EQ(preview.errors, expected);
    EXPECT_EQ(footprint(), before);

    // Saving the readable rows anyway is refused whole: the good lines are not saved either.
    EXPECT_EQ(inventory->importProducts(preview.rows).size(), 3);
    EXPECT_EQ(footprint(), before);
}

TEST_F(GoodsStateTest, ALineRefusedAtSavingUndoesTheLinesSavedBeforeIt)
{
    const CatalogueImportFile preview = inventory->previewImport(file(goodFile));
    ASSERT_TRUE(preview.errors.isEmpty());
    // Between the preview and the save someone takes the last line's code.
    product(QStringLiteral("Сок другой"), 5000, 0, QStringLiteral("4601234000112"));
    const QList<int> before = footprint();
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);

    const QList<ImportLineError> refused = inventory->importProducts(preview.rows);

    EXPECT_EQ(refused, (QList<ImportLineError>{{4, QStringLiteral("Такой штрихкод уже используется")}}));
    EXPECT_EQ(footprint(), before) << "the first two lines went back with the third";
    // A refused save emits no changed.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(GoodsStateTest, ImportNeedsTheRightToEditAndDropsCostsWithoutTheRightToSeeThem)
{
    loginWith(QStringLiteral("sell"));
    // With sell alone, even the preview is refused.
    EXPECT_EQ(userErrorOf([&] { inventory->previewImport(file(goodFile)); }),
              QStringLiteral("Недостаточно прав для этого действия"));

    loginWith(QStringLiteral("edit_products"));
    const CatalogueImportFile preview = inventory->previewImport(file(goodFile));
    // Prices are read, but every purchase price is emptied for an editor without view_costs, and
    // the save keeps it empty.
    for (const CatalogueImportRow& row : preview.rows)
        EXPECT_EQ(row.fields.cost, Money());
    ASSERT_TRUE(inventory->importProducts(preview.rows).isEmpty());
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("4607053470012"))->costMoney(), Money());
}

class DocumentFormsStateTest : public GoodsStateTest
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    std::unique_ptr<PrintingService> printing;
    std::unique_ptr<FormPrintService> forms;

    void SetUp() override
    {
        GoodsStateTest::SetUp();
        printing = std::make_unique<PrintingService>(platform);
        forms = std::make_unique<FormPrintService>(*printing);
    }

    StockDocument document(DocumentType type, const Product& goods, double quantity)
    {
        // A one-line document at the product's cost, with the other arguments left empty.
        const qint64 id = repo->createDocument({{goods, quantity, goods.costMoney()}}, QString(),
                                               std::nullopt, std::nullopt, type);
        return repo->documentById(id);
    }
};

TEST_F(DocumentFormsStateTest, FormsAtPurchasePricesNeedTheRightToSeeCosts)
{
    const Product tea = product(QStringLiteral("Чай «Майский»"), 15000, 10);
    const StockDocument receipt = document(DocumentType::receipt, tea, 5);
    // A receipt of 5 and a count of 20 of the same tea, one document of each type.
    const StockDocument count = document(DocumentType::inventory, tea, 20);

    const auto kinds = [](const QList<FormOffer>& offers) {
        QList<PrintableFormKind> result;
        for (const FormOffer& offer : offers)
            result << offer.kind;
        return result;
    };
    const DocumentsAccess withoutCosts{.documents = true};
    const DocumentsAccess withCosts{.documents = true, .costs = true};
    // A receipt offers its delivery note only with costs, while the count's two forms need only
    // the documents right; no access offers nothing.
    EXPECT_EQ(kinds(InventoryViewModel::formsFor(receipt, withCosts)),
              QList{PrintableFormKind::deliveryNote});
    EXPECT_TRUE(InventoryViewModel::formsFor(receipt, withoutCosts).isEmpty());
    EXPECT_EQ(kinds(InventoryViewModel::formsFor(count, withoutCosts)),
              (QList{PrintableFormKind::inventoryList, PrintableFormKind::matchingStatement}));
    EXPECT_TRUE(InventoryViewModel::formsFor(count, {}).isEmpty());

    // The holder reads the rights afresh, whatever the page was built with. (Printed forms themselves are
    // checked in the widget tests, which have the fonts a PDF needs.)
    loginWith(QStringLiteral("stock_documents"));
    // withCosts was only a value passed to formsFor; printing reads the logged-in employee's
    // rights, and stock_documents alone is refused.
    EXPECT_EQ(
        userErrorOf([&] { inventory->printDocumentForm(*forms, receipt, PrintableFormKind::deliveryNote); }),
        QStringLiteral("Недостаточно прав для этого действия"));
    // The refusal comes before any job reaches the printer.
    EXPECT_TRUE(platform->jobs.isEmpty());
}

TEST_F(DocumentFormsStateTest, TransferTargetsLeaveOutTheCurrentAndArchivedWarehouses)
{
    const qint64 current = repo->currentWarehouseId();
    const Warehouse back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId());
    const Warehouse yard = repo->saveWarehouse(QStringLiteral("Ангар"), repo->currentStoreId());
    const Warehouse gone = repo->saveWarehouse(QStringLiteral("Бывший склад"), repo->currentStoreId());
    // Archived straight in the table.
    db().run(QStringLiteral("UPDATE warehouses SET archived = 1 WHERE id = ?"), {gone.id()});

    QList<qint64> ids;
    for (const Warehouse& warehouse : inventory->transferTargets())
        ids << warehouse.id();
    EXPECT_FALSE(ids.contains(current));
    // The two remaining warehouses: yard comes first although back was saved first, so the list is
    // not in creation order.
    EXPECT_EQ(ids, (QList<qint64>{yard.id(), back.id()}));
}

} // namespace
