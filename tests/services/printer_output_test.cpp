/*
 * Tests what the print platform receives for receipts and labels. PrinterOutputTest's
 * PrintingService hands each job to a PdfFilePrintPlatform that writes it to one PDF file in a
 * temporary folder. readFile loads that file with QPdfDocument and collects each page's size in
 * points and its text. These are compared with the bytes from buildLabels or buildReceipt, read by
 * test::readPdf. Two more tests cover printing into a folder that does not exist, and a layout
 * callback that throws inside QtPrintPlatform's dialog.
 */
#include "core/errors.h"
#include "data/services/label_print_service.h"
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/record_rows.h"
#include "fixtures/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Every product here shares one barcode, sku and price, and has no unit.
Product product(const QString& name)
{
    return Product::fromMap(
        test::selectedRow(columns::product, {{QStringLiteral("id"), 1},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("barcode"), QStringLiteral("4607001234567")},
                                             {QStringLiteral("sku"), QStringLiteral("КФР-1")},
                                             {QStringLiteral("price_minor"), 8990}}));
}

// Each line is one item at 8990, and the total is lines × 8990, so the total always matches the
// lines.
ReceiptData sale(int lines, const PrinterSettings& printer)
{
    ReceiptData receipt{.saleId = 7,
                        .createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5)),
                        .total = Money::fromMinor(lines * 8990),
                        .paymentMethod = QStringLiteral("cash"),
                        .printer = printer};
    for (int i = 1; i <= lines; ++i)
        receipt.lines.append({QStringLiteral("Кефир 2,5 % № %1").arg(i), 1, Money::fromMinor(8990)});
    return receipt;
}

test::PdfPages readFile(const QString& path)
{
    QPdfDocument document;
    document.load(path);
    test::PdfPages pages;
    for (int page = 0; page < document.pageCount(); ++page) {
        pages.sizes.append(document.pagePointSize(page));
        pages.texts.append(document.getAllText(page).text());
    }
    return pages;
}

class PrinterOutputTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    QString output = dir.path(QStringLiteral("printed.pdf"));
    PrintingService printing{std::make_shared<test::PdfFilePrintPlatform>(output), QStringList{},
                             QStringList{}};
    ReceiptService receipts{printing};
    LabelPrintService labels{printing};
};

// What a queue or a "print to file" gets: the document's own pages, whatever paper the printer had, drawn
// as vector text and the same pages the PDF itself has.
TEST_F(PrinterOutputTest, BothPathsGiveThePrinterTheDocumentsOwnPagesAsText)
{
    const QList<Product> goods = {product(QStringLiteral("Кефир 2,5 %"))};
    const LabelTemplate label; // 45 × 60 mm with 2 mm margins: a 49 × 64 mm sheet
    // Only the printer URL is set. The default PrinterSettings used by the other label case takes
    // the dialog path.
    const PrinterSettings toFile = {.printerUrl = QStringLiteral("file")};
    const auto roll = [](double width, bool direct) {
        // Only a direct roll gets the file URL and the directPrint flag.
        PrinterSettings printer = {.receiptWidthMm = width};
        if (direct) {
            printer.printerUrl = QStringLiteral("file");
            printer.directPrint = true;
        }
        return printer;
    };

    struct Case
    {
        const char* name;
        std::function<bool()> print;
        std::function<QByteArray()> asPdf; // the same document through the bytes path
        QSizeF pageMm;
        int pages;
    };
    // Three or two lines fit on one roll piece. Eighty lines run past the longest piece onto a
    // second page of the same 80 × 520 mm size.
    const ReceiptData shortDialog = sale(3, roll(58, false));
    const ReceiptData shortDirect = sale(2, roll(80, true));
    const ReceiptData longDialog = sale(80, roll(80, false));
    const Case cases[] = {
        {"label, dialog",
         [&] { return labels.printLabels(goods, {}, label); },
         [&] { return labels.buildLabels(goods, label); },
         {49, 64},
         1},
        {"label, direct",
         [&] { return labels.printLabels(goods, toFile, label); },
         [&] { return labels.buildLabels(goods, label); },
         {49, 64},
         1},
        {"58 mm receipt, dialog",
         [&] { return receipts.printReceipt(shortDialog); },
         [&] {
             // The bytes path builds the receipt with the format that its own printer settings
             // request.
             return receipts.buildReceipt(shortDialog, ReceiptService::requestedFormat(shortDialog.printer));
         },
         {58, 160},
         1},
        {"80 mm receipt, direct",
         [&] { return receipts.printReceipt(shortDirect); },
         [&] {
             return receipts.buildReceipt(shortDirect, ReceiptService::requestedFormat(shortDirect.printer));
         },
         {80, 145},
         1},
        // Longer than the longest roll piece: further pages of the same size, on the printer too.
        {"long receipt, dialog",
         [&] { return receipts.printReceipt(longDialog); },
         [&] {
             return receipts.buildReceipt(longDialog, ReceiptService::requestedFormat(longDialog.printer));
         },
         {80, 520},
         2},
    };
    for (const Case& c : cases) {
        // Removing the file first means a file left by the previous case cannot pass this one.
        QFile::remove(output);
        ASSERT_TRUE(c.print()) << c.name;
        const test::PdfPages printed = readFile(output);
        ASSERT_EQ(printed.count(), c.pages) << c.name;
        for (const QSizeF& size : printed.sizes) {
            // Page sizes are kept in whole points: within half a point of the document's.
            EXPECT_NEAR(size.width(), units::mm(c.pageMm.width()), 0.5) << c.name;
            EXPECT_NEAR(size.height(), units::mm(c.pageMm.height()), 0.5) << c.name;
        }
        EXPECT_TRUE(printed.texts[0].contains(QStringLiteral("Кефир 2,5"))) << c.name;
        // The printed pages must carry the same text, page by page, as the PDF built through the
        // bytes path.
        EXPECT_EQ(printed.texts, test::readPdf(c.asPdf()).texts) << c.name;
        // Vector pages with embedded fonts, not a full-page picture.
        EXPECT_LT(QFileInfo(output).size(), 200 * 1024) << c.name;
    }
}

TEST_F(PrinterOutputTest, APrinterThatCannotTakeTheJobIsToldAsASentence)
{
    // The file sits in a folder that does not exist, so the platform cannot write the job.
    PrintingService nowhere(
        std::make_shared<test::PdfFilePrintPlatform>(dir.path(QStringLiteral("missing/folder/printed.pdf"))),
        QStringList{}, QStringList{});
    ReceiptService receipt(nowhere);
    try {
        receipt.printReceipt(sale(1, {.printerUrl = QStringLiteral("file"), .directPrint = true}));
        // Reached only if printReceipt returned without throwing.
        ADD_FAILURE() << "printed into a missing folder";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Принтер не принял документ: проверьте, что он включён и доступен."));
    }
}

// A layout that fails inside the preview closes the dialog and reaches the caller, rather than leaving
// an empty preview open or throwing through Qt's signal.
TEST(QtPrintPlatformTest, ALayoutFailureInThePreviewClosesTheDialogAndIsPassedOn)
{
    QtPrintPlatform platform;
    // Throws as a layout would when the template does not fit the page it is given.
    const LayoutCallback failing = [](const PageFormat&, QPrinter*) -> QByteArray {
        throw UserError(QStringLiteral("Шаблон этикетки не подходит к листу."));
    };
    EXPECT_THROW(
        platform.printWithDialog(QStringLiteral("QR-этикетки товаров"), PageFormat::a4(0), failing, false),
        UserError);
}

} // namespace
