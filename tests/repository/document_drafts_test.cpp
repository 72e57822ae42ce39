/*
 * Tests stock documents while they are drafts: saving, reopening, editing, deleting, cancelling
 * and finally posting them through the repository. Each test runs as the administrator and builds
 * products and suppliers through small fixture helpers. It then checks both the repository's
 * readers and the raw SQLite tables. This shows that a draft leaves stock, batches, movements,
 * supplier debt and numbering alone until it is posted. The clock is set explicitly wherever dates
 * matter, because the document date, the due date and the year in the number all come from it.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

class DocumentDraftsTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        // The base setup must run first so that repo, db and the clock exist before actAs uses
        // them.
        RepositoryTest::SetUp();
        // Acting as the administrator gives every test here the rights that document operations
        // need; a user without them is refused before anything is written.
        actAs(administratorId);
    }

    // Stock defaults to 0, so no opening batch or stock exists and later counts start empty. Price
    // is fixed at 50 and cost defaults to 30, which keeps asserted totals easy to derive.
    Product product(const QString& name, double stock = 0, Money cost = rub(30))
    {
        return repo->saveProduct({.name = name, .price = rub(50), .cost = cost, .stock = stock});
    }

    // The row is inserted straight into the table because only the name and the payment term
    // matter here. payment_days is what a posted receipt counts its due date from.
    qint64 addSupplier(const QString& name, int paymentDays)
    {
        db().run(QStringLiteral("INSERT INTO suppliers (name, payment_days) VALUES (?, ?)"),
                 {name, paymentDays});
        return db().lastInsertId();
    }

    // Reads the stock column directly rather than through the repository, so the assertion sees
    // what was actually written.
    double stockOf(const Product& product)
    {
        return db()
            .scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product.id()})
            .toDouble();
    }

    qint64 count(const QString& table)
    {
        // The table name is concatenated into the SQL, so only literal table names from the tests
        // belong here.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    QVariantMap documentRow(qint64 id)
    {
        // QList::value(0) yields an empty map when no row matches, so a missing document reads as
        // null fields instead of crashing the test.
        return db()
            .select(
                QStringLiteral("SELECT number, status, document_date, due_date, created_at FROM documents "
                               "WHERE id = ?"),
                {id})
            .value(0);
    }
};

} // namespace

// The supplier's invoice and the batches it states travel from the draft to the posted receipt: the
// document date is the supplier's, the payment term counts from it, and each batch keeps its details.
TEST_F(DocumentDraftsTest, DraftIsSavedReopenedChangedAndPostedWithTheSuppliersInvoice)
{
    // Set before the draft is saved, so the later checks can show that neither the document date
    // nor created_at is taken from this moment.
    clock->set(QDateTime(QDate(2024, 5, 3), QTime(1, 30))); // 01:30 local, the day before in UTC
    const Product milk = product(QStringLiteral("Молоко 3,2%"));
    const Product cheese = product(QStringLiteral("Сыр «Российский»"));
    // A 14-day payment term. With the supplier's invoice dated 1 May, the due date becomes 15 May.
    const qint64 supplier = addSupplier(QStringLiteral("Молзавод"), 14);
    // Counted before saving, because the draft must add no supplier payment rows.
    const qint64 moneyBefore = count(QStringLiteral("supplier_payments"));

    // The batch number and the external number carry surrounding spaces to show that saving trims
    // them. VAT is given in minor units, 6764.
    DocumentDraft draft{.type = DocumentType::receipt,
                        .lines = {{.product = milk,
                                   .quantity = 12,
                                   .cost = rub(62),
                                   .batchNumber = QStringLiteral(" П-118 "),
                                   .expiresOn = QDate(2024, 5, 9),
                                   .vatPercent = 10,
                                   .vat = Money::fromMinor(6764)}},
                        .note = QStringLiteral("утренняя машина"),
                        .supplierId = supplier,
                        .externalNumber = QStringLiteral(" 1452 "),
                        .externalDate = QDate(2024, 5, 1)};
    // Saving only stores the draft and returns its id; nothing is numbered or moved.
    const qint64 id = repo->saveDocumentDraft(draft);

    // A draft moves nothing and owes nothing, and has no number yet.
    EXPECT_EQ(stockOf(milk), 0.0);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), 0);
    EXPECT_EQ(count(QStringLiteral("stock_batches")), 0);
    EXPECT_EQ(count(QStringLiteral("supplier_payments")), moneyBefore);
    EXPECT_EQ(repo->supplierAccount(supplier).balanceMoney(), Money::zero());
    EXPECT_EQ(repo->documentById(id).status(), DocumentStatus::draft);
    EXPECT_TRUE(repo->documentById(id).number().isEmpty());
    // The due date is derived only at posting, so the draft's row holds none even though the
    // supplier and term are known.
    EXPECT_TRUE(documentRow(id).value(QStringLiteral("due_date")).isNull());

    // Reopened as it was typed (texts trimmed).
    DocumentDraft reopened = repo->documentDraft(id);
    EXPECT_EQ(reopened.type, DocumentType::receipt);
    EXPECT_EQ(reopened.supplierId, supplier);
    EXPECT_EQ(reopened.externalNumber, QStringLiteral("1452"));
    EXPECT_EQ(reopened.externalDate, QDate(2024, 5, 1));
    EXPECT_EQ(reopened.note, QStringLiteral("утренняя машина"));
    ASSERT_EQ(reopened.lines.size(), 1);
    EXPECT_EQ(reopened.lines[0].product.id(), milk.id());
    EXPECT_EQ(reopened.lines[0].quantity, 12.0);
    EXPECT_EQ(reopened.lines[0].cost, rub(62));
    EXPECT_EQ(reopened.lines[0].batchNumber, QStringLiteral("П-118"));
    EXPECT_EQ(reopened.lines[0].expiresOn, QDate(2024, 5, 9));
    EXPECT_EQ(reopened.lines[0].vatPercent, 10);
    EXPECT_EQ(reopened.lines[0].vat, Money::fromMinor(6764));

    // Resumed later: another line, without VAT or expiry.
    reopened.lines.append({.product = cheese, .quantity = 2.5, .cost = rub(540)});
    // Storing the edited draft is logged once as documentChanged.
    repo->updateDocumentDraft(id, reopened);
    EXPECT_EQ(repo->documentItems(id).size(), 2);
    // 12 × 62 = 744 for milk plus 2.5 × 540 = 1350 for cheese, 2094 in all.
    EXPECT_EQ(repo->documentById(id).totalMoney(), rub(12 * 62 + 1350));
    EXPECT_EQ(auditCount(AuditAction::documentChanged), 1);

    // Posting happens a day later, so the document date, the due date and created_at can each be
    // told apart from one another.
    clock->set(QDateTime(QDate(2024, 5, 4), QTime(10, 0)));
    repo->postDocument(id);

    const StockDocument posted = repo->documentById(id);
    EXPECT_EQ(posted.status(), DocumentStatus::posted);
    // The first receipt number of 2024 is taken only now, at posting.
    EXPECT_EQ(posted.number(), QStringLiteral("ПН-2024-000001"));
    // The document date is the supplier's 1 May at local midnight, not the posting day.
    EXPECT_EQ(posted.documentDate().toLocalTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    const QVariantMap row = documentRow(id);
    // The due date is 1 May plus the supplier's 14 days, which is 15 May.
    EXPECT_EQ(Period::parseSql(row.value(QStringLiteral("due_date")))->toLocalTime(),
              QDateTime(QDate(2024, 5, 15), QTime(0, 0)));
    // created_at matches the 4 May posting clock, not the 3 May clock the draft was saved under.
    EXPECT_EQ(row.value(QStringLiteral("created_at")).toString(), Period::formatForSql(clock->now()));
    EXPECT_EQ(stockOf(milk), 12.0);
    EXPECT_EQ(stockOf(cheese), 2.5);
    // After posting, the supplier's balance equals the document total, 2094.
    EXPECT_EQ(repo->supplierAccount(supplier).balanceMoney(), rub(12 * 62 + 1350));

    const QList<QVariantMap> batches = db().select(
        QStringLiteral("SELECT product_id, batch_number, expires_at, vat_rate, vat_minor, supplier_document "
                       "FROM stock_batches WHERE document_id = ? ORDER BY id"),
        {id});
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].value(QStringLiteral("batch_number")).toString(), QStringLiteral("П-118"));
    EXPECT_EQ(Period::parseSql(batches[0].value(QStringLiteral("expires_at")))->toLocalTime().date(),
              QDate(2024, 5, 9));
    EXPECT_EQ(batches[0].value(QStringLiteral("vat_rate")).toInt(), 10);
    EXPECT_EQ(batches[0].value(QStringLiteral("vat_minor")).toLongLong(), 6764);
    // supplier_document is built from the trimmed external number and the external date.
    EXPECT_EQ(batches[0].value(QStringLiteral("supplier_document")).toString(),
              QStringLiteral("№ 1452 от 01.05.2024"));
    // The cheese line had no expiry, so its batch keeps a null one.
    EXPECT_TRUE(batches[1].value(QStringLiteral("expires_at")).isNull());

    // Once posted it is a document like any other.
    EXPECT_EQ(userErrorOf([&] { repo->updateDocumentDraft(id, reopened); }),
              QStringLiteral("Документ уже проведён — изменить его нельзя"));
    // Deleting is allowed for drafts only, and a second post is refused as well.
    EXPECT_EQ(userErrorOf([&] { repo->deleteDocumentDraft(id); }),
              QStringLiteral("Удалить можно только черновик"));
    EXPECT_EQ(userErrorOf([&] { repo->postDocument(id); }), QStringLiteral("Документ уже проведён"));
}

// Without an external date, the document date falls back to the clock at creation, and the 7-day
// term counts from there.
TEST_F(DocumentDraftsTest, ReceiptWithoutTheSuppliersDateIsDatedWhenPosted)
{
    const Product milk = product(QStringLiteral("Молоко"));
    const qint64 supplier = addSupplier(QStringLiteral("Молзавод"), 7);
    // This document is created directly rather than saved as a draft, so its due date is filled in
    // at once.
    const qint64 id = repo->createDocument(DocumentDraft{.type = DocumentType::receipt,
                                                         .lines = {{.product = milk, .quantity = 1}},
                                                         .supplierId = supplier,
                                                         .externalNumber = QStringLiteral("77")});
    const QVariantMap row = documentRow(id);
    EXPECT_EQ(row.value(QStringLiteral("document_date")).toString(), Period::formatForSql(clock->now()));
    EXPECT_EQ(row.value(QStringLiteral("due_date")).toString(),
              Period::formatForSql(clock->now().addDays(7)));
    // The external number is kept even when no external date is given.
    EXPECT_EQ(repo->documentById(id).externalNumber(), QStringLiteral("77"));
}

// Both ways of dropping a draft must leave the 5 units of tea and the movement journal exactly as
// they were.
TEST_F(DocumentDraftsTest, DraftIsDeletedOrCancelledWithoutTouchingStock)
{
    const Product tea = product(QStringLiteral("Чай"), 5);
    // Taken after the product exists, so any rows its opening stock wrote are not counted against
    // the drafts.
    const qint64 movementsBefore = count(QStringLiteral("stock_movements"));
    // The same draft value is saved twice below, giving two separate documents.
    const DocumentDraft writeOff{.type = DocumentType::writeoff, .lines = {{.product = tea, .quantity = 2}}};

    const qint64 deleted = repo->saveDocumentDraft(writeOff);
    repo->deleteDocumentDraft(deleted);
    EXPECT_EQ(userErrorOf([&] { repo->documentById(deleted); }), QStringLiteral("Документ не найден"));
    // Deleting a draft removes its item rows as well as the document.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM document_items WHERE document_id = ?"), {deleted})
            .toInt(),
        0);
    EXPECT_EQ(auditEntries(AuditAction::documentDeleted).size(), 1);

    const qint64 cancelled = repo->saveDocumentDraft(writeOff);
    // Cancelling takes a reason text and keeps the row, unlike deleting.
    repo->cancelDocument(cancelled, QStringLiteral("ошиблись товаром"));
    EXPECT_EQ(repo->documentById(cancelled).status(), DocumentStatus::cancelled);
    EXPECT_EQ(userErrorOf([&] { repo->postDocument(cancelled); }),
              QStringLiteral("Отменённый документ провести нельзя"));
    EXPECT_EQ(userErrorOf([&] { repo->updateDocumentDraft(cancelled, writeOff); }),
              QStringLiteral("Отменённый документ изменить нельзя"));
    EXPECT_EQ(stockOf(tea), 5.0);
    EXPECT_EQ(count(QStringLiteral("stock_movements")), movementsBefore);
}

// A draft is checked as a new document is, and a refused save or post leaves it as it was.
TEST_F(DocumentDraftsTest, RefusedDraftsAndPostingsWriteNothing)
{
    // Stock of 1, so the write-off of 3 further down exceeds it.
    const Product tea = product(QStringLiteral("Чай"), 1);
    // Each case breaks one rule of a receipt line and names the message expected for it.
    const struct
    {
        DocumentLine line;
        QString error;
    } cases[] = {
        {{.product = tea, .quantity = 0}, QStringLiteral("Укажите корректное количество")},
        {{.product = tea, .quantity = 1, .cost = rub(-1)},
         QStringLiteral("Закупка не может быть отрицательной")},
        {{.product = tea, .quantity = 1, .vatPercent = 120}, QStringLiteral("Неверная ставка НДС")},
        {{.product = tea, .quantity = 1, .vat = rub(-1)}, QStringLiteral("НДС не может быть отрицательным")},
    };
    for (const auto& c : cases) {
        // The audit count is read per case, so a refused save must add no entry.
        const qint64 audit = auditCount();
        EXPECT_EQ(
            userErrorOf([&] { repo->saveDocumentDraft({.type = DocumentType::receipt, .lines = {c.line}}); }),
            c.error);
        // After each refusal the documents table is still empty, so no draft row is left behind.
        EXPECT_EQ(count(QStringLiteral("documents")), 0);
        EXPECT_EQ(auditCount(), audit);
    }

    // Posting more than is in stock fails and the draft stays a draft, unnumbered.
    const qint64 id =
        repo->saveDocumentDraft({.type = DocumentType::writeoff, .lines = {{.product = tea, .quantity = 3}}});
    EXPECT_FALSE(userErrorOf([&] { repo->postDocument(id); }).isEmpty());
    EXPECT_EQ(repo->documentById(id).status(), DocumentStatus::draft);
    EXPECT_TRUE(repo->documentById(id).number().isEmpty());
    // No counter row was kept either, so the failed post used up no number.
    EXPECT_EQ(count(QStringLiteral("document_numbers")), 0);
    EXPECT_EQ(stockOf(tea), 1.0);
}

// A count kept over several zones posts one difference per product, against what the books hold.
TEST_F(DocumentDraftsTest, CountAddsUpAProductsZones)
{
    // Soap stands at 10 by the books and salt at 4.
    const Product soap = product(QStringLiteral("Мыло"), 10);
    const Product salt = product(QStringLiteral("Соль"), 4);
    const qint64 id = repo->saveDocumentDraft(
        {.type = DocumentType::inventory,
         .lines = {{.product = soap, .quantity = 6, .zone = QStringLiteral("Зал")},
                   {.product = salt, .quantity = 4, .zone = QStringLiteral("Зал")},
                   {.product = soap, .quantity = 3, .zone = QStringLiteral("Склад")}}});
    // The zone survives saving and reopening, in the original line order.
    EXPECT_EQ(repo->documentDraft(id).lines[2].zone, QStringLiteral("Склад"));
    repo->postDocument(id);
    // 6 counted in one zone plus 3 in the other is 9, so soap goes from 10 to 9; salt is counted
    // at its 4 and stays.
    EXPECT_EQ(stockOf(soap), 9.0);
    EXPECT_EQ(stockOf(salt), 4.0);
    // Soap's two lines make one movement of −1, and salt, with no difference, gets none.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE ref_id = ? AND "
                                         "ref_type = 'document'"),
                          {id})
                  .toInt(),
              1);
}
