/*
 * Tests importing a supplier's УПД file as a draft receipt document. Each test builds a file with
 * the test_upd helpers and parses it with upd::read. planUpdImport then reports how each line
 * matches the shop's goods, and importUpdDraft takes one choice per line. The import creates the
 * supplier and any new goods, writes the draft and stores a supplier_goods row for each line,
 * which later imports use to match lines. A refused import is checked by comparing the row counts
 * of the tables it writes before and after.
 */
#include "domain/documents/upd_document.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "fixtures/upd_files.h"

using namespace vildo;

namespace {

using vildo::test::rub;

class UpdImportTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        // The file carries this barcode as a 14-digit GTIN with a leading zero in version 5.03 and
        // as 13 digits otherwise; both forms must match this product.
        milk = repo->saveProduct({.name = QStringLiteral("Молоко 3,2% 930 мл"), .barcode = QStringLiteral("4601234567893"),
                                  .price = rub(99), .cost = rub(60)});
        cheese = repo->saveProduct({.name = QStringLiteral("Сыр Российский"), .unit = QStringLiteral("кг"),
                                    .price = rub(900), .cost = rub(650)});
        // A second product whose name also starts with "Сыр", so the name match has more than one
        // candidate and the test can require that the right cheese comes first.
        repo->saveProduct({.name = QStringLiteral("Сыр плавленый"), .price = rub(80)});
    }

    // Milk by its GTIN, cheese by name only, and goods the shop has never had.
    test_upd::File delivery(const QString& version)
    {
        // Three lines, each meant for a different match: milk through its GTIN, cheese by name
        // only (its line has a supplier code and a unit but no GTIN), and kvass, whose GTIN the
        // shop does not know.
        test_upd::File file;
        file.version = version;
        file.lines = {{.name = QStringLiteral("Молоко 3,2% 930мл Простоквашино"), .quantity = 12,
                       .priceKopecks = 6250, .vatPercent = 10, .code = QStringLiteral("МЛК-930"),
                       .gtin = version == QStringLiteral("5.03") ? QStringLiteral("04601234567893")
                                                                 : QStringLiteral("4601234567893")},
                      {.name = QStringLiteral("Сыр «Российский» весовой"), .quantity = 2.345, .priceKopecks = 60000,
                       .vatPercent = 20, .code = QStringLiteral("СР-01"), .unit = QStringLiteral("кг"),
                       .okei = QStringLiteral("166")},
                      {.name = QStringLiteral("Квас хлебный 1,5 л"), .quantity = 6, .priceKopecks = 8000,
                       .vatPercent = 22, .gtin = QStringLiteral("04600000000017")}};
        return file;
    }

    // The file is written to bytes and parsed back, so every test also runs through the parser.
    UpdDocument read(const test_upd::File& file) { return upd::read(test_upd::bytes(file)); }

    qint64 count(const QString& table)
    {
        // The table name is joined straight into the SQL text; here it is only ever one of the
        // fixed names below.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    // Rows of every table an import writes, to see that a refusal leaves them as they were.
    QList<qint64> written()
    {
        // The counts come in a fixed order, so two snapshots compare as equal lists only if no
        // table changed.
        return {count(QStringLiteral("suppliers")), count(QStringLiteral("products")),
                count(QStringLiteral("documents")), count(QStringLiteral("document_items")),
                count(QStringLiteral("supplier_goods"))};
    }

    void importsADraftReceipt(const QString& version);

    Product milk;
    Product cheese;
};

