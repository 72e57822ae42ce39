/*
 * Tests the label template and LabelPrintService against a shop's database and a fake print
 * platform that records each job it is sent. readStored clears every stored label setting, writes
 * only the given texts and reads the template back through the repository, so each case starts
 * from exactly what it stores. printError runs printLabels and returns the UserError message, or
 * an empty string when printing went through. Cases pair that message with the platform's recorded
 * jobs to show that a refusal sends nothing. PDFs from buildLabels are read back as text or
 * rendered to images to check what is drawn and where.
 */
#include "core/errors.h"
#include "data/services/label_print_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/record_rows.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/stored_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using namespace vildo;

namespace {

// Builds the Product through the same row-to-record path the repository uses. The id is always 1,
// and the cost is fixed at 7777 so a test can check that it never appears on a label.
Product product(const QString& name, const QString& barcode, qint64 priceKopecks, const QString& sku = {},
                const QString& unit = QStringLiteral("шт"))
{
    return Product::fromMap(
        test::selectedRow(columns::product, {{QStringLiteral("id"), 1},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("barcode"), barcode},
                                             {QStringLiteral("sku"), sku},
                                             {QStringLiteral("unit"), unit},
                                             {QStringLiteral("price_minor"), priceKopecks},
                                             {QStringLiteral("cost_minor"), 7777}}));
}

