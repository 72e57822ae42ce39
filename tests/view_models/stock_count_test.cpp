#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/document_editor.h"
#include "ui/view_models/stock_count.h"

using namespace vildo;

namespace {

using vildo::test::rub;
using Outcome = DocumentEditor::ScanOutcome;

class StockCountTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    Product product(const QString& name, double stock, const QString& barcode)
    {
        return repo->saveProduct(
            {.name = name, .barcode = barcode, .price = rub(80), .cost = rub(50), .stock = stock});
    }

    double stockOf(const Product& product)
    {
        return db()
            .scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product.id()})
            .toDouble();
    }
};

} // namespace

// Scans add the product's line or one more on it; a typed line, an unknown code and a product made for
// it follow; the header and lines survive a draft saved and reopened.
TEST_F(StockCountTest, ScansAddAndIncrementLinesAndAnUnknownCodeAddsNothing)
{
    const Product milk = product(QStringLiteral("Молоко 3,2%"), 0, QStringLiteral("4607053470012"));
    const Product bread = product(QStringLiteral("Хлеб"), 0, QStringLiteral("4600000000017"));
    DocumentEditor editor(*repo);

    EXPECT_EQ(editor.scan(QStringLiteral("4607053470012")), Outcome::added);
    EXPECT_EQ(editor.scan(QStringLiteral(" 4607053470012 ")), Outcome::incremented);
    EXPECT_EQ(editor.scan(QStringLiteral("4600000000017")), Outcome::added);
    EXPECT_EQ(editor.scan(QStringLiteral("4607053470012")), Outcome::incremented);
    ASSERT_EQ(editor.lines().size(), 2);
    EXPECT_EQ(editor.lines()[0].product.id(), milk.id());
    EXPECT_EQ(editor.lines()[0].quantity, 3.0);
    EXPECT_EQ(editor.lines()[0].cost, rub(50)) << "a scanned line starts at the purchase price";
    EXPECT_EQ(editor.lines()[1].product.id(), bread.id());
    EXPECT_EQ(editor.lines()[1].quantity, 1.0);

    EXPECT_EQ(editor.scan(QStringLiteral("2000000000015")), Outcome::unknown);
    EXPECT_EQ(editor.lines().size(), 2);
    // The product made for it comes back as a line of one.
    const Product kefir = product(QStringLiteral("Кефир"), 0, QStringLiteral("2000000000015"));
    editor.addNewProduct(kefir);
    EXPECT_EQ(editor.lines().size(), 3);
    EXPECT_EQ(editor.scan(QStringLiteral("2000000000015")), Outcome::incremented);
    EXPECT_EQ(editor.lines()[2].quantity, 2.0);

    editor.setExternalNumber(QStringLiteral("77"));
    editor.setExternalDate(QDate(2024, 4, 30));
    const qint64 id = editor.saveDraft();
    DocumentEditor reopened(*repo);
    reopened.openDraft(id);
    EXPECT_EQ(reopened.lines().size(), 3);
    EXPECT_EQ(reopened.lines()[0].quantity, 3.0);
    EXPECT_EQ(reopened.draft().externalDate, QDate(2024, 4, 30));
    EXPECT_EQ(reopened.scan(QStringLiteral("4600000000017")), Outcome::incremented);
    EXPECT_EQ(reopened.post(), id);
    EXPECT_EQ(stockOf(milk), 3.0);
    EXPECT_EQ(stockOf(bread), 2.0);
    EXPECT_EQ(stockOf(kefir), 2.0);
    EXPECT_EQ(userErrorOf([&] { DocumentEditor(*repo).openDraft(id); }),
              QStringLiteral("Документ уже проведён — изменить его нельзя"));
}

// Two days, two zones: day one counts the hall and is kept; day two resumes it, counts the store room (a
// product found in both adds up), lists what nobody counted, zeroes one of them and posts one count.
TEST_F(StockCountTest, CountOverTwoDaysInZonesListsWhatWasNotCountedAndPostsOnce)
{
    clock->set(QDateTime(QDate(2024, 5, 6), QTime(20, 0)));
    const Product tea = product(QStringLiteral("Чай «Майский»"), 10, QStringLiteral("4600000000024"));
    const Product salt = product(QStringLiteral("Соль 1 кг"), 4, QStringLiteral("4600000000031"));
    const Product soap = product(QStringLiteral("Мыло детское"), 3, QStringLiteral("4600000000048"));
    const Product matches = product(QStringLiteral("Спички"), 7, QStringLiteral("4600000000055"));
    product(QStringLiteral("Снято с продажи"), 0, QString());

    StockCount dayOne(*repo);
    dayOne.open();
    EXPECT_FALSE(dayOne.draftId()) << "no count was begun";
    dayOne.setZone(QStringLiteral(" Торговый зал "));
    for (int i = 0; i < 6; ++i)
        dayOne.scan(QStringLiteral("4600000000024"));
    dayOne.scan(QStringLiteral("4600000000031"));
    dayOne.setCounted(salt, 2); // a typed quantity replaces the scans of this zone
    QList<CountedRow> rows = dayOne.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].product.id(), tea.id());
    EXPECT_EQ(rows[0].inZone, 6.0);
    EXPECT_EQ(rows[0].booked, 10.0);
    EXPECT_EQ(rows[0].difference(), -4.0);
    EXPECT_EQ(rows[1].counted, 2.0);
    const qint64 draft = dayOne.saveDraft();
    EXPECT_EQ(stockOf(tea), 10.0) << "a count in progress moves nothing";

    // The next day a tea is sold before the count goes on: the books now hold 9.
    clock->set(QDateTime(QDate(2024, 5, 7), QTime(9, 0)));
    db().run(QStringLiteral("UPDATE products SET stock = 9 WHERE id = ?"), {tea.id()});
    StockCount dayTwo(*repo);
    dayTwo.open();
    ASSERT_EQ(dayTwo.draftId(), draft) << "the newest count draft is resumed";
    EXPECT_EQ(dayTwo.zone(), QStringLiteral("Торговый зал"));
    dayTwo.setZone(QStringLiteral("Склад"));
    EXPECT_EQ(dayTwo.rows()[0].inZone, 0.0);
    dayTwo.scan(QStringLiteral("4600000000024"));
    dayTwo.scan(QStringLiteral("4600000000024"));
    dayTwo.scan(QStringLiteral("4600000000048"));
    EXPECT_EQ(dayTwo.zones(), (QStringList{QStringLiteral("Торговый зал"), QStringLiteral("Склад")}));
    rows = dayTwo.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].inZone, 2.0);
    EXPECT_EQ(rows[0].counted, 8.0);
    EXPECT_EQ(rows[0].booked, 9.0);

    // Only goods the books hold and no zone counted; the product with nothing on the books is no gap.
    const QList<UncountedRow> missing = dayTwo.uncounted();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].product.id(), matches.id());
    EXPECT_EQ(missing[0].booked, 7.0);

    dayTwo.countAsZero({missing[0].product});
    EXPECT_EQ(dayTwo.post(), draft);
    EXPECT_EQ(stockOf(tea), 8.0);
    EXPECT_EQ(stockOf(salt), 2.0);
    EXPECT_EQ(stockOf(soap), 1.0);
    EXPECT_EQ(stockOf(matches), 0.0);
    const StockDocument posted = repo->documentById(draft);
    EXPECT_EQ(posted.status(), DocumentStatus::posted);
    EXPECT_EQ(posted.type(), QStringLiteral("inventory"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM documents WHERE type = 'inventory'")).toInt(),
              1);
}