void UpdImportTest::importsADraftReceipt(const QString& version)
{
    const UpdDocument document = read(delivery(version));
    // The file's supplier is not in the database yet, so the plan names none.
    const UpdImportPlan plan = repo->planUpdImport(document);
    EXPECT_FALSE(plan.supplier);
    ASSERT_EQ(plan.lines.size(), 3);
    EXPECT_EQ(plan.lines[0].kind, UpdMatchKind::barcode);
    EXPECT_EQ(plan.lines[0].product->id(), milk.id());
    EXPECT_EQ(plan.lines[1].kind, UpdMatchKind::byName);
    ASSERT_FALSE(plan.lines[1].candidates.isEmpty());
    EXPECT_EQ(plan.lines[1].candidates.first().id(), cheese.id());
    EXPECT_EQ(plan.lines[2].kind, UpdMatchKind::none);

    // Stock movements are counted before the import to show that a draft leaves stock untouched.
    const qint64 stockBefore = db().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")).toLongLong();
    // One choice per line: milk and cheese are confirmed, and the empty choice for kvass makes the
    // import create a new product.
    const qint64 id = repo->importUpdDraft(document, {{milk.id()}, {cheese.id()}, {}});

    // The supplier comes from the file, with its requisites.
    const auto supplier = repo->documentSupplier(id);
    // The supplier did not exist before the import, so this one was created from the file.
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->name(), QStringLiteral("ООО «Молочный двор»"));
    EXPECT_EQ(supplier->requisites().inn(), QStringLiteral("7705123456"));
    EXPECT_EQ(supplier->requisites().kpp(), QStringLiteral("770501001"));
    EXPECT_FALSE(supplier->requisites().legalAddress().isEmpty());

    const DocumentDraft draft = repo->documentDraft(id);
    EXPECT_EQ(draft.type, DocumentType::receipt);
    EXPECT_EQ(draft.externalNumber, QStringLiteral("УТ-1482"));
    EXPECT_EQ(draft.externalDate, QDate(2026, 12, 14));
    ASSERT_EQ(draft.lines.size(), 3);
    EXPECT_EQ(draft.lines[0].product.id(), milk.id());
    EXPECT_DOUBLE_EQ(draft.lines[0].quantity, 12);
    // The draft cost includes VAT: 62,50 × 1,10 = 68,75. VAT for the line is 6,25 × 12 = 75,00.
    EXPECT_EQ(draft.lines[0].cost, Money::fromMinor(6875)); // 62,50 + 10 %
    EXPECT_EQ(draft.lines[0].vatPercent, std::optional<int>(10));
    EXPECT_EQ(draft.lines[0].vat, Money::fromMinor(7500));
    EXPECT_EQ(draft.lines[1].product.id(), cheese.id());
    EXPECT_DOUBLE_EQ(draft.lines[1].quantity, 2.345);
    // 600,00 per kg plus 20 % VAT gives 720,00.
    EXPECT_EQ(draft.lines[1].cost, Money::fromMinor(72000));
    // The new product takes the line's name, the shop's 13-digit code from the GTIN, its unit and cost.
    const Product kvass = draft.lines[2].product;
    EXPECT_EQ(kvass.name(), QStringLiteral("Квас хлебный 1,5 л"));
    // The leading zero of the 14-digit GTIN is dropped to give the shop's 13-digit barcode.
    EXPECT_EQ(kvass.barcode(), QStringLiteral("4600000000017"));
    // 80,00 plus 22 % VAT gives 97,60.
    EXPECT_EQ(kvass.costMoney(), Money::fromMinor(9760));
    EXPECT_EQ(draft.lines[2].vatPercent, std::optional<int>(22));

    // A draft moves nothing; every line is remembered for the supplier.
    EXPECT_EQ(repo->documentById(id).status(), DocumentStatus::draft);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements")).toLongLong(), stockBefore);
    // One remembered row per line, the newly created kvass included.
    EXPECT_EQ(count(QStringLiteral("supplier_goods")), 3);
}

} // namespace

TEST_F(UpdImportTest, Version503FileBecomesADraftReceipt)
{
    importsADraftReceipt(QStringLiteral("5.03"));
}

TEST_F(UpdImportTest, Version501FileBecomesADraftReceipt)
{
    importsADraftReceipt(QStringLiteral("5.01"));
}

