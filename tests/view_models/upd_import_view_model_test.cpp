/*
 * Drives UpdImportViewModel against a real repository with generated УПД files, checking the
 * states it moves through (reading, failed, ready, saved), the matching it proposes for each line,
 * its totals text and what reaches the database. Each test gets a fresh view model over a
 * repository that holds one product and acts as the administrator. bakery() gives one line that
 * only resembles the stored product by name and one line with no match. rows() sums row counts so
 * a refused file can be shown to write nothing. The second test calls openBytes again on the same
 * model for follow-up files.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "fixtures/upd_files.h"
#include "ui/view_models/upd_import_lines_model.h"
#include "ui/view_models/upd_import_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class UpdImportStateTest : public test::RepositoryTest
{
protected:
    // Created after the bread is saved, so the repository it reads already holds the product the
    // bakery lines are matched against.
    std::unique_ptr<UpdImportViewModel> import;
    Product bread;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        // The stored name differs from the file's first line in case and extra words, so that line
        // can only get a name-based suggestion, not a sure match.
        bread = repo->saveProduct({.name = QStringLiteral("Хлеб Бородинский"), .price = rub(70)});
        import = std::make_unique<UpdImportViewModel>(*repo);
    }

    // One line the shop knows only by a similar name, one it has never had.
    test_upd::File bakery()
    {
        test_upd::File file;
        file.sellerName = QStringLiteral("ООО «Хлебозавод №3»");
        file.inn = QStringLiteral("7701000003");
        // The first line carries the seller's own code; once a confirmed import is saved, the next
        // file from this seller matches the bread by that code.
        file.lines = {{.name = QStringLiteral("Хлеб бородинский нарезка 400г"), .quantity = 20, .priceKopecks = 4500,
                       .vatPercent = 10, .code = QStringLiteral("Б-400")},
                      {.name = QStringLiteral("Сушки маковые"), .quantity = 5, .priceKopecks = 9000,
                       .vatPercent = 10}};
        return file;
    }

    qint64 rows()
    {
        qint64 total = 0;
        // Sums the five listed tables, so a partial write of a supplier, product, document, item
        // or code link changes the total.
        for (const char* table : {"suppliers", "products", "documents", "document_items", "supplier_goods"})
            total += db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).toLongLong();
        return total;
    }
};

} // namespace

// A refused file leaves the holder failed with the reader's sentence, and nothing is written.
TEST_F(UpdImportStateTest, RefusedFilesShowTheirSentenceAndWriteNothing)
{
    test_upd::File disagreeing = bakery();
    disagreeing.lines[1].withVat = 49600;
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString sentence;
    };
    // Each case fails at a different stage: a wrong root element, bytes that are not in the
    // declared windows-1251 encoding (the XML text is re-encoded as UTF-8), and arithmetic that
    // does not add up.
    const QList<Case> cases = {
        {"not a УПД", QByteArray("<?xml version=\"1.0\"?><html><body/></html>"),
         QStringLiteral("Это не УПД: корневой элемент «html» вместо «Файл»")},
        {"wrong encoding", test_upd::xml(bakery()).toUtf8(),
         QStringLiteral("Кодировка файла не совпадает с объявленной (windows-1251): файл сохранён в другой "
                        "кодировке — выгрузите УПД заново")},
        {"totals disagree", test_upd::bytes(disagreeing),
         QStringLiteral("Строка 2 «Сушки маковые»: стоимость с НДС 496,00 не равна 450,00 + НДС 45,00")},
    };
    // Taken once before the loop, so a write left by any case also shows up in the cases after it.
    const qint64 before = rows();
    for (const Case& c : cases) {
        import->openBytes(c.bytes, QStringLiteral("upd.xml"));
        EXPECT_EQ(import->state(), UpdImportViewModel::State::failed) << c.what;
        EXPECT_EQ(import->error(), c.sentence) << c.what;
        // save() is still tried with canSave() false, to prove it refuses by itself.
        EXPECT_FALSE(import->canSave());
        EXPECT_FALSE(import->save());
        EXPECT_EQ(rows(), before) << c.what;
    }
}

TEST_F(UpdImportStateTest, NameMatchesWaitForConfirmationThenTheDraftIsSaved)
{
    import->openBytes(test_upd::bytes(bakery()), QStringLiteral("upd.xml"));
    ASSERT_EQ(import->state(), UpdImportViewModel::State::ready) << import->error().toStdString();
    UpdImportLinesModel lines(*import);
    EXPECT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(import->lineState(0), UpdImportViewModel::LineState::needsChoice);
    // QList::value returns a default Product when the list is empty, so a missing candidate fails
    // the id comparison instead of crashing.
    EXPECT_EQ(import->candidates(0).value(0).id(), bread.id());
    EXPECT_EQ(import->lineState(1), UpdImportViewModel::LineState::creates);
    // The trailing question mark shows a suggested product that is not yet confirmed.
    EXPECT_EQ(lines.index(0, int(UpdImportLinesModel::Column::Product)).data().toString(),
              QStringLiteral("Хлеб Бородинский?"));
    EXPECT_EQ(lines.index(1, int(UpdImportLinesModel::Column::Quantity)).data().toString(),
              test::nb("5_шт"));
    EXPECT_FALSE(import->canSave());
    EXPECT_FALSE(import->supplierKnown());
    // 20 × 45,00 = 900,00 and 5 × 90,00 = 450,00 give 1 350,00 without VAT; 10% adds 135,00, for 1
    // 485,00.
    EXPECT_EQ(import->totalsText(), test::nb("2 строки · без НДС 1_350,00 · НДС 135,00 · с НДС 1_485,00_₽"));

    EXPECT_EQ(import->confirmSuggestions(), 1);
    EXPECT_EQ(lines.index(0, int(UpdImportLinesModel::Column::Found)).data().toString(),
              QStringLiteral("выбран вручную"));
    ASSERT_TRUE(import->canSave());
    // savedId() is dereferenced below only because this save has succeeded.
    ASSERT_TRUE(import->save()) << import->error().toStdString();
    EXPECT_EQ(import->state(), UpdImportViewModel::State::saved);
    const DocumentDraft draft = repo->documentDraft(*import->savedId());
    EXPECT_EQ(draft.lines[0].product.id(), bread.id());
    EXPECT_EQ(draft.lines[1].product.name(), QStringLiteral("Сушки маковые"));

    // The next file of this baker finds the bread by his code at once.
    test_upd::File next = bakery();
    // A new document number keeps this file distinct from the one just saved.
    next.number = QStringLiteral("УТ-1600");
    import->openBytes(test_upd::bytes(next), QStringLiteral("next.xml"));
    EXPECT_TRUE(import->supplierKnown());
    EXPECT_EQ(import->lineState(0), UpdImportViewModel::LineState::matched);
    EXPECT_EQ(import->plan().lines[0].kind, UpdMatchKind::supplierCode);
    EXPECT_TRUE(import->canSave());

    // 36,04 for three: a unit costs 12,01 and the receipt 36,03, which the totals say.
    test_upd::File odd;
    odd.number = QStringLiteral("УТ-1601");
    // 3 × 10,01 = 30,03, and 20% VAT of 6,006 rounds to 6,01; the gross unit price of 12,012
    // rounds to 12,01.
    odd.lines = {{.name = QStringLiteral("Баранки"), .quantity = 3, .priceKopecks = 1001, .vatPercent = 20}};
    import->openBytes(test_upd::bytes(odd), QStringLiteral("odd.xml"));
    EXPECT_EQ(import->totalsText(),
              test::nb("1 строка · без НДС 30,03 · НДС 6,01 · с НДС 36,04_₽ (в поступлении 36,03_₽: цена за "
                       "единицу округлена до копейки)"));
}

// A large file is read on another thread; the holder says so meanwhile and is ready once it is done.
TEST_F(UpdImportStateTest, LargeFileIsReadOffTheWindowsThread)
{
    const QString path = dir.path(QStringLiteral("big.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test_upd::bytes(test_upd::twoHundredLines()));
    file.close();
    import->setBackgroundFrom(1024);
    // Attached before openFile so that no change emitted by the worker is missed.
    QSignalSpy changed(import.get(), &UpdImportViewModel::changed);
    import->openFile(path);
    EXPECT_EQ(import->state(), UpdImportViewModel::State::reading);
    // If the state changed before the wait began, the wait times out, and the state check lets the
    // test go on.
    ASSERT_TRUE(changed.wait(10000) || import->state() != UpdImportViewModel::State::reading);
    // More than one change can arrive while reading, so the test waits until the state leaves
    // reading.
    while (import->state() == UpdImportViewModel::State::reading)
        ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(import->state(), UpdImportViewModel::State::ready) << import->error().toStdString();
    EXPECT_EQ(import->lineCount(), 200);
    EXPECT_EQ(import->fileName(), QStringLiteral("big.xml"));

    import->openFile(dir.path(QStringLiteral("missing.xml")));
    EXPECT_EQ(import->state(), UpdImportViewModel::State::failed);
    EXPECT_EQ(import->error(), QStringLiteral("Не удалось открыть файл «missing.xml»"));
}
