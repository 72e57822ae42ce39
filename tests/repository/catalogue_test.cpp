/*
 * Tests the product catalogue of the repository, run against the database that
 * `test::RepositoryTest` sets up. The areas covered are search, barcode rules, checks on the
 * product card, opening stock, audit rows and price history, generated codes, archiving, deletion
 * and access rights. Every test starts as the administrator and builds its products through the
 * fixture's helpers. Refused calls are checked to have written nothing by comparing table and
 * audit counts taken before and after.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

#include <QRegularExpression>
#include <QSet>

using namespace vildo;

namespace {

using vildo::test::rub;

// Fixture shared by all catalogue tests: it adds short helpers for saving products and reading
// back names, row counts and the SQL form of the test clock.
class CatalogueTest : public test::RepositoryTest
{
protected:
    // The base `SetUp` runs first so that `repo`, `clock` and `db()` exist before `actAs` is
    // called. Acting as the administrator means rights checks pass unless a test switches to
    // another employee.
    void SetUp() override
    {
        // Must stay first: `actAs` below and every helper rely on what the base fixture creates.
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    // Saves a new product, with no id, that has only a name, an optional barcode and a retail
    // price. The price defaults to `rub(50)`, which the rights test later relies on when it checks
    // that a refused edit left that price in place.
    Product save(const QString& name, const QString& barcode = {}, Money price = rub(50))
    {
        // Returns the product as the repository saved it, so callers get its id and its trimmed
        // barcode.
        return repo->saveProduct({.name = name, .barcode = barcode, .price = price});
    }

    // Keeps the order in which the repository listed the products, so a caller can test sorting by
    // comparing the list as it is.
    QStringList names(const QList<Product>& products)
    {
        QStringList list;
        for (const Product& product : products)
            list << product.name();
        return list;
    }

    // The table name is pasted into the SQL text, so callers pass only fixed table names.
    qint64 count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    // Formats the clock the way the repository stamps rows, so stored timestamps can be compared
    // as text. This only matches when the clock has not moved between the write and the check.
    QString now() const { return Period::formatForSql(clock->now()); }
};

} // namespace

// Search is checked against a table of inputs, each mapped to the names it should list.
TEST_F(CatalogueTest, SearchFoldsCyrillicAndLatinCaseAndSortsByFoldedName)
{
    save(QStringLiteral("Молоко 3,2%"), QStringLiteral("4601"));
    save(QStringLiteral("МОЛОКО топлёное"));
    save(QStringLiteral("банан"));
    save(QStringLiteral("Яблоко"));
    // This product has only a SKU and no barcode, so finding it by "AB-7" shows SKU matching
    // ignores case.
    repo->saveProduct({.name = QStringLiteral("Milk"), .sku = QStringLiteral("ab-7")});
    // The archived milk matches most milk searches but must not appear in them; it shows up only
    // when archived products are asked for, below.
    repo->archiveProduct(save(QStringLiteral("молоко старое")).id());

    const QStringList milk{QStringLiteral("Молоко 3,2%"), QStringLiteral("МОЛОКО топлёное")};
    const struct
    {
        QString search;
        QStringList found;
    } cases[] = {
        {QStringLiteral("молоко"), milk},
        {QStringLiteral("МОЛОКО"), milk},
        {QStringLiteral(" Молоко "), milk},
        {QStringLiteral("ТОПЛЁН"), {QStringLiteral("МОЛОКО топлёное")}},
        {QStringLiteral("MILK"), {QStringLiteral("Milk")}},
        {QStringLiteral("AB-7"), {QStringLiteral("Milk")}},       // the SKU
        {QStringLiteral("460"), {QStringLiteral("Молоко 3,2%")}}, // the barcode
        // Typed characters are taken literally, not as patterns.
        {QStringLiteral("%"), {QStringLiteral("Молоко 3,2%")}},
        {QStringLiteral("_"), {}},
        // A NUL lists nothing rather than everything, and a very long search is no engine error.
        {QChar(0) + QStringLiteral("zz"), {}},
        {QString(100000, u'м'), {}},
        // A search of spaces lists everything; "банан" comes before "Яблоко" once case is folded.
        {QStringLiteral("   "),
         {QStringLiteral("Milk"), QStringLiteral("банан"), QStringLiteral("Молоко 3,2%"),
          QStringLiteral("МОЛОКО топлёное"), QStringLiteral("Яблоко")}},
    };
    // For a non-blank search both lists are sorted, so only the set of names is compared. A blank
    // search keeps the repository's order, which the expected list spells out: "Milk" first, then
    // "банан" before "Яблоко".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        // Listing without the second argument leaves archived products out.
        QStringList found = names(repo->listProducts(c.search));
        // `trimmed()` makes the search of three spaces count as blank here, as it does in the
        // repository.
        if (!c.search.trimmed().isEmpty())
            found.sort(); // order is checked by the listing of everything
        QStringList expected = c.found;
        if (!c.search.trimmed().isEmpty())
            expected.sort();
        EXPECT_EQ(found, expected);
    }
    // With `true` only the archived match comes back, not the active milks as well, so the flag
    // selects archived products alone.
    EXPECT_EQ(names(repo->listProducts(QStringLiteral("Молоко"), true)),
              QStringList{QStringLiteral("молоко старое")});
}

// Barcodes are trimmed, matched exactly, and held by at most one active product.
TEST_F(CatalogueTest, BarcodeIsTrimmedExactAndHeldByOneActiveProduct)
{
    // "  123 " is stored as "123"; lookups at 121 trim their input the same way.
    const Product milk = save(QStringLiteral("Молоко"), QStringLiteral("  123 "));
    EXPECT_EQ(milk.barcode(), QStringLiteral("123"));
    // Empty barcode and SKU are stored as NULL, not as empty texts.
    const Product bread =
        repo->saveProduct({.name = QStringLiteral("Хлеб"), .barcode = QStringLiteral(" "), .sku = QString()});
    // A barcode of one space trims to empty and, like the null SKU, must be stored as NULL. This
    // keeps products without codes out of the unique barcode index.
    EXPECT_TRUE(
        db().scalar(QStringLiteral("SELECT barcode IS NULL AND sku IS NULL FROM products WHERE id = ?"),
                    {bread.id()})
            .toBool());

    // A new product that takes a used barcode is refused with a user message before anything is
    // written.
    EXPECT_EQ(userErrorOf([&] { save(QStringLiteral("Кефир"), QStringLiteral("123")); }),
              QStringLiteral("Такой штрихкод уже используется"));
    EXPECT_EQ(userErrorOf([&] {
                  // Editing a different product to take the barcode is refused the same way.
                  repo->saveProduct(
                      {.id = bread.id(), .name = QStringLiteral("Хлеб"), .barcode = QStringLiteral("123")});
              }),
              QStringLiteral("Такой штрихкод уже используется"));
    // Saving a product with its own barcode is no conflict.
    EXPECT_EQ(
        repo->saveProduct(
                {.id = milk.id(), .name = QStringLiteral("Молоко 1 л"), .barcode = QStringLiteral("123")})
            .name(),
        QStringLiteral("Молоко 1 л"));

    // " 123 " finds the milk after trimming, while "12" at 122 finds nothing: a prefix is not a
    // match.
    EXPECT_EQ(repo->productByBarcode(QStringLiteral(" 123 "))->id(), milk.id());
    EXPECT_FALSE(repo->productByBarcode(QStringLiteral("12")));

    // An archived holder: the unique index of a new database refuses the barcode itself.
    repo->archiveProduct(milk.id());
    // An archived product is no longer found by its barcode.
    EXPECT_FALSE(repo->productByBarcode(QStringLiteral("123")));
    const qint64 products = count(QStringLiteral("products"));
    // Unlike the active case, this refusal comes from the database as `db::SqliteError`, not as a
    // user message. The count at 129 shows the failed insert left no row.
    EXPECT_THROW(save(QStringLiteral("Кефир"), QStringLiteral("123")), db::SqliteError);
    EXPECT_EQ(count(QStringLiteral("products")), products);
}

// With the unique index gone, the repository's own checks must stop a restore from creating a
// second active holder of a barcode.
TEST_F(CatalogueTest, RestoringNeverMakesTwoActiveProductsWithOneBarcode)
{
    // A database whose old data shared barcodes has no unique index; the repository alone keeps them apart.
    db().execute(QStringLiteral("DROP INDEX idx_products_barcode_unique"));
    const Product old = save(QStringLiteral("Сок старый"), QStringLiteral("777"));
    repo->archiveProduct(old.id());
    const Product current = save(QStringLiteral("Сок"), QStringLiteral("777"));
    EXPECT_EQ(repo->productsByBarcode(QStringLiteral("777")).size(), 2);
    // `productsByBarcode` lists the active holder before archived ones.
    EXPECT_EQ(repo->productsByBarcode(QStringLiteral("777")).first().id(), current.id()); // active first

    // The restore is refused, the old product stays archived (144) and no `product.restored` row
    // is written (145).
    EXPECT_EQ(userErrorOf([&] { repo->restoreProduct(old.id()); }),
              QStringLiteral("Такой штрихкод уже используется"));
    EXPECT_TRUE(repo->productsByBarcode(QStringLiteral("777")).last().archived());
    EXPECT_EQ(auditCount(QStringLiteral("product.restored")), 0);

    // Once the current holder is archived, the same restore goes through and writes exactly one
    // audit row.
    repo->archiveProduct(current.id());
    repo->restoreProduct(old.id());
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("777"))->id(), old.id());
    EXPECT_EQ(auditCount(QStringLiteral("product.restored")), 1);
}

// Each case breaks one rule and sometimes also a later one, which pins the order of checks. A
// blank name with a negative price expects the name message. A minimum above retail together with
// min stock 10 over max 5 expects the price message. A negative max stock expects the sign
// message, not the range one.
TEST_F(CatalogueTest, CardChecksComeInOrderAndWriteNothing)
{
    const struct
    {
        const char* what;
        ProductFields fields;
        QString message;
    } cases[] = {
        {"blank name",
         {.name = QStringLiteral("  "), .price = -rub(1)},
         QStringLiteral("Введите название товара")},
        {"negative price",
         {.name = QStringLiteral("А"), .price = -rub(1)},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative cost",
         {.name = QStringLiteral("А"), .cost = -Money::fromMinor(1)},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative wholesale",
         {.name = QStringLiteral("А"), .wholesalePrice = -rub(1)},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative minimum price",
         {.name = QStringLiteral("А"), .minPrice = -rub(1)},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative opening stock",
         {.name = QStringLiteral("А"), .stock = -1},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative minimum stock",
         {.name = QStringLiteral("А"), .minStock = -0.5},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"negative maximum stock",
         {.name = QStringLiteral("А"), .minStock = 5, .maxStock = -1},
         QStringLiteral("Цена и количество не могут быть отрицательными")},
        {"minimum above retail",
         {.name = QStringLiteral("А"), .price = rub(40), .minPrice = rub(50), .minStock = 10, .maxStock = 5},
         QStringLiteral("Минимальная цена не может быть выше розничной")},
        {"minimum stock above maximum",
         {.name = QStringLiteral("А"), .minStock = 10, .maxStock = 5},
         QStringLiteral("Максимальный остаток не может быть меньше минимального")},
        {"editing a product that is gone",
         {.id = 999, .name = QStringLiteral("А")},
         QStringLiteral("Товар не найден")},
        {"minimum price zero is no limit", {.name = QStringLiteral("Б"), .price = rub(40)}, QString()},
        {"maximum stock zero is no maximum", {.name = QStringLiteral("В"), .minStock = 10}, QString()},
        {"minimum equal to retail",
         {.name = QStringLiteral("Г"), .price = rub(50), .minPrice = rub(50)},
         QString()},
    };
    // The last three cases are valid, so their expected message is empty and they do add products.
    // Only refused cases are checked for leaving counts alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 products = count(QStringLiteral("products"));
        const int audits = auditCount();
        // `userErrorOf` returns the user message the call raised, compared against the case's
        // expected text.
        EXPECT_EQ(userErrorOf([&] { repo->saveProduct(c.fields); }), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("products")), products);
            EXPECT_EQ(auditCount(), audits);
        }
    }
}

// An opening stock of 5 at cost 100,00 must give exactly one incoming movement and one batch.
TEST_F(CatalogueTest, OpeningStockMakesOneBatchAndOneMovement)
{
    const Product product =
        repo->saveProduct({.name = QStringLiteral("Сахар"), .price = rub(120), .cost = rub(100), .stock = 5});
    EXPECT_EQ(product.stock(), 5.0);

    const auto movements =
        db().select(QStringLiteral("SELECT * FROM stock_movements WHERE product_id = ?"), {product.id()});
    ASSERT_EQ(movements.size(), 1);
    const QVariantMap& movement = movements.first();
    EXPECT_EQ(movement.value(QStringLiteral("type")), QVariant(QStringLiteral("in")));
    EXPECT_EQ(movement.value(QStringLiteral("qty")).toDouble(), 5.0);
    EXPECT_EQ(movement.value(QStringLiteral("reason")), QVariant(QStringLiteral("Начальный остаток")));
    // `ref_type` is an empty text, not NULL, while `ref_id` is NULL (226).
    EXPECT_EQ(movement.value(QStringLiteral("ref_type")), QVariant(QStringLiteral("")));
    EXPECT_TRUE(movement.value(QStringLiteral("ref_id")).isNull());
    EXPECT_EQ(movement.value(QStringLiteral("product_name")), QVariant(QStringLiteral("Сахар")));
    EXPECT_EQ(movement.value(QStringLiteral("warehouse_id")).toLongLong(), repo->currentWarehouseId());
    // The clock has not moved since the save, so `now()` equals the stamp.
    EXPECT_EQ(movement.value(QStringLiteral("created_at")), QVariant(now()));

    const QList<Batch> batches = repo->batchesOf(product.id());
    ASSERT_EQ(batches.size(), 1);
    // The batch keeps all 5 units, the 100,00 cost and the reason text as its number. The average
    // cost is 100,00, stored as 10000 minor units (237).
    EXPECT_EQ(batches[0].quantityLeft, 5.0);
    EXPECT_EQ(batches[0].costMoney, rub(100));
    EXPECT_EQ(batches[0].batchNumber, QStringLiteral("Начальный остаток"));
    EXPECT_EQ(repo->averageCost(product.id()), rub(100));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT avg_cost_minor FROM products WHERE id = ?"), {product.id()})
                  .toLongLong(),
              10000);

    // Without an opening quantity neither is written; an edit never touches the stock.
    const Product empty = repo->saveProduct({.name = QStringLiteral("Соль"), .cost = rub(10)});
    // Passing `.stock = 8` on an edit writes nothing, so the counts stay at the sugar's single
    // movement and batch, and salt still lists 0.
    repo->saveProduct({.id = empty.id(), .name = QStringLiteral("Соль"), .cost = rub(10), .stock = 8});
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 1);
    EXPECT_EQ(count(QStringLiteral("stock_batches")), 1);
    EXPECT_EQ(repo->listProducts(QStringLiteral("Соль")).first().stock(), 0.0);
}

// Shows which edits write which audit rows and price history rows.
TEST_F(CatalogueTest, PriceAndPurchasePriceChangesWriteAuditRowsAndHistory)
{
    const Product product =
        repo->saveProduct({.name = QStringLiteral("Чай"), .price = rub(90), .cost = rub(60)});
    // The creation row's new value is the name and the formatted retail price, joined by ", ".
    EXPECT_EQ(auditEntries(AuditAction::productCreated).first().newValue,
              QStringLiteral("Чай, ") + rub(90).toString());

    // Only a field that no audit row covers: nothing written, no price row.
    clock->advanceSeconds(60);
    // Only the manufacturer changes; the minute advanced at 257 shows `updated_at` was restamped
    // even though no audit row was added (263).
    repo->saveProduct({.id = product.id(),
                       .name = QStringLiteral("Чай"),
                       .price = rub(90),
                       .cost = rub(60),
                       .manufacturer = QStringLiteral("Фабрика")});
    EXPECT_EQ(auditCount(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT updated_at FROM products WHERE id = ?"), {product.id()}),
              QVariant(now()));

    // Changing name, price and cost in one save writes three rows, read back at 270.
    repo->saveProduct(
        {.id = product.id(), .name = QStringLiteral("Чай чёрный"), .price = rub(95), .cost = rub(65)});
    QStringList actions;
    // `auditEntries` lists newest first, as the delete test confirms, so `prepend` turns the
    // actions into oldest-first. Login rows are skipped.
    for (const AuditEntry& entry : auditEntries()) {
        if (entry.action != AuditAction::login)
            actions.prepend(entry.action);
    }
    // One save writes price, then cost, then the card change, in that order.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("product.created"), QStringLiteral("product.price"),
                                    QStringLiteral("product.cost"), QStringLiteral("product.changed")}));
    const AuditEntry price = auditEntries(AuditAction::productPrice).first();
    EXPECT_EQ(price.oldValue, rub(90).toString());
    EXPECT_EQ(price.newValue, rub(95).toString());
    // The price row's reason carries the product's new name.
    EXPECT_EQ(price.reason, QStringLiteral("Чай чёрный"));
    EXPECT_EQ(price.entityId, product.id());
    const AuditEntry cost = auditEntries(AuditAction::productCost).first();
    EXPECT_EQ(cost.oldValue, rub(60).toString());
    EXPECT_EQ(cost.newValue, rub(65).toString());
    const AuditEntry changed = auditEntries(AuditAction::productChanged).first();
    EXPECT_EQ(changed.oldValue, QStringLiteral("Чай"));
    EXPECT_EQ(changed.newValue, QStringLiteral("Чай чёрный"));

    // The history: the first price, then the new one, each stamped with the clock.
    const auto history = db().select(
        QStringLiteral("SELECT * FROM product_prices WHERE product_id = ? ORDER BY id"), {product.id()});
    ASSERT_EQ(history.size(), 2);
    // 90,00 and 95,00 are stored as 9000 and 9500 minor units.
    EXPECT_EQ(history[0].value(QStringLiteral("price_minor")).toLongLong(), 9000);
    EXPECT_EQ(history[1].value(QStringLiteral("price_minor")).toLongLong(), 9500);
    EXPECT_EQ(history[1].value(QStringLiteral("kind")), QVariant(QStringLiteral("retail")));
    EXPECT_EQ(history[1].value(QStringLiteral("reason")),
              QVariant(QStringLiteral("Цена при создании товара")));
    // Both stamps equal `now()`, which after the 60-second advance is the time of the edit.
    EXPECT_EQ(history[1].value(QStringLiteral("starts_at")), QVariant(now()));
    EXPECT_EQ(history[1].value(QStringLiteral("applied_at")), QVariant(now()));

    // A changed minimum stock alone is a change of the card.
    repo->saveProduct({.id = product.id(),
                       .name = QStringLiteral("Чай чёрный"),
                       .price = rub(95),
                       .cost = rub(65),
                       .minStock = 3});
    // A change to minimum stock alone writes a second `product.changed` row.
    EXPECT_EQ(auditCount(QStringLiteral("product.changed")), 2);
}

// A generated code is free, including among archived products, and generating one writes nothing.
TEST_F(CatalogueTest, GeneratedCodeIsFreeAndWritesNothing)
{
    const QString first = repo->generateUniqueProductCode();
    // The code is "2" followed by twelve digits: 13 digits in all.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2\\d{12}$")).match(first).hasMatch())
        << first.toStdString();
    EXPECT_EQ(count(QStringLiteral("products")), 0);
    EXPECT_EQ(auditCount(), 0);

    // The same instant again: archived holders count too, so another code is found.
    repo->archiveProduct(save(QStringLiteral("Весовой товар"), first).id());
    const QString second = repo->generateUniqueProductCode();
    EXPECT_NE(second, first);
    save(QStringLiteral("Ещё один"), second);
    // A third code differs from both codes already saved.
    EXPECT_FALSE(QSet<QString>({first, second}).contains(repo->generateUniqueProductCode()));
}

TEST_F(CatalogueTest, ArchiveHidesTheProductAndKeepsItsStock)
{
    const Product product =
        repo->saveProduct({.name = QStringLiteral("Мука"), .barcode = QStringLiteral("55"), .stock = 3});
    repo->archiveProduct(product.id());
    // Archived products drop out of the default listing and out of barcode lookup (331), but keep
    // their stock of 3.
    EXPECT_TRUE(repo->listProducts().isEmpty());
    EXPECT_FALSE(repo->productByBarcode(QStringLiteral("55")));
    EXPECT_EQ(repo->listProducts({}, true).first().stock(), 3.0);
    // The archive row's old value is the name, and the restore row's new value is the name too
    // (338).
    EXPECT_EQ(auditEntries(AuditAction::productArchived).first().oldValue,
              QStringLiteral("Мука"));

    repo->restoreProduct(product.id());
    EXPECT_EQ(names(repo->listProducts()), QStringList{QStringLiteral("Мука")});
    EXPECT_EQ(auditEntries(AuditAction::productRestored).first().newValue,
              QStringLiteral("Мука"));

    // A product that does not exist: no error, the name is empty.
    repo->archiveProduct(999);
    const AuditEntry missing = auditEntries(AuditAction::productArchived).first();
    EXPECT_EQ(missing.entityId, 999);
    EXPECT_EQ(missing.oldValue, QString());
}

// Deleting a product unlinks it from sales, documents and stock records, which keep its name.
TEST_F(CatalogueTest, DeleteKeepsNamesAndPricesInTheHistory)
{
    const Product product =
        repo->saveProduct({.name = QStringLiteral("Сыр"), .price = rub(300), .cost = rub(200), .stock = 4});
    // The receipt adds a second batch and movement, so the product ends with two of each, as the
    // loop at 376 expects.
    const qint64 documentId = repo->createDocument({{.product = product, .quantity = 2, .cost = rub(210)}},
                                                   {}, std::nullopt, std::nullopt, DocumentType::receipt);
    // The sale row is written directly; `lastInsertId()` at 358 is read while the arguments are
    // built, before the insert of the line runs, so it is the sale's id.
    db().run(QStringLiteral("INSERT INTO sales (total_minor) VALUES (30000)"));
    db().run(
        QStringLiteral(
            "INSERT INTO sale_items (sale_id, product_id, name, price_minor, qty) VALUES (?, ?, ?, ?, 1)"),
        {db().lastInsertId(), product.id(), QStringLiteral("Сыр"), 30000});
    // Usage counts one document and one sale before the delete.
    EXPECT_EQ(repo->productUsage(product.id()), (ProductUsage{.documents = 1, .sales = 1}));
    // A batch written before batches kept names.
    db().run(QStringLiteral("UPDATE stock_batches SET product_name = '' WHERE product_id = ?"),
             {product.id()});

    // The unknown id 999 raises nothing and gets its own audit row (392).
    repo->deleteProducts({product.id(), 999});

    // Delete removes the product row itself.
    EXPECT_EQ(count(QStringLiteral("products")), 0);
    const QVariantMap saleLine = db().select(QStringLiteral("SELECT * FROM sale_items")).first();
    // The sale line keeps its name and price after delete while `product_id` becomes NULL.
    EXPECT_TRUE(saleLine.value(QStringLiteral("product_id")).isNull());
    EXPECT_EQ(saleLine.value(QStringLiteral("name")), QVariant(QStringLiteral("Сыр")));
    EXPECT_EQ(saleLine.value(QStringLiteral("price_minor")).toLongLong(), 30000);
    const QList<DocumentItem> items = repo->documentItems(documentId);
    // The document line loses its product id but keeps name, unit and cost.
    EXPECT_FALSE(items.first().productId);
    EXPECT_EQ(items.first().name, QStringLiteral("Сыр"));
    EXPECT_EQ(items.first().unit, QStringLiteral("шт"));
    EXPECT_EQ(items.first().costMoney, rub(210));
    // The batches whose names were blanked at 361 now carry "Сыр" again, so delete fills names in
    // before unlinking.
    for (const QString& table : {QStringLiteral("stock_movements"), QStringLiteral("stock_batches")}) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                              QStringLiteral(" WHERE product_id IS NULL AND product_name = 'Сыр'"))
                      .toInt(),
                  2);
    }
    // No consumption row still points at a product.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM stock_batch_consumption WHERE product_id IS NOT NULL"))
                  .toInt(),
              0);
    // The product's price history is removed with it.
    EXPECT_EQ(count(QStringLiteral("product_prices")), 0);

    const QList<AuditEntry> deleted = auditEntries(AuditAction::productDeleted);
    // Newest first: `[1]` is the cheese deleted first, `[0]` is id 999.
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted[1].oldValue, QStringLiteral("Сыр"));
    EXPECT_EQ(deleted[0].entityId, 999);
    EXPECT_EQ(deleted[0].oldValue, QString());
}

// Every product change needs the `edit_products` right; reading does not.
TEST_F(CatalogueTest, ProductChangesNeedTheRightAndWriteNothingWithout)
{
    const Product product = save(QStringLiteral("Масло"), QStringLiteral("42"));
    // This cashier holds other rights but not `edit_products`.
    const qint64 cashier = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,stock_documents"));
    actAs(cashier);
    const int audits = auditCount();
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");

    // Create, edit, archive, restore and delete are each refused with the same message.
    EXPECT_EQ(userErrorOf([&] { repo->saveProduct({.name = QStringLiteral("Новый")}); }), refused);
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveProduct({.id = product.id(), .name = QStringLiteral("Масло"), .price = rub(1)});
              }),
              refused);
    EXPECT_EQ(userErrorOf([&] { repo->archiveProduct(product.id()); }), refused);
    EXPECT_EQ(userErrorOf([&] { repo->restoreProduct(product.id()); }), refused);
    EXPECT_EQ(userErrorOf([&] { repo->deleteProducts({product.id()}); }), refused);

    // No audit rows were added and the product is unchanged, still at the `rub(50)` default from
    // `save`.
    EXPECT_EQ(auditCount(), audits);
    EXPECT_EQ(names(repo->listProducts()), QStringList{QStringLiteral("Масло")});
    EXPECT_EQ(repo->listProducts().first().priceMoney(), rub(50));
    // Reading needs no right.
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("42"))->id(), product.id());

    // Another cashier whose only right is `edit_products` may edit the price.
    actAs(addEmployee(QStringLiteral("Пётр"), QStringLiteral("cashier"), QStringLiteral("edit_products")));
    EXPECT_EQ(repo->saveProduct({.id = product.id(), .name = QStringLiteral("Масло"), .price = rub(60)})
                  .priceMoney(),
              rub(60));
}
