/*
 * Tests cancelling documents: cancelling a posted document must put back stock, open batches,
 * average cost, stock value and each warehouse's journal total, all taken as one Books snapshot
 * before the document and compared after cancelling it. Every test acts as the administrator.
 * Helpers make single-line documents, take the snapshot and read the reverse movements written for
 * a document. The tests also cover the recorded cancellation, refusals that must change nothing,
 * and how a reversal is worded when the document has no number.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

// Tests pass this with spaces around it; what is stored must be the trimmed text.
const QString reason = QStringLiteral("ошибка в количестве");

class DocumentCancelTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    Product product(const QString& name, double stock = 0, Money cost = rub(30))
    {
        // Price is always 50; the stock and cost given become the product's opening stock and
        // cost.
        return repo->saveProduct({.name = name, .price = rub(50), .cost = cost, .stock = stock});
    }

    qint64 create(DocumentType type, const Product& goods, double quantity, Money cost = {},
                  std::optional<qint64> target = std::nullopt)
    {
        // One line of the given product and quantity; target is the destination warehouse, used
        // only by transfers.
        return repo->createDocument({{.product = goods, .quantity = quantity, .cost = cost}}, {},
                                    std::nullopt, target, type);
    }

    // Everything a cancellation must put back, in one comparable value.
    struct Books
    {
        // The stock column as stored on the product row.
        double stock = 0;
        QMap<qint64, double> openBatches; // what is left, by batch
        // The average cost in kopecks, read straight from the product row.
        qint64 average = 0;
        // Taken from repo->stockValue(), which gets no product, so it covers whatever that call
        // totals.
        Money stockValue;
        QMap<qint64, double> warehouses; // the journal's sum per warehouse, where it is not zero
        // The defaulted comparison checks every field, so any one of them left changed fails the
        // test.
        friend bool operator==(const Books&, const Books&) = default;
    };

    Books books(const Product& goods)
    {
        Books books;
        books.stock =
            db().scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {goods.id()}).toDouble();
        // Batches with nothing left are skipped, so a used-up batch compares equal to none at all.
        for (const Batch& batch : repo->batchesOf(goods.id())) {
            if (batch.quantityLeft > 0)
                books.openBatches[batch.id] = batch.quantityLeft;
        }
        books.average =
            db().scalar(QStringLiteral("SELECT avg_cost_minor FROM products WHERE id = ?"), {goods.id()})
                .toLongLong();
        books.stockValue = repo->stockValue();
        for (const QVariantMap& row :
             db().select(QStringLiteral("SELECT warehouse_id, SUM(qty) AS qty FROM stock_movements "
                                        "WHERE product_id = ? GROUP BY warehouse_id"),
                         {goods.id()})) {
            const double quantity = row.value(QStringLiteral("qty")).toDouble();
            // Zero sums are skipped so a warehouse whose movements cancel out matches one that
            // never had any.
            if (quantity != 0)
                books.warehouses[row.value(QStringLiteral("warehouse_id")).toLongLong()] = quantity;
        }
        return books;
    }

    QList<QVariantMap> reversals(qint64 documentId)
    {
        // Only rows of type 'reverse' for this document, in the order they were written.
        return db().select(
            QStringLiteral("SELECT * FROM stock_movements WHERE ref_type = 'document' AND ref_id = ? "
                           "AND type = 'reverse' ORDER BY id"),
            {documentId});
    }

    qint64 count(const QString& table)
    {
        // The table name is joined into the SQL, so only fixed names from the tests belong here.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
};

} // namespace

TEST_F(DocumentCancelTest, EveryTypeUndoesStockBatchesAndAverage)
{
    // Two batches at different costs, so FIFO, the average and the value all notice a wrong batch.
    const struct
    {
        // reversals is how many reverse movements cancelling must write; an order moves no stock
        // and expects none.
        DocumentType type;
        double quantity;
        Money cost;
        int reversals;
    } cases[] = {
        {DocumentType::receipt, 4, rub(45), 1},
        {DocumentType::surplus, 2, {}, 1},
        {DocumentType::writeoff, 4, {}, 1},
        {DocumentType::internalUse, 1, {}, 1},
        {DocumentType::supplierReturn, 5, rub(30), 1},
        {DocumentType::inventory, 12, {}, 1}, // a count that added goods
        {DocumentType::inventory, 2, {}, 1},  // a count that removed goods from both batches
        {DocumentType::order, 3, {}, 0},
    };
    // Each case gets its own numbered product, so cases do not share stock or batches.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(documentTypeCode(c.type).toStdString() + " " + std::to_string(c.quantity));
        // Opening stock 3 at 10 plus a receipt of 5 at 12 gives 8 in two batches; a write-off of
        // 4, for example, takes 3 from the first batch and 1 from the second.
        const Product goods = product(QStringLiteral("Товар %1").arg(++n), 3, rub(10));
        create(DocumentType::receipt, goods, 5, rub(12));
        const Books before = books(goods);

        const qint64 id = create(c.type, goods, c.quantity, c.cost);
        if (c.reversals > 0) {
            // Proves the document changed something, otherwise equal books after cancelling would
            // prove nothing.
            ASSERT_NE(books(goods), before);
        }
        // The reason has leading spaces; cancelling still goes through.
        repo->cancelDocument(id, QStringLiteral("  ") + reason);

        EXPECT_EQ(books(goods), before);
        EXPECT_EQ(reversals(id).size(), c.reversals);
        EXPECT_EQ(repo->documentById(id).status(), DocumentStatus::cancelled);
    }
}

TEST_F(DocumentCancelTest, CancelledReceiptIsReversedAndRecorded)
{
    const Product goods = product(QStringLiteral("Мёд"));
    // 6 at 300 gives a total of 1800, which the audit records as the old value.
    const qint64 id = create(DocumentType::receipt, goods, 6, rub(300));
    const QString number = repo->documentById(id).number();
    // An hour later, so the times checked below must be the time of cancelling, not of posting.
    clock->advanceSeconds(3600);
    repo->cancelDocument(id, QStringLiteral("  ") + reason + QStringLiteral(" "));

    const auto reversed = reversals(id);
    ASSERT_EQ(reversed.size(), 1);
    // The reversal takes out the 6 the receipt brought in.
    EXPECT_EQ(reversed[0].value(QStringLiteral("qty")).toDouble(), -6.0);
    EXPECT_EQ(reversed[0].value(QStringLiteral("reason")).toString(),
              QStringLiteral("Отмена документа №") + number);
    EXPECT_EQ(reversed[0].value(QStringLiteral("created_at")).toString(), Period::formatForSql(clock->now()));
    EXPECT_EQ(books(goods).stock, 0.0);
    // The received batch is taken out again; its history says by which document.
    EXPECT_TRUE(books(goods).openBatches.isEmpty());
    // The consumption row marked document_cancel shows the whole batch of 6 was taken out by this
    // document.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT qty FROM stock_batch_consumption WHERE ref_type = 'document_cancel' "
                              "AND ref_id = ?"),
                          {id})
                  .toDouble(),
              6.0);

    const QVariantMap row = db().select(QStringLiteral("SELECT * FROM documents WHERE id = ?"), {id}).first();
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("cancelled"));
    // The reason is stored trimmed.
    EXPECT_EQ(row.value(QStringLiteral("cancel_reason")).toString(), reason);
    EXPECT_EQ(row.value(QStringLiteral("cancelled_by")).toLongLong(), administratorId);
    EXPECT_EQ(row.value(QStringLiteral("cancelled_at")).toString(), Period::formatForSql(clock->now()));
    const AuditEntry audit = auditEntries(AuditAction::documentCancelled).first();
    EXPECT_EQ(audit.entityId, id);
    EXPECT_EQ(audit.oldValue, rub(1800).toString());
    EXPECT_EQ(audit.reason, reason);
    // A cancelled document stays listed with its number.
    EXPECT_EQ(repo->listDocuments().first().number(), number);
}

TEST_F(DocumentCancelTest, ReceiptWhoseGoodsLeftCannotBeCancelledUntilTheyComeBack)
{
    const Product goods = product(QStringLiteral("Сметана"));
    const qint64 receipt = create(DocumentType::receipt, goods, 5, rub(80));
    // Two of the five received items are written off, so the receipt's batch is no longer whole.
    const qint64 writeoff = create(DocumentType::writeoff, goods, 2);
    const Books before = books(goods);
    const qint64 movements = count(QStringLiteral("stock_movements"));
    const int audits = auditCount();

    // The refusal must write nothing: books, movement count, audit count and status all stay as
    // before.
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(receipt, reason); }),
              QStringLiteral("Товар из документа уже продан или списан — отменить документ нельзя"));
    EXPECT_EQ(books(goods), before);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), movements);
    EXPECT_EQ(auditCount(), audits);
    EXPECT_EQ(repo->documentById(receipt).status(), DocumentStatus::posted);

    // Once the write-off is cancelled, its goods are back in the receipt's batch and the receipt can go.
    repo->cancelDocument(writeoff, reason);
    // Cancelling the write-off puts its 2 back into the receipt's batch, which holds 5 again.
    EXPECT_EQ(books(goods).openBatches.values(), QList<double>{5.0});
    repo->cancelDocument(receipt, reason);
    EXPECT_EQ(books(goods).stock, 0.0);
    EXPECT_TRUE(books(goods).openBatches.isEmpty());
    // With every document cancelled this product has no stock and the stock value falls back to
    // zero.
    EXPECT_EQ(books(goods).stockValue, Money());
}

TEST_F(DocumentCancelTest, CancelledTransferLeavesBothWarehousesAsTheyWere)
{
    // 10 in stock at the current warehouse; a back room is added to move goods into.
    const Product goods = product(QStringLiteral("Кефир"), 10);
    const qint64 front = repo->currentWarehouseId();
    const qint64 back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId()).id();
    const Books before = books(goods);

    const qint64 id = create(DocumentType::transfer, goods, 4, {}, back);
    // After the transfer the current warehouse holds 6 and the back room 4.
    EXPECT_EQ(books(goods).warehouses, (QMap<qint64, double>{{front, 6.0}, {back, 4.0}}));
    repo->cancelDocument(id, reason);

    EXPECT_EQ(books(goods), before);
    const auto reversed = reversals(id);
    ASSERT_EQ(reversed.size(), 2);
    // The reversal first adds 4 back to the current warehouse, then takes 4 out of the back room.
    EXPECT_EQ(reversed[0].value(QStringLiteral("warehouse_id")).toLongLong(), front);
    EXPECT_EQ(reversed[0].value(QStringLiteral("qty")).toDouble(), 4.0);
    EXPECT_EQ(reversed[1].value(QStringLiteral("warehouse_id")).toLongLong(), back);
    EXPECT_EQ(reversed[1].value(QStringLiteral("qty")).toDouble(), -4.0);
}

TEST_F(DocumentCancelTest, CancelledCountInOneOfTwoWarehousesPutsBothBack)
{
    // Starts with 10 in the current warehouse, then 4 go to the back room, leaving 6 and 4.
    const Product goods = product(QStringLiteral("Творог"), 10);
    const qint64 back = repo->saveWarehouse(QStringLiteral("Подсобка"), repo->currentStoreId()).id();
    create(DocumentType::transfer, goods, 4, {}, back);
    const Books before = books(goods);

    // The count of 5 is made in the current warehouse, so its 6 become 5 and the total 9 = 5 + 4.
    const qint64 id = create(DocumentType::inventory, goods, 5);
    EXPECT_EQ(books(goods).stock, 9.0);
    repo->cancelDocument(id, reason);
    // Cancelling restores both warehouses' totals, not just the counted one.
    EXPECT_EQ(books(goods), before);
}

TEST_F(DocumentCancelTest, RefusalsAndDocumentsWithNothingToReverse)
{
    const Product goods = product(QStringLiteral("Вода"), 5);
    const qint64 writeoff = create(DocumentType::writeoff, goods, 1);

    // A reason of only spaces counts as none.
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(writeoff, QStringLiteral("   ")); }),
              QStringLiteral("Укажите причину отмены"));
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(999, reason); }), QStringLiteral("Документ не найден"));
    // A posted document cannot be posted again.
    EXPECT_EQ(userErrorOf([&] { repo->postDocument(writeoff); }), QStringLiteral("Документ уже проведён"));
    repo->cancelDocument(writeoff, reason);
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(writeoff, reason); }),
              QStringLiteral("Документ уже отменён"));
    EXPECT_EQ(userErrorOf([&] { repo->postDocument(writeoff); }),
              QStringLiteral("Отменённый документ провести нельзя"));
    // The refused second cancel wrote no further reversal; stock is back at 5 after writing off 1.
    EXPECT_EQ(reversals(writeoff).size(), 1);
    EXPECT_EQ(books(goods).stock, 5.0);

    // A draft left by other means: cancelled without reversals and without an old value.
    db().run(QStringLiteral(
        "INSERT INTO documents (type, status, total_minor, number) VALUES ('writeoff', 'draft', 100, '')"));
    // The draft was inserted directly with a total of 100; it moved no stock, so cancelling writes
    // no reversal and the audit's old value is empty.
    const qint64 draft = db().lastInsertId();
    repo->cancelDocument(draft, reason);
    EXPECT_EQ(repo->documentById(draft).status(), DocumentStatus::cancelled);
    EXPECT_TRUE(reversals(draft).isEmpty());
    EXPECT_EQ(auditEntries(AuditAction::documentCancelled).first().oldValue, QString());

    // A document whose product has been deleted cannot be undone.
    const Product gone = product(QStringLiteral("Снято с продажи"));
    const qint64 receipt = create(DocumentType::receipt, gone, 2, rub(10));
    // With the product deleted the receipt cannot be reversed and stays posted.
    repo->deleteProducts({gone.id()});
    EXPECT_EQ(userErrorOf([&] { repo->cancelDocument(receipt, reason); }),
              QStringLiteral("Товар удалён — отменить документ нельзя"));
    EXPECT_EQ(repo->documentById(receipt).status(), DocumentStatus::posted);
}

TEST_F(DocumentCancelTest, ReversalNumbersByIdWhenTheDocumentHasNoNumber)
{
    const Product goods = product(QStringLiteral("Чай"), 5);
    // A document from before numbering, posted with its movement.
    const qint64 id = create(DocumentType::writeoff, goods, 1);
    // With the number blank, the reversal's reason falls back to the document id.
    db().run(QStringLiteral("UPDATE documents SET number = '' WHERE id = ?"), {id});
    repo->cancelDocument(id, reason);
    EXPECT_EQ(reversals(id).first().value(QStringLiteral("reason")).toString(),
              QStringLiteral("Отмена документа №%1").arg(id));
}
