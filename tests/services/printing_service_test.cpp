/*
 * Exercises PrintingService and PdfCanvas against a fake print platform; the tests set the fake's
 * listed printers and dialog answer, and read back the jobs it records. Each job's PDF is parsed
 * again with the PDF fixtures, so the text drawn by the page callback can be checked. The service
 * tests cover printer order and filtering, the choice between direct printing and the dialog, and
 * the font fallback. The canvas test covers page sizes and the text on each page.
 */
#include "data/services/pdf_canvas.h"
#include "data/services/printing_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/temp_dir.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Page callback handed to printDocument: it draws one line on a PdfCanvas built for the given
// format and printer, and returns the finished PDF bytes, whose first text the tests expect back
// from each job.
QByteArray onePage(const PageFormat& format, QPrinter* printer)
{
    PdfCanvas canvas(format, QStringLiteral("проба"), printer);
    canvas.painter().drawText(QPointF(10, 20), QStringLiteral("Проба"));
    return canvas.finish();
}

TEST(PrintingServiceTest, ListsTheDefaultPrinterFirstThenByNameWithoutUnavailableOnes)
{
    auto platform = std::make_shared<test::FakePrintPlatform>();
    // The default printer comes first whatever its name, the rest follow by name (Бухгалтерия
    // before Касса), and the unavailable Архив is dropped.
    platform->listed = QList<PrinterInfo>{
        {.url = QStringLiteral("b"), .name = QStringLiteral("Бухгалтерия")},
        {.url = QStringLiteral("z"), .name = QStringLiteral("Склад"), .isDefault = true},
        {.url = QStringLiteral("a"), .name = QStringLiteral("Архив"), .isAvailable = false},
        {.url = QStringLiteral("k"), .name = QStringLiteral("Касса")},
    };
    PrintingService printing(platform);
    QStringList names;
    for (const PrinterInfo& printer : printing.listPrinters())
        names << printer.name;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Склад"), QStringLiteral("Бухгалтерия"), QStringLiteral("Касса")}));

    // A platform that cannot list printers at all gives an empty list rather than an error.
    platform->listed = std::nullopt;
    EXPECT_TRUE(printing.listPrinters().isEmpty());
}

TEST(PrintingServiceTest, PrintsDirectOnlyToAListedChosenPrinterAndOtherwiseOpensTheDialog)
{
    auto platform = std::make_shared<test::FakePrintPlatform>();
    platform->listed =
        QList<PrinterInfo>{{.url = QStringLiteral("ipp://till"), .name = QStringLiteral("Касса")}};
    PrintingService printing(platform);
    const PageFormat format = PageFormat::withMargins(units::mm(80), units::mm(220), 0);
    const PrinterSettings chosen = {.printerUrl = QStringLiteral("ipp://till")};

    struct Case
    {
        const char* label;
        PrinterSettings settings;
        bool direct;
        bool expectDirect;
    };
    // Direct printing needs three things: the caller asks for it, a printer URL is set, and that
    // URL is among the listed printers. Every other case still produces exactly one job, sent
    // through the dialog.
    const Case cases[] = {
        {"chosen and listed", chosen, true, true},
        {"not asked for direct", chosen, false, false},
        {"no printer chosen", {}, true, false},
        {"chosen printer gone", {.printerUrl = QStringLiteral("ipp://old")}, true, false},
    };
    for (const Case& c : cases) {
        // Jobs pile up on the fake, so they are cleared for each case to make index 0 this case's
        // job.
        platform->jobs.clear();
        EXPECT_TRUE(
            printing.printDocument(format, QStringLiteral("Товарный чек"), onePage, c.settings, c.direct))
            << c.label;
        ASSERT_EQ(platform->jobs.size(), 1) << c.label;
        EXPECT_EQ(platform->jobs[0].direct, c.expectDirect) << c.label;
        EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("Товарный чек"));
        EXPECT_EQ(test::readPdf(platform->jobs[0].pdf).texts.value(0).trimmed(), QStringLiteral("Проба"))
            << c.label;
    }
    // A refused dialog makes printDocument return false; this call passes no direct flag at all.
    platform->dialogAccepts = false;
    EXPECT_FALSE(printing.printDocument(format, QStringLiteral("Товарный чек"), onePage, {}));
}

TEST(PrintingServiceTest, FontsComeFromTheFirstFileThereAndOtherwiseFromTheBuiltInPtSans)
{
    // No Windows fonts here: the built-in face, which has Cyrillic letters, for both weights.
    PrintingService printing(std::make_shared<test::FakePrintPlatform>(),
                             QStringList{QStringLiteral("/nowhere/arial.ttf")},
                             QStringList{QStringLiteral("/nowhere/arialbd.ttf")});
    for (bool bold : {false, true}) {
        const QFont font = printing.font(bold);
        EXPECT_EQ(font.family(), QStringLiteral("PT Sans")) << bold;
        EXPECT_EQ(font.bold(), bold);
        // U+0416 is checked through the raw font, so the fallback face must really carry Cyrillic
        // glyphs and not just the right family name.
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QChar(0x0416))) << "Ж must be printable";
    }
    // A file that exists is taken before the built-in face, for both weights when only one file is there.
    const QString file = QStringLiteral("/usr/share/fonts/truetype/paratype/PTF55F.ttf");
    // The first regular path holds no font, so the search moves on to the existing file, which
    // also serves as the bold face.
    PrintingService withFile(std::make_shared<test::FakePrintPlatform>(),
                             QStringList{QStringLiteral("/nowhere"), file}, QStringList{file});
    EXPECT_EQ(withFile.font().family(), QStringLiteral("PT Serif"));
    EXPECT_EQ(withFile.font(true).family(), QStringLiteral("PT Serif"));
}

TEST(PdfCanvasTest, PagesHaveTheFormatsSizeInPointsAndCarryTheirText)
{
    PdfCanvas canvas(PageFormat::withMargins(units::mm(58), units::mm(130), 0), QStringLiteral("чек"));
    canvas.painter().drawText(QPointF(5, 20), QStringLiteral("Первая"));
    canvas.newPage();
    canvas.painter().drawText(QPointF(5, 20), QStringLiteral("Вторая"));
    // newPage() keeps the current format while newPage(format) switches it, so page three is A4
    // while pages one and two stay receipt-sized.
    canvas.newPage(PageFormat::a4(0));
    canvas.painter().drawText(QPointF(5, 20), QStringLiteral("Третья"));
    const test::PdfPages pages = test::readPdf(canvas.finish());
    ASSERT_EQ(pages.count(), 3);
    // The writer keeps page sizes in whole points: within half a point (0.18 mm) of the format.
    EXPECT_NEAR(pages.sizes[0].width(), 164.41, 0.5);
    EXPECT_NEAR(pages.sizes[0].height(), 368.50, 0.5);
    EXPECT_NEAR(pages.sizes[2].width(), 595.28, 0.5);
    EXPECT_EQ(pages.texts[1].trimmed(), QStringLiteral("Вторая"));
}

} // namespace
