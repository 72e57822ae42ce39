/*
 * Tests stock documents created and posted in one step. It checks, type by type, what posting does
 * to product stock, remaining batch quantities, journal movements, numbering, supplier due dates
 * and audit entries. Fixture helpers create products with opening stock and create documents
 * through the repository. Other helpers read movements, batches and row counts straight from
 * SQLite, so every effect is checked where it is stored. Refused documents are shown to roll back
 * every table and the audit log without consuming a number. The number counter is checked per
 * prefix and local year, including its width past six digits.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

class DocumentsTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Administrator rights are needed to create, post and cancel; the last test switches to a
        // cashier to show what happens without them.
        actAs(administratorId);
    }

    // Opening stock at the purchase price, so the product starts with one batch.
    Product product(const QString& name, double stock = 10, Money cost = rub(30), Money price = rub(50))
    {
        return repo->saveProduct({.name = name, .price = price, .cost = cost, .stock = stock});
    }

    // Wraps the repository overload that takes the type last. Supplier and target warehouse
    // default to none. Documents created this way come back already posted.
    qint64 create(DocumentType type, const QList<DocumentLine>& lines, const QString& note = {},
                  std::optional<qint64> supplier = std::nullopt, std::optional<qint64> target = std::nullopt)
    {
        return repo->createDocument(lines, note, supplier, target, type);
    }

    // Rereads the product by a name search, taking the first match, to see stock and cost as
    // stored after posting.
    Product reread(const Product& product) { return repo->listProducts(product.name()).first(); }

    double batchesLeft(qint64 productId)
    {
        // COALESCE turns "no batches" into 0 instead of a null that would convert unclearly.
        return db()
            .scalar(
                QStringLiteral("SELECT COALESCE(SUM(qty_left), 0) FROM stock_batches WHERE product_id = ?"),
                {productId})
            .toDouble();
    }

    QList<QVariantMap> movementsOf(qint64 documentId)
    {
        // Only movements referencing this document, in insertion order, so a transfer's out leg
        // precedes its in leg.
        return db().select(
            QStringLiteral("SELECT * FROM stock_movements WHERE ref_type = 'document' AND ref_id = ? "
                           "ORDER BY id"),
            {documentId});
    }

    qint64 count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    qint64 addSupplier(const QString& name, int paymentDays)
    {
        db().run(QStringLiteral("INSERT INTO suppliers (name, payment_days) VALUES (?, ?)"),
                 {name, paymentDays});
        return db().lastInsertId();
    }
};

} // namespace

TEST_F(DocumentsTest, EachTypeMovesStockBatchesAndTheJournalByItsRule)
{
    // Every case starts with stock 10 at cost 30 and price 50. A receipt of 4 at 40 ends at 14 and
    // totals 160. Returns and write-offs are valued at cost, e.g. 2 × 30 = 60. Internal use,
    // surplus, counts and orders are valued at 50 retail. A count of 7 therefore totals 350 and
    // journals 7 − 10 = −3.
    const struct
    {
        DocumentType type;
        double quantity;
        Money cost;
        QString note;
        // stockAfter and batchesAfter agree in every case, since posting keeps batch remainders in
        // step with stock.
        double stockAfter;
        double batchesAfter;
        QString movement; // empty: no movement
        double movementQuantity;
        // The movement reason is the type's label, except that a write-off's note replaces it.
        QString reason;
        Money total;
    } cases[] = {
        {DocumentType::receipt, 4, rub(40), QStringLiteral("накладная 5"), 14, 14, QStringLiteral("in"), 4,
         QStringLiteral("Поступление"), rub(160)},
        {DocumentType::supplierReturn,
         3,
         rub(30),
         {},
         7,
         7,
         QStringLiteral("out"),
         -3,
         QStringLiteral("Возврат поставщику"),
         rub(90)},
        // A write-off is valued at the purchase price, whatever cost was typed.
        {DocumentType::writeoff,
         2,
         rub(99),
         {},
         8,
         8,
         QStringLiteral("out"),
         -2,
         QStringLiteral("Списание"),
         rub(60)},
        {DocumentType::writeoff,
         2,
         {},
         QStringLiteral("Бой"),
         8,
         8,
         QStringLiteral("out"),
         -2,
         QStringLiteral("Бой"),
         rub(60)},
        {DocumentType::internalUse,
         1,
         {},
         {},
         9,
         9,
         QStringLiteral("out"),
         -1,
         QStringLiteral("Внутреннее потребление"),
         rub(50)},
        {DocumentType::surplus,
         2,
         {},
         {},
         12,
         12,
         QStringLiteral("in"),
         2,
         QStringLiteral("Оприходование излишков"),
         rub(100)},
        // A count's reason is never the note.
        {DocumentType::inventory,
         7,
         {},
         QStringLiteral("пересчёт"),
         7,
         7,
         QStringLiteral("adjust"),
         -3,
         QStringLiteral("Инвентаризация"),
         rub(350)},
        {DocumentType::inventory,
         12.5,
         {},
         {},
         12.5,
         12.5,
         QStringLiteral("adjust"),
         2.5,
         QStringLiteral("Инвентаризация"),
         rub(625)},
        {DocumentType::inventory, 10, {}, {}, 10, 10, {}, 0, {}, rub(500)},
        {DocumentType::inventory,
         0,
         {},
         {},
         0,
         0,
         QStringLiteral("adjust"),
         -10,
         QStringLiteral("Инвентаризация"),
         Money()},
        // An order is valued at retail prices and moves nothing.
        {DocumentType::order, 5, rub(30), {}, 10, 10, {}, 0, {}, rub(250)},
    };
    // n gives each case a product name of its own.
    int n = 0;
    for (const auto& c : cases) {
        // The trace names the type code and quantity, so a failure shows which case it came from.
        SCOPED_TRACE(documentTypeCode(c.type).toStdString() + " " + std::to_string(c.quantity));
        const Product goods = product(QStringLiteral("Товар %1").arg(++n));
        const qint64 id =
            create(c.type, {{.product = goods, .quantity = c.quantity, .cost = c.cost}}, c.note);

        const StockDocument document = repo->documentById(id);
        EXPECT_EQ(document.status(), DocumentStatus::posted);
        EXPECT_EQ(document.type(), documentTypeCode(c.type));
        EXPECT_EQ(document.totalMoney(), c.total);
        EXPECT_EQ(reread(goods).stock(), c.stockAfter);
        EXPECT_DOUBLE_EQ(batchesLeft(goods.id()), c.batchesAfter);

        const auto movements = movementsOf(id);
        // An empty movement code means no movement at all, as for an order or a count that matches
        // the books.
        ASSERT_EQ(movements.size(), c.movement.isEmpty() ? 0 : 1);
        if (!c.movement.isEmpty()) {
            const QVariantMap& movement = movements.first();
            EXPECT_EQ(movement.value(QStringLiteral("type")).toString(), c.movement);
            EXPECT_EQ(movement.value(QStringLiteral("qty")).toDouble(), c.movementQuantity);
            EXPECT_EQ(movement.value(QStringLiteral("reason")).toString(), c.reason);
            // Each single-warehouse movement is booked to the current warehouse.
            EXPECT_EQ(movement.value(QStringLiteral("warehouse_id")).toLongLong(),
                      repo->currentWarehouseId());
            EXPECT_EQ(movement.value(QStringLiteral("created_at")).toString(),
                      Period::formatForSql(clock->now()));
        }
    }
}

TEST_F(DocumentsTest, ReceiptExampleWithSupplierDueDateAndPurchasePrices)
{
    // Stock 0 means the receipt brings the only stock, so its purchase prices become the products'
    // costs.
    const Product milk = product(QStringLiteral("Молоко"), 0);
    const Product bread = product(QStringLiteral("Хлеб"), 0);
    const qint64 supplier = addSupplier(QStringLiteral("Молзавод"), 14);
    // 10 × 50 + 5 × 20 = 600. The note's surrounding spaces are trimmed when it is stored.
    const qint64 id = create(DocumentType::receipt,
                             {{.product = milk, .quantity = 10, .cost = rub(50)},
                              {.product = bread, .quantity = 5, .cost = rub(20)}},
                             QStringLiteral("  по счёту 7  "), supplier);

    const StockDocument document = repo->documentById(id);
    EXPECT_EQ(document.totalMoney(), rub(600));
    EXPECT_EQ(document.number(), QStringLiteral("ПН-2024-000001"));
    EXPECT_EQ(document.note(), QStringLiteral("по счёту 7"));
    EXPECT_EQ(document.supplierName(), QStringLiteral("Молзавод"));
    EXPECT_EQ(reread(milk).stock(), 10.0);
    EXPECT_EQ(reread(bread).stock(), 5.0);
    EXPECT_EQ(reread(milk).costMoney(), rub(50));
    EXPECT_EQ(reread(bread).costMoney(), rub(20));
    EXPECT_EQ(movementsOf(id).size(), 2);

    const QVariantMap row = db().select(QStringLiteral("SELECT * FROM documents WHERE id = ?"), {id}).first();
    const QString now = Period::formatForSql(clock->now());
    // With no supplier date, the due date is the creation time plus the supplier's 14 days.
    EXPECT_EQ(row.value(QStringLiteral("due_date")).toString(),
              Period::formatForSql(clock->now().addDays(14)));
    EXPECT_EQ(row.value(QStringLiteral("created_at")).toString(), now);
    // Creation, document date and posting all carry the same clock value when a document is
    // created in one step.
    EXPECT_EQ(row.value(QStringLiteral("document_date")).toString(), now);
    EXPECT_EQ(row.value(QStringLiteral("posted_at")).toString(), now);
    EXPECT_EQ(row.value(QStringLiteral("author_id")).toLongLong(), administratorId);
    EXPECT_EQ(row.value(QStringLiteral("warehouse_id")).toLongLong(), repo->currentWarehouseId());
    // Each of the two lines gets its own batch, tied to the document and the supplier.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM stock_batches WHERE document_id = ? AND supplier_id = ?"),
                          {id, supplier})
                  .toInt(),
              2);

    const AuditEntry created = auditEntries(AuditAction::documentCreated).first();
    // The audit text joins the number, the total and the line count, while the note becomes the
    // reason.
    EXPECT_EQ(created.newValue,
              QStringLiteral("ПН-2024-000001 на ") + rub(600).toString() + QStringLiteral(", 2 поз."));
    EXPECT_EQ(created.reason, QStringLiteral("по счёту 7"));
    EXPECT_EQ(auditEntries(AuditAction::documentPosted).first().newValue, rub(600).toString());

    // A supplier return or a receipt without a supplier has no due date.
    const qint64 back = create(DocumentType::supplierReturn,
                               {{.product = milk, .quantity = 1, .cost = rub(50)}}, {}, supplier);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT due_date FROM documents WHERE id = ?"), {back}).isNull());
}

TEST_F(DocumentsTest, NumbersCountPerPrefixAndYear)
{
    const Product goods = product(QStringLiteral("Соль"), 100);
    // Each call posts a one-unit line at cost 1 and returns its number; 100 in stock covers all
    // eight documents.
    const auto numberOf = [&](DocumentType type) {
        return repo->documentById(create(type, {{.product = goods, .quantity = 1, .cost = rub(1)}})).number();
    };
    EXPECT_EQ(numberOf(DocumentType::receipt), QStringLiteral("ПН-2024-000001"));
    EXPECT_EQ(numberOf(DocumentType::receipt), QStringLiteral("ПН-2024-000002"));
    // A different prefix starts its own counter at 1.
    EXPECT_EQ(numberOf(DocumentType::writeoff), QStringLiteral("СП-2024-000001"));
    EXPECT_EQ(numberOf(DocumentType::internalUse), QStringLiteral("ВП-Х-2024-000001"));
    EXPECT_EQ(numberOf(DocumentType::order), QStringLiteral("ЗАК-2024-000001"));

    // The local year: 00:30 on 1 January is already the new year although UTC is still in the old one.
    clock->set(QDateTime(QDate(2025, 1, 1), QTime(0, 30)));
    // A new year starts every prefix's counter again at 1.
    EXPECT_EQ(numberOf(DocumentType::receipt), QStringLiteral("ПН-2025-000001"));
    EXPECT_EQ(numberOf(DocumentType::receipt), QStringLiteral("ПН-2025-000002"));

    // A counter past six digits just grows wider.
    db().run(QStringLiteral(
        "UPDATE document_numbers SET last_number = 999999 WHERE prefix = 'ПН' AND year = 2025"));
    // The next value, 1000000, is printed in full with seven digits.
    EXPECT_EQ(numberOf(DocumentType::receipt), QStringLiteral("ПН-2025-1000000"));
}

TEST_F(DocumentsTest, RefusedCreationLeavesNoDocumentAndUsesNoNumber)
{
    const Product milk = product(QStringLiteral("Молоко"), 2);
    // Archived after creation, so a line naming it is refused as not found.
    Product archived = product(QStringLiteral("Старое"), 1);
    repo->archiveProduct(archived.id());
    const auto line = [](const Product& p, double quantity, Money cost = {}) {
        return DocumentLine{.product = p, .quantity = quantity, .cost = cost};
    };
    const struct
    {
        const char* what;
        DocumentType type;
        QList<DocumentLine> lines;
        QString message;
    } cases[] = {
        {"no lines", DocumentType::receipt, {}, QStringLiteral("Добавьте хотя бы один товар")},
        {"archived product",
         DocumentType::writeoff,
         {line(milk, 1), line(archived, 1)},
         QStringLiteral("Товар «Старое» не найден")},
        {"zero outside a count",
         DocumentType::receipt,
         {line(milk, 0)},
         QStringLiteral("Укажите корректное количество")},
        {"negative",
         DocumentType::inventory,
         {line(milk, -1)},
         QStringLiteral("Укажите корректное количество")},
        {"not a number",
         DocumentType::receipt,
         {line(milk, std::nan(""))},
         QStringLiteral("Укажите корректное количество")},
        {"negative cost",
         DocumentType::receipt,
         {line(milk, 1, -Money::fromMinor(1))},
         QStringLiteral("Закупка не может быть отрицательной")},
        // Posting refuses after the draft, its number and the first line were written: all of it goes. Each
        // line sees the stock the lines before it left.
        {"write-off beyond stock",
         DocumentType::writeoff,
         {line(milk, 1), line(milk, 3)},
         QStringLiteral("Нельзя списать 3.0 шт «Молоко»: в наличии 1.0")},
        {"return beyond stock",
         DocumentType::supplierReturn,
         {line(milk, 2.5)},
         QStringLiteral("Нельзя вернуть 2.5 шт «Молоко»: в наличии 2.0")},
        {"transfer without target",
         DocumentType::transfer,
         {line(milk, 1)},
         QStringLiteral("Выберите склад, на который перемещается товар")},
    };
    // The baselines are taken after the products exist, so their opening stock rows are not
    // mistaken for leftovers of a refused document.
    const qint64 movements = count(QStringLiteral("stock_movements"));
    const qint64 batches = count(QStringLiteral("stock_batches"));
    const int audits = auditCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(userErrorOf([&] { create(c.type, c.lines); }), c.message);
        EXPECT_EQ(count(QStringLiteral("documents")), 0);
        EXPECT_EQ(count(QStringLiteral("document_items")), 0);
        // document_numbers stays empty, so even a document refused at posting leaves no counter
        // behind.
        EXPECT_EQ(count(QStringLiteral("document_numbers")), 0);
        EXPECT_EQ(count(QStringLiteral("stock_movements")), movements);
        EXPECT_EQ(count(QStringLiteral("stock_batches")), batches);
        EXPECT_EQ(auditCount(), audits);
        // Milk's 2 remain after every case, including the one where a first line had already been
        // applied.
        EXPECT_EQ(reread(milk).stock(), 2.0);
    }
    // The type-code parser refuses a code that names no type, with its own message.
    EXPECT_EQ(userErrorOf([] { requireDocumentType(QStringLiteral("return")); }),
              QStringLiteral("Неверный тип документа"));

    // The first document that goes through gets the first number.
    create(DocumentType::writeoff, {line(milk, 2)});
    EXPECT_EQ(repo->listDocuments().first().number(), QStringLiteral("СП-2024-000001"));
    EXPECT_EQ(reread(milk).stock(), 0.0);
}

TEST_F(DocumentsTest, TransferMovesBetweenWarehousesAndChecksTheSource)
{
    const Product goods = product(QStringLiteral("Крупа"), 10, rub(30));
    const qint64 source = repo->currentWarehouseId();
    const qint64 back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId()).id();

    // A target equal to the source counts as no target.
    EXPECT_EQ(userErrorOf([&] {
                  create(DocumentType::transfer, {{.product = goods, .quantity = 1}}, {}, std::nullopt,
                         source);
              }),
              QStringLiteral("Выберите склад, на который перемещается товар"));

    // 5.5 leave the current warehouse and enter the back room as a pair of movements.
    const qint64 id =
        create(DocumentType::transfer, {{.product = goods, .quantity = 5.5}}, {}, std::nullopt, back);
    const auto movements = movementsOf(id);
    ASSERT_EQ(movements.size(), 2);
    EXPECT_EQ(movements[0].value(QStringLiteral("type")).toString(), QStringLiteral("transfer_out"));
    EXPECT_EQ(movements[0].value(QStringLiteral("qty")).toDouble(), -5.5);
    EXPECT_EQ(movements[0].value(QStringLiteral("warehouse_id")).toLongLong(), source);
    EXPECT_EQ(movements[1].value(QStringLiteral("type")).toString(), QStringLiteral("transfer_in"));
    EXPECT_EQ(movements[1].value(QStringLiteral("qty")).toDouble(), 5.5);
    EXPECT_EQ(movements[1].value(QStringLiteral("warehouse_id")).toLongLong(), back);
    EXPECT_EQ(movements[1].value(QStringLiteral("reason")).toString(), QStringLiteral("Перемещение"));
    // The total stock and the batches stay; the total is at retail prices.
    EXPECT_EQ(reread(goods).stock(), 10.0);
    EXPECT_EQ(batchesLeft(goods.id()), 10.0);
    // 5.5 × 50 retail = 275.
    EXPECT_EQ(repo->documentById(id).totalMoney(), rub(275));

    // 4.5 are left at the source, though 10 are in stock.
    EXPECT_EQ(userErrorOf([&] {
                  create(DocumentType::transfer, {{.product = goods, .quantity = 5}}, {}, std::nullopt, back);
              }),
              QStringLiteral("На складе-источнике только 4,500 шт «Крупа»"));
    // 11 exceeds even the total stock, so the total-stock check refuses it first, with its own
    // message.
    EXPECT_EQ(userErrorOf([&] {
                  create(DocumentType::transfer, {{.product = goods, .quantity = 11}}, {}, std::nullopt,
                         back);
              }),
              QStringLiteral("Нельзя переместить 11.0 шт «Крупа»: в наличии 10.0"));
}

TEST_F(DocumentsTest, CountTakesTheDifferenceInItsOwnWarehouse)
{
    const Product goods = product(QStringLiteral("Гречка"), 10, rub(30));
    const qint64 front = repo->currentWarehouseId();
    const qint64 back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId()).id();
    // After this transfer, the front holds 6 and the back room 4.
    create(DocumentType::transfer, {{.product = goods, .quantity = 4}}, {}, std::nullopt, back);

    // The shop floor holds 6 by the books and 5 are counted there; the 4 in the back room are not touched.
    const qint64 id = create(DocumentType::inventory, {{.product = goods, .quantity = 5}});
    const auto movements = movementsOf(id);
    ASSERT_EQ(movements.size(), 1);
    EXPECT_EQ(movements[0].value(QStringLiteral("qty")).toDouble(), -1.0);
    EXPECT_EQ(movements[0].value(QStringLiteral("warehouse_id")).toLongLong(), front);
    // Total stock is 10 − 1 = 9, with batches following.
    EXPECT_EQ(reread(goods).stock(), 9.0);
    EXPECT_EQ(batchesLeft(goods.id()), 9.0);
    // The back room's journal still sums to the 4 transferred in, so the count changed nothing
    // there.
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "SELECT SUM(qty) FROM stock_movements WHERE product_id = ? AND warehouse_id = ?"),
                    {goods.id(), back})
            .toDouble(),
        4.0);
}

TEST_F(DocumentsTest, OneWarehouseCountSetsTheBalanceEvenWithoutJournalLines)
{
    // Stock an older program kept without any movement: the count still ends at what was counted.
    const Product goods = product(QStringLiteral("Рис"), 0);
    // Stock is raised to 8 bypassing the repository, so no movement or batch backs it.
    db().run(QStringLiteral("UPDATE products SET stock = 8 WHERE id = ?"), {goods.id()});
    const qint64 id = create(DocumentType::inventory, {{.product = goods, .quantity = 6}});
    EXPECT_EQ(reread(goods).stock(), 6.0);
    // The difference is taken against the stock column, 6 − 8 = −2, not against the empty journal.
    EXPECT_EQ(movementsOf(id).first().value(QStringLiteral("qty")).toDouble(), -2.0);
}

TEST_F(DocumentsTest, ReadersListNewestFirstAndKeepLineNames)
{
    const Product goods = product(QStringLiteral("Кофе"), 5, rub(200), rub(350));
    // Bare rows with only a type and a number from 0 to 499, all older than the real document.
    for (int i = 0; i < 500; ++i)
        db().run(QStringLiteral("INSERT INTO documents (type, number) VALUES ('order', ?)"),
                 {QString::number(i)});
    const qint64 newest = create(DocumentType::order, {{.product = goods, .quantity = 2, .cost = rub(210)}});

    const QList<StockDocument> documents = repo->listDocuments();
    // 501 documents exist, but the list returns 500, newest first.
    ASSERT_EQ(documents.size(), 500);
    EXPECT_EQ(documents.first().id(), newest);
    EXPECT_EQ(documents.last().number(), QStringLiteral("1")); // the oldest is left out

    const QList<DocumentItem> items = repo->documentItems(newest);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].productId, goods.id());
    EXPECT_EQ(items[0].name, QStringLiteral("Кофе"));
    EXPECT_EQ(items[0].quantity, 2.0);
    // The item keeps the typed cost of 210, while its price reads as the product's 350.
    EXPECT_EQ(items[0].costMoney, rub(210));
    EXPECT_EQ(items[0].priceMoney, rub(350));
    EXPECT_EQ(items[0].unit, QStringLiteral("шт"));
    // An id past the newest matches no row.
    EXPECT_EQ(userErrorOf([&] { repo->documentById(newest + 1); }), QStringLiteral("Документ не найден"));
}

TEST_F(DocumentsTest, DocumentsNeedTheRightAndWriteNothingWithout)
{
    const Product goods = product(QStringLiteral("Сок"), 5);
    const qint64 posted = create(DocumentType::writeoff, {{.product = goods, .quantity = 1}});
    // An employee with only the sell and edit_products rights, neither of which allows document
    // operations.
    actAs(addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                      QStringLiteral("sell,edit_products")));
    const int audits = auditCount();
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");

    EXPECT_EQ(userErrorOf([&] { create(DocumentType::receipt, {{.product = goods, .quantity = 1}}); }),
              refused);
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(posted, QStringLiteral("ошибка")); }), refused);
    // Posting an already posted document is refused on rights, not as already posted, so the
    // rights check runs first.
    EXPECT_EQ(userErrorOf([&] { repo->postDocument(posted); }), refused);

    EXPECT_EQ(auditCount(), audits);
    EXPECT_EQ(count(QStringLiteral("documents")), 1);
    EXPECT_EQ(repo->documentById(posted).status(), DocumentStatus::posted);
    // Stock is 5 minus the administrator's earlier write-off, unchanged by the refused calls.
    EXPECT_EQ(reread(goods).stock(), 4.0);
    // Reading needs no right.
    EXPECT_EQ(repo->listDocuments().size(), 1);
}