// The second invoice of the same supplier names the cheese otherwise but by the same code: the code finds it,
// and the supplier is the one made by the first import.
TEST_F(UpdImportTest, SecondImportFindsTheSupplierAndHisRememberedCode)
{
    const UpdDocument first = read(delivery(QStringLiteral("5.03")));
    const qint64 firstId = repo->importUpdDraft(first, {{milk.id()}, {cheese.id()}, {}});
    // The id of the supplier the first import created, compared against later.
    const qint64 supplierId = repo->documentSupplier(firstId)->id();

    test_upd::File next = delivery(QStringLiteral("5.03"));
    next.number = QStringLiteral("УТ-1517");
    next.lines[1].name = QStringLiteral("Сыр полутвёрдый 50% (вес)");
    // A line without a code is remembered by its name.
    next.lines[2].gtin.clear();
    // The second file keeps the same supplier details but has a new number, a renamed cheese and a
    // kvass line without a GTIN.
    const UpdDocument second = read(next);
    const UpdImportPlan plan = repo->planUpdImport(second);
    ASSERT_TRUE(plan.supplier);
    // The supplier is found from the file's details, not created again.
    EXPECT_EQ(plan.supplier->id(), supplierId);
    // The number differs from the first file, so no earlier receipt is reported.
    EXPECT_TRUE(plan.earlierReceipt.isEmpty());
    // The new name would not match by name, but the supplier's code СР-01 remembered from the
    // first import finds the cheese.
    EXPECT_EQ(plan.lines[1].kind, UpdMatchKind::supplierCode);
    EXPECT_EQ(plan.lines[1].product->id(), cheese.id());
    EXPECT_EQ(plan.lines[2].kind, UpdMatchKind::supplierCode);
    const qint64 kvassId = repo->documentDraft(firstId).lines[2].product.id();
    EXPECT_EQ(plan.lines[2].product->id(), kvassId);

    const qint64 products = count(QStringLiteral("products"));
    const qint64 secondId =
        repo->importUpdDraft(second, {{milk.id()}, {plan.lines[1].product->id()}, {plan.lines[2].product->id()}});
    EXPECT_EQ(repo->documentSupplier(secondId)->id(), supplierId);
    // Every line resolved to an existing product, so no product and no supplier is added.
    EXPECT_EQ(count(QStringLiteral("products")), products);
    EXPECT_EQ(count(QStringLiteral("suppliers")), 1);

    // The same invoice again is refused before anything is written.
    const auto before = written();
    // The same supplier and number as an already imported document is refused; the message names
    // that document's status.
    EXPECT_EQ(userErrorOf([&] { repo->importUpdDraft(second, {{milk.id()}, {cheese.id()}, {kvassId}}); }),
              QStringLiteral("УПД № УТ-1517 от «ООО «Молочный двор»» уже загружен — документ: черновик"));
    // The plan reports the earlier document's status too, so the clash can be shown before
    // importing.
    EXPECT_EQ(repo->planUpdImport(second).earlierReceipt, QStringLiteral("черновик"));
    EXPECT_EQ(written(), before);

    // A branch of the organisation with its own КПП is another supplier.
    test_upd::File branch = delivery(QStringLiteral("5.03"));
    branch.kpp = QStringLiteral("771801001");
    // Changing only the КПП gives no supplier match, so the match depends on more than the ИНН.
    EXPECT_FALSE(repo->planUpdImport(read(branch)).supplier);
}

TEST_F(UpdImportTest, TwoHundredLinesAtEveryVatRateMakeOneDraft)
{
    const UpdDocument document = read(test_upd::twoHundredLines());
    const UpdImportPlan plan = repo->planUpdImport(document);
    // One default choice per line, the same as the {} given for kvass in the first test.
    QList<UpdLineChoice> choices(plan.lines.size());
    const qint64 id = repo->importUpdDraft(document, choices);
    const DocumentDraft draft = repo->documentDraft(id);
    ASSERT_EQ(draft.lines.size(), 200);
    QSet<int> rates;
    bool withoutVat = false;
    Money vat;
    for (const DocumentLine& line : draft.lines) {
        // A line without a rate has no vatPercent; such lines are counted apart from the rates.
        if (line.vatPercent)
            rates.insert(*line.vatPercent);
        else
            withoutVat = true;
        vat = vat + line.vat;
    }
    EXPECT_EQ(rates, (QSet<int>{22, 20, 10, 7, 5, 0}));
    EXPECT_TRUE(withoutVat);
    // The VAT summed over the lines must equal the total VAT the file states.
    EXPECT_EQ(vat, document.totalVat);
    // The fourth line is a weighed one: fractional quantity, кг unit.
    EXPECT_DOUBLE_EQ(draft.lines[3].quantity, 1.289);
    EXPECT_EQ(draft.lines[3].product.unit(), QStringLiteral("кг"));
    EXPECT_EQ(count(QStringLiteral("supplier_goods")), 200);
}

// Whoever may keep documents but not add suppliers or goods is refused at the first thing he may not create,
// and the supplier, products and memory made before it go with the transaction.
TEST_F(UpdImportTest, RefusedImportWritesNothing)
{
    const UpdDocument document = read(delivery(QStringLiteral("5.03")));
    const qint64 clerk = addEmployee(QStringLiteral("Кладовщик"), QStringLiteral("cashier"),
                                     QStringLiteral("stock_documents,manage_suppliers"));
    // The clerk may keep documents and manage suppliers, but has no right to create goods, so the
    // import fails at the new kvass product.
    actAs(clerk);
    const auto before = written();
    EXPECT_EQ(userErrorOf([&] { repo->importUpdDraft(document, {{milk.id()}, {cheese.id()}, {}}); }),
              test::notPermitted);
    EXPECT_EQ(written(), before);
    // A choice per line is required.
    EXPECT_EQ(userErrorOf([&] { repo->importUpdDraft(document, {{milk.id()}}); }),
              QStringLiteral("Выберите товар для каждой строки УПД"));
    // A choice list shorter than the file's lines is refused before anything is written as well.
    EXPECT_EQ(written(), before);
}