// With a shop's database: the template is read from and written to the settings as they are stored.
class LabelPrintTest : public test::RepositoryTest
{
protected:
    // Shared so the test can still inspect platform->jobs after PrintingService has sent a job
    // through it. Members are built in declaration order, so platform must come before printing,
    // and printing before labels.
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform, QStringList{}, QStringList{}};
    LabelPrintService labels{printing};
    // A 13-digit barcode, a Cyrillic sku and a price of 8990 kopecks, which a label shows as
    // 89,90.
    const Product milk = product(QStringLiteral("Молоко 3,2 %"), QStringLiteral("4607001234567"), 8990,
                                 QStringLiteral("МЛК-1"));

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Every test in this fixture runs as the administrator.
        actAs(administratorId);
    }

    // The template read from these stored texts alone, as an older program or a damaged file left them.
    LabelTemplate readStored(const QMap<QString, QString>& stored)
    {
        // Deleting every key that starts with "label" first stops settings left by an earlier case
        // from leaking into this read. Any key not in stored then takes its default.
        db().run(QStringLiteral("DELETE FROM settings WHERE key LIKE 'label%'"));
        test::storeSettings(db(), stored);
        return repo->labelTemplate();
    }
    // Keeps only the keys beginning with "label_", in their stored text form, so a saved template
    // can be compared key by key.
    QMap<QString, QString> storedLabelKeys()
    {
        QMap<QString, QString> kept;
        const auto stored = test::storedSettings(db());
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (it.key().startsWith(QStringLiteral("label_")))
                kept.insert(it.key(), it.value());
        return kept;
    }

    // Uses default printer settings. Only UserError is caught, so any other exception still fails
    // the test.
    QString printError(const QList<Product>& products, const LabelTemplate& t)
    {
        try {
            labels.printLabels(products, {}, t);
        } catch (const UserError& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(LabelPrintTest, TemplateReadsWritesAndTakesTheDialogsFields)
{
    // An empty store gives a 45 × 60 mm label with all four texts shown.
    const LabelTemplate defaults = readStored({});
    EXPECT_EQ(defaults.width, 45);
    EXPECT_EQ(defaults.height, 60);
    EXPECT_TRUE(defaults.showName && defaults.showPrice && defaults.showSku && defaults.showCode);
    // "0" turns a flag off, while an unrecognised text leaves that flag at its default of on.
    const LabelTemplate off =
        readStored({{QStringLiteral("label_show_sku"), QStringLiteral("0")},
                    {QStringLiteral("label_show_code"), QStringLiteral("нет")}});
    EXPECT_FALSE(off.showSku);
    EXPECT_TRUE(off.showCode);

    // A comma is taken as a decimal point, as in 45,5. The non-numeric column count "x" falls back
    // to 1, and 0 copies becomes 1. The third flag is false, so sku is saved as "0".
    LabelTemplate typed = LabelTemplate::fromFields(
        QStringLiteral("45,5"), QStringLiteral("52.27"), QStringLiteral("x"), QStringLiteral("3"),
        QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("2"),
        QStringLiteral("0"), true, true, false, true);
    EXPECT_EQ(typed.labelColumns, 1);
    EXPECT_EQ(typed.copies, 1);
    repo->saveLabelTemplate(typed);
    const auto stored = storedLabelKeys();
    // Lengths are written with a dot and one decimal at most, so 52.27 becomes 52.3. Whole values,
    // such as the 2 mm gap, are written with no fraction.
    EXPECT_EQ(stored.value(QStringLiteral("label_width_mm")), QStringLiteral("45.5"));
    EXPECT_EQ(stored.value(QStringLiteral("label_height_mm")), QStringLiteral("52.3"));
    EXPECT_EQ(stored.value(QStringLiteral("label_gap_x_mm")), QStringLiteral("2"));
    EXPECT_EQ(stored.value(QStringLiteral("label_rows")), QStringLiteral("3"));
    EXPECT_EQ(stored.value(QStringLiteral("label_show_sku")), QStringLiteral("0"));
    // Saving writes exactly 11 label_ keys.
    EXPECT_EQ(stored.size(), 11);
    // Reading the saved keys back and saving them again must give the same texts, so a round trip
    // changes nothing.
    repo->saveLabelTemplate(readStored(stored));
    EXPECT_EQ(storedLabelKeys(), stored);

    // Only the width and copy texts vary. The gap and margin texts are left empty.
    const auto fields = [](const char* width, const char* copies) {
        return LabelTemplate::fromFields(QString::fromUtf8(width), QStringLiteral("60"), QStringLiteral("1"),
                                         QStringLiteral("1"), {}, {}, {}, QStringLiteral("1"),
                                         QString::fromUtf8(copies), true, true, true, true);
    };
    // fromFields clamps 500 copies down to 100. A template set directly to 101 copies is refused
    // at print time instead, as the next test shows.
    EXPECT_EQ(fields("45", "500").copies, 100);
    // 19.5 mm is refused and 20 mm is accepted, so the 20 mm minimum is inclusive.
    EXPECT_EQ(fields("19,5", "1").dialogError(),
              QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм"));
    EXPECT_EQ(fields("20", "1").dialogError(), QString());
    LabelTemplate noRows = fields("45", "1");
    // Setting the field directly bypasses fromFields, so dialogError must still catch zero rows
    // itself.
    noRows.labelRows = 0;
    EXPECT_EQ(noRows.dialogError(), QStringLiteral("Укажите количество строк и столбцов"));
}

TEST_F(LabelPrintTest, SavingAndPrintingRefuseALayoutNoLabelSheetHas)
{
    // An infinite width must be refused like any other out-of-range length, not slip past the
    // range checks.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        LabelTemplate layout;
        QString refused;
    };
    // Each case must give the same message from dialogError and from printing, or an empty string
    // when accepted. Unnamed fields keep their defaults. The sheet is 2 × margin + columns × width
    // + (columns − 1) × gapX wide. For two 300 mm columns with 2 mm margins and gap, that is 4 +
    // 600 + 2 = 606 mm, with 60 + 4 = 64 mm height. Twelve by twenty-five 40 × 20 mm labels with
    // no gaps or margins make 480 × 500 mm, which sits on the 500 mm bound and passes.
    const Case cases[] = {
        {"the defaults", {}, {}},
        {"3000 × 3000 mm", {.width = 3000, .height = 3000}, "Ширина этикетки должна быть от 20 до 300 мм"},
        {"300 mm square", {.width = 300, .height = 300}, {}},
        {"a hair over 300 mm high", {.height = 300.1}, "Высота этикетки должна быть от 20 до 300 мм"},
        {"an endless width", {.width = inf}, "Ширина этикетки должна быть от 20 до 300 мм"},
        {"100000 × 100000 labels",
         {.labelColumns = 100000, .labelRows = 100000},
         "Столбцов должно быть от 1 до 25"},
        {"26 rows", {.height = 20, .labelRows = 26, .gapY = 0, .margin = 0}, "Строк должно быть от 1 до 25"},
        {"12 × 25 labels of 40 × 20 mm edge to edge",
         {.width = 40, .height = 20, .labelColumns = 12, .labelRows = 25, .gapX = 0, .gapY = 0, .margin = 0},
         {}},
        {"a negative gap", {.gapX = -1}, "Промежуток X должен быть от 0 до 20 мм"},
        {"a gap of 20.5 mm", {.gapY = 20.5}, "Промежуток Y должен быть от 0 до 20 мм"},
        {"20 mm gaps and 30 mm margins", {.gapX = 20, .gapY = 20, .margin = 30}, {}},
        {"a negative margin", {.margin = -0.1}, "Поля должны быть от 0 до 30 мм"},
        {"each field fits, the sheet does not",
         {.width = 300, .labelColumns = 2},
         "Лист этикеток выходит 606×64 мм, а каждая его сторона должна быть не больше 500 мм"},
    };
    for (const Case& c : cases) {
        LabelTemplate t = c.layout;
        t.showName = t.showPrice = t.showSku = t.showCode = false; // a label 20 mm high still holds its codes
        EXPECT_EQ(t.dialogError(), c.refused) << c.name;
        // Cleared on each pass so the job count below belongs to this case alone.
        platform->jobs.clear();
        EXPECT_EQ(printError({milk}, t), c.refused) << c.name;
        // A refused layout leaves the platform with no job, and buildLabels throws too, so neither
        // path renders it.
        if (!c.refused.isEmpty()) {
            EXPECT_TRUE(platform->jobs.isEmpty()) << c.name;
            EXPECT_THROW(labels.buildLabels({milk}, t), UserError) << c.name;
            continue;
        }
        ASSERT_EQ(platform->jobs.size(), 1) << c.name;
        // The 1e-9 slack absorbs rounding in the conversion from millimetres to points.
        EXPECT_LE(platform->jobs[0].format.width, units::mm(LabelTemplate::maxSheetMm) + 1e-9) << c.name;
        EXPECT_LE(platform->jobs[0].format.height, units::mm(LabelTemplate::maxSheetMm) + 1e-9) << c.name;
    }
    // The grid count saturates rather than wrapping into a small or negative number.
    EXPECT_EQ((LabelTemplate{.labelColumns = 100000, .labelRows = 100000}).slotsPerPage(),
              std::numeric_limits<int>::max());
    // 0 and 101 sit just outside each end of the allowed 1 to 100 copies.
    for (int copies : {0, 101}) {
        LabelTemplate t;
        t.copies = copies;
        EXPECT_EQ(printError({milk}, t), QStringLiteral("Копий каждого должно быть от 1 до 100")) << copies;
    }
}

TEST_F(LabelPrintTest, StoredValuesPastTheLimitsAreReadAsTheDefaults)
{
    using Settings = QMap<QString, QString>;
    // Read whole: a missing key takes its default.
    struct Case
    {
        const char* name;
        Settings stored;
        LabelTemplate read; // flags as stored, lengths and counts compared
    };
    // Each case stores only a few keys, and the expected template is default everywhere else. A
    // single out-of-range value reverts alone, as with the 99 mm gap while width 50 and 3 columns
    // stay. When every value fits but the sheet is too large, the layout reverts while the stored
    // flags are kept. A count beyond int, such as 99999999999, falls back instead of wrapping.
    const Case cases[] = {
        {"100000 × 100000 labels",
         {{"label_columns", "100000"}, {"label_rows", "100000"}},
         {.labelColumns = 1, .labelRows = 1}},
        {"past int", {{"label_columns", "99999999999"}}, {.labelColumns = 1}},
        {"no rows", {{"label_rows", "0"}, {"label_columns", "-3"}}, {}},
        {"3000 × 3000 mm", {{"label_width_mm", "3000"}, {"label_height_mm", "3000"}}, {}},
        {"below 20 mm", {{"label_width_mm", "10"}}, {}},
        {"negative gaps and margin",
         {{"label_gap_x_mm", "-2"}, {"label_gap_y_mm", "-0.5"}, {"label_margin_mm", "-1"}},
         {}},
        {"a huge margin", {{"label_margin_mm", "1e308"}}, {}},
        {"one value out, the others kept",
         {{"label_width_mm", "50"}, {"label_columns", "3"}, {"label_gap_x_mm", "99"}},
         {.width = 50, .labelColumns = 3}},
        {"every value fits, the sheet does not",
         {{"label_width_mm", "300"}, {"label_columns", "2"}, {"label_show_sku", "0"}},
         {.showSku = false}},
        {"the largest sheet of labels wide enough for the bars",
         {{"label_width_mm", "40"},
          {"label_height_mm", "20"},
          {"label_columns", "12"},
          {"label_rows", "25"},
          {"label_gap_x_mm", "0"},
          {"label_gap_y_mm", "0"},
          {"label_margin_mm", "0"},
          {"label_show_name", "0"},
          {"label_show_price", "0"},
          {"label_show_sku", "0"},
          {"label_show_code", "0"}},
         {.width = 40,
          .height = 20,
          .labelColumns = 12,
          .labelRows = 25,
          .gapX = 0,
          .gapY = 0,
          .margin = 0,
          .showName = false,
          .showPrice = false,
          .showSku = false,
          .showCode = false}},
    };
    for (const Case& c : cases) {
        const LabelTemplate t = readStored(c.stored);
        EXPECT_EQ(t, c.read) << c.name;
        // Whatever was stored, the template read back is one the dialog accepts without complaint.
        EXPECT_EQ(t.dialogError(), QString()) << c.name;
        // Whatever was stored, printing gets a page a printer can take.
        platform->jobs.clear();
        EXPECT_EQ(printError({milk}, t), QString()) << c.name;
        ASSERT_EQ(platform->jobs.size(), 1) << c.name;
        EXPECT_LE(platform->jobs[0].format.width, units::mm(LabelTemplate::maxSheetMm) + 1e-9) << c.name;
        EXPECT_LE(platform->jobs[0].format.height, units::mm(LabelTemplate::maxSheetMm) + 1e-9) << c.name;
    }
}

TEST_F(LabelPrintTest, SheetStartsAtThePositionAndCopiesRunOverPages)
{
    LabelTemplate t;
    t.labelColumns = 2;
    t.labelRows = 2;
    // A 2 × 2 grid starting at position 3 has two free slots left on the first page. So three
    // copies put two labels on page one and one on page two.
    t.startPosition = 3;
    t.copies = 3;
    const PageFormat format = LabelPrintService::pageFormat(t);
    EXPECT_NEAR(format.width, units::mm(2 * 2 + 2 * 45 + 2), 1e-9);
    // The default height is 60 mm plus two 2 mm margins, which gives 64 mm.
    EXPECT_NEAR(LabelPrintService::pageFormat(LabelTemplate()).height, units::mm(64), 1e-9);

    const auto pages = test::readPdf(labels.buildLabels({milk}, t));
    ASSERT_EQ(pages.count(), 2);
    // Each label prints "руб." once with its price, so counting it counts the labels on a page.
    EXPECT_EQ(pages.texts[0].count(QStringLiteral("руб.")), 2);
    EXPECT_EQ(pages.texts[1].count(QStringLiteral("руб.")), 1);
    EXPECT_TRUE(pages.texts[0].contains(QStringLiteral("Арт. МЛК-1")));
    EXPECT_TRUE(pages.texts[0].contains(QStringLiteral("4607001234567")));
    // The label shows the retail price, never what the shop paid.
    EXPECT_TRUE(pages.texts[0].contains(QStringLiteral("89,90")));
    EXPECT_FALSE(pages.allText().contains(QStringLiteral("77,77")));
    // Within half a point of the format the PDF was laid out for.
    EXPECT_NEAR(pages.sizes[0].width(), format.width, 0.5);

    t.showName = t.showPrice = t.showSku = t.showCode = false;
    // With all four texts off, only the codes are drawn, so the page has no extractable text.
    EXPECT_TRUE(test::readPdf(labels.buildLabels({milk}, t)).allText().trimmed().isEmpty());
}

TEST_F(LabelPrintTest, RefusesBeforeAnythingIsPrinted)
{
    LabelTemplate grid;
    grid.labelColumns = 2;
    grid.labelRows = 2;
    // A 2 × 2 grid has four slots, so position 5 is one past the end and 4 is the last one
    // accepted.
    grid.startPosition = 5;
    EXPECT_EQ(printError({}, LabelTemplate()), QStringLiteral("Выберите товары для печати"));
    // A barcode of only spaces counts as having no code at all.
    EXPECT_EQ(
        printError({milk, product(QStringLiteral("Хлеб"), QStringLiteral("  "), 4000)}, LabelTemplate()),
        QStringLiteral("Сначала создайте код для товара «Хлеб»"));
    const Product cyrillic = product(QStringLiteral("Хлеб"), QStringLiteral("ХЛБ-7"), 4000);
    // One product whose code has Cyrillic letters refuses the whole print, even though milk's code
    // is fine.
    EXPECT_EQ(printError({milk, cyrillic}, LabelTemplate()),
              QStringLiteral("Код товара «Хлеб» не напечатать штрихкодом: в нём могут быть только латинские "
                             "буквы, цифры и знаки"));
    EXPECT_EQ(printError({milk}, grid), QStringLiteral("Начальная позиция должна быть от 1 до 4"));
    // None of the refusals above sent a job to the platform.
    EXPECT_TRUE(platform->jobs.isEmpty());

    grid.startPosition = 4;
    EXPECT_EQ(printError({milk}, grid), QString());
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("QR-этикетки товаров"));
    // The label job is not sent direct and does not take the printer's own settings.
    EXPECT_FALSE(platform->jobs[0].usePrinterSettings);
    EXPECT_FALSE(platform->jobs[0].direct);
}

TEST_F(LabelPrintTest, ASmallLabelShrinksItsCodeInsideTheBoxOrIsRefusedWithTheSizeThatFits)
{
    LabelTemplate small;
    small.width = 30;
    small.height = 30;
    // At 30 × 30 mm the name, price, sku and codes do not fit together. fitError names the
    // smallest size that would hold them.
    const QString error = labels.fitError(small, {milk});
    ASSERT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Этикетка мала для выбранных надписей — нужна не меньше ")))
        << error.toStdString();
    // Printing refuses with exactly the same sentence.
    EXPECT_EQ(printError({milk}, small), error);
    small.showName = false;
    small.showSku = false;
    // Without the name and the sku the label fits. Here fitError is called with no products.
    EXPECT_EQ(labels.fitError(small), QString());

    // Nothing is drawn in the page's margin around the box, whatever the fields.
    const QByteArray pdf = labels.buildLabels({milk}, small);
    const double scale = 4;
    const QImage page = test::renderPdfPage(pdf, 0, scale).convertToFormat(QImage::Format_Grayscale8);
    // units::mm gives points, and the page is rendered at scale pixels per point. The 2 pixels
    // taken off leave room for antialiasing at the box's edge.
    const int margin = int(units::mm(small.margin) * scale) - 2;
    int outside = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const bool inMargin =
                x < margin || y < margin || x >= page.width() - margin || y >= page.height() - margin;
            // A pixel darker than mid grey counts as ink.
            if (inMargin && qGray(page.pixel(x, y)) < 128)
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelPrintTest, TheDrawnCodeIsTheBarcodeModuleByModule)
{
    LabelTemplate t;
    t.showName = t.showPrice = t.showSku = t.showCode = false;
    const QByteArray pdf = labels.buildLabels({milk}, t);
    const double scale = 8;
    const QImage page = test::renderPdfPage(pdf, 0, scale).convertToFormat(QImage::Format_Grayscale8);

    // Without texts the QR code is 0.55 of the width, with a quiet zone of four modules, above bars of
    // 12 mm; the two are centred in the box together.
    const QrMatrix expected = QrMatrix::encode(milk.barcode());
    ASSERT_GT(expected.size, 0);
    // Worked for the defaults: side = 0.55 × 45 = 24.75 mm. left = 2 + (45 − 24.75) / 2 = 12.125
    // mm. top = 2 + (60 − 24.75 − 12) / 2 = 13.625 mm.
    const double side = units::mm(0.55 * t.width);
    const double left = units::mm(t.margin) + (units::mm(t.width) - side) / 2;
    const double top = units::mm(t.margin) + (units::mm(t.height) - side - units::mm(12)) / 2;
    // Eight extra modules make up the four-module quiet zone on each side.
    const double module = side / (expected.size + 8);
    int wrong = 0;
    for (int y = 0; y < expected.size; ++y) {
        for (int x = 0; x < expected.size; ++x) {
            // Adding 4.5 modules skips the quiet zone and samples each module's centre, so
            // antialiased module edges cannot tip the reading.
            const int px = int((left + (x + 4.5) * module) * scale);
            const int py = int((top + (y + 4.5) * module) * scale);
            if ((qGray(page.pixel(px, py)) < 128) != expected.at(x, y))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(LabelPrintTest, SavesAPictureOfASheet)
{
    LabelTemplate t;
    t.labelColumns = 3;
    t.labelRows = 2;
    // Position 2 leaves the first of the six slots empty.
    t.startPosition = 2;
    // A long name with quotes, a code with a letter, a product sold by the kilogram and an 8-digit
    // code, all on one sheet.
    const QList<Product> goods = {
        milk,
        product(QStringLiteral("Хлеб «Бородинский» нарезной, 400 г"), QStringLiteral("2000000000015"), 5490,
                QStringLiteral("ХЛБ-7")),
        product(QStringLiteral("Сыр российский"), QStringLiteral("V1715000000000"), 79900, {},
                QStringLiteral("кг")),
        product(QStringLiteral("Жевательная резинка"), QStringLiteral("96385074"), 4500)};
    // The picture is saved beside the test binary, and only a successful save is checked.
    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(test::renderPdfPage(labels.buildLabels(goods, t), 0, 3)
                    .save(QDir(folder).filePath(QStringLiteral("labels.png"))));
}

} // namespace
