/*
 * Renders receipts to PDF, rasterises the first page at receipt-printer resolution and decodes its
 * barcode with ZBar. It checks that the bars carry the same code as the printed text and that the
 * code maps back to the sale id. The cases cover one-line and several-line receipts on 58 mm and
 * 80 mm rolls and on an A4 sheet.
 */
#include "data/services/receipt_service.h"
#include "domain/sales/sale_return_records.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>
#include <zbar.h>

using namespace vildo;

namespace {

using vildo::test::rub;

// What ZBar reads on the picture, as "type:text".
QStringList readCodes(const QImage& picture)
{
    // ZBar's Y800 format takes one byte per pixel, so the picture is reduced to 8-bit grayscale
    // first.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray packed;
    // QImage pads each scanline to a 4-byte boundary, so rows are copied one at a time, width
    // bytes each, to give ZBar a tightly packed buffer.
    for (int y = 0; y < gray.height(); ++y)
        packed.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar::Image image(unsigned(gray.width()), unsigned(gray.height()), "Y800", packed.constData(),
                      unsigned(packed.size()));
    zbar::ImageScanner scanner;
    // ZBAR_NONE applies the setting to every symbology, so any code type found is reported and the
    // check below can insist on CODE-128 alone.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.scan(image);
    QStringList found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol)
        found << QString::fromStdString(symbol->get_type_name()) + QLatin1Char(':') +
                     QString::fromStdString(symbol->get_data());
    return found;
}

} // namespace

// Printed as a 203 dpi receipt printer prints it, on the narrowest and the usual roll and on a sheet, the
// receipt's bars read back by a decoder of their own as the code the return screen opens the sale by.
TEST(ReceiptCodeScanTest, TheReceiptsBarsReadBackAsTheSalesCode)
{
    PrintingService printing{std::make_shared<test::FakePrintPlatform>(), QStringList{}, QStringList{}};
    ReceiptService receipts{printing,
                            std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)))};
    struct Case
    {
        qint64 saleId;
        double rollMm; // 0: an A4 sheet
        int lines;
    };
    for (const Case& c : {Case{7, 58, 1}, Case{1042, 80, 3}, Case{987654321, 58, 2}, Case{31337, 0, 2}}) {
        ReceiptData receipt{.saleId = c.saleId,
                            .createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5)),
                            .total = rub(10),
                            .paymentMethod = QStringLiteral("cash")};
        // The A4 case still gets a roll width, but its page format comes from the sheet, not from
        // these settings.
        receipt.printer.receiptWidthMm = c.rollMm > 0 ? c.rollMm : 80;
        for (int i = 1; i <= c.lines; ++i)
            receipt.lines.append({QStringLiteral("Товар %1").arg(i), 1, rub(10)});
        const PageFormat format =
            c.rollMm > 0 ? ReceiptService::requestedFormat(receipt.printer) : PageFormat::a4(0);
        const QByteArray pdf = receipts.buildReceipt(receipt, format);
        const test::PdfPages pages = test::readPdf(pdf);
        ASSERT_EQ(pages.count(), 1) << c.saleId;
        const QString code = receiptCode(c.saleId);
        EXPECT_TRUE(pages.texts.first().contains(code)) << c.saleId;
        // 203 / 72 converts PDF points to pixels at 203 dpi, about 2.82 pixels per point.
        const QStringList read = readCodes(test::renderPdfPage(pdf, 0, 203 / 72.0));
        // Exactly one symbol must be found, so stray bars or a second code fail as well.
        EXPECT_EQ(read, QStringList{QStringLiteral("CODE-128:") + code}) << c.saleId;
        EXPECT_EQ(saleIdFromText(code), c.saleId);
    }
}
