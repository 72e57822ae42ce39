/*
 * Builds receipt PDFs through ReceiptService, using a fixed clock and a PrintingService on a fake
 * platform, then parses them back to check page sizes, pagination, wording and line wrapping. The
 * fixture's sale helper makes receipt 42 with numbered lines of 1 × 10 rubles. Its build helper
 * lays that receipt out in the format the printer settings ask for. The last test prints through
 * the fake platform and saves a picture of the first job beside the test binary.
 */
#include "data/services/receipt_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/test_values.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPdfDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

using vildo::test::plain;

class ReceiptServiceTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::FakePrintPlatform> platform = std::make_shared<test::FakePrintPlatform>();
    // Empty font lists leave the built-in face, as the font test in the printing tests shows.
    PrintingService printing{platform, QStringList{}, QStringList{}};
    ReceiptService receipts{printing,
                            std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)))};

    // The total stays 10 rubles whatever the number of lines; tests overwrite the lines or the
    // total where they need other values.
    static ReceiptData sale(int lines, ShopRequisites shop = {}, PrinterSettings printer = {})
    {
        ReceiptData receipt{.saleId = 42,
                            .createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5)),
                            .total = rub(10),
                            .paymentMethod = QStringLiteral("cash"),
                            .shop = shop,
                            .printer = printer};
        for (int i = 1; i <= lines; ++i)
            receipt.lines.append({QStringLiteral("Товар %1").arg(i), 1, rub(10)});
        return receipt;
    }
    test::PdfPages build(const ReceiptData& receipt)
    {
        return test::readPdf(
            receipts.buildReceipt(receipt, ReceiptService::requestedFormat(receipt.printer)));
    }
};

TEST_F(ReceiptServiceTest, RollWidthFromTheSettingsAndHeightFromTheLines)
{
    struct WidthCase
    {
        std::optional<double> setting;
        double points;
    };
    // Width follows mm × 72 / 25.4: 58 mm gives 164.41 pt and an unset width gives 80 mm (226.77
    // pt). 200 mm comes out as 120 mm (340.16 pt) and 30 mm as 40 mm (113.39 pt), so the width is
    // held between 40 and 120 mm.
    for (const WidthCase& c : {WidthCase{58, 164.41}, WidthCase{200, 340.16}, WidthCase{std::nullopt, 226.77},
                               WidthCase{30, 113.39}}) {
        PrinterSettings printer;
        if (c.setting)
            printer.receiptWidthMm = *c.setting;
        const auto pages = build(sale(1, {}, printer));
        // Page sizes are kept in whole points.
        EXPECT_NEAR(pages.sizes.value(0).width(), c.points, 0.5) << c.setting.value_or(0);
    }
    struct HeightCase
    {
        int lines;
        double millimetres;
    };
    // The cases fit 115 mm plus 15 mm per line: 1 line gives 130 mm and 10 give 265 mm, while 30
    // lines would need 565 mm and stop at 520 mm.
    for (const HeightCase& c : {HeightCase{1, 130}, HeightCase{10, 265}, HeightCase{30, 520}}) {
        const auto pages = build(sale(c.lines));
        ASSERT_EQ(pages.count(), 1) << c.lines;
        EXPECT_NEAR(pages.sizes[0].height(), units::mm(c.millimetres), 0.5) << c.lines;
    }
    // A sheet chosen in the dialog keeps its own size.
    const auto a4 = test::readPdf(receipts.buildReceipt(sale(3), PageFormat::a4(0)));
    // 841.89 pt is the A4 height of 297 mm.
    EXPECT_NEAR(a4.sizes.value(0).height(), 841.89, 0.5);
}

TEST_F(ReceiptServiceTest, ALongReceiptGoesOnOverMorePagesAndLosesNoLine)
{
    // Sixty lines overflow one 520 mm page, and every page, the last one included, keeps the full
    // 80 × 520 mm size.
    const auto pages = build(sale(60));
    ASSERT_GE(pages.count(), 2);
    for (const QSizeF& size : pages.sizes) {
        EXPECT_NEAR(size.width(), units::mm(80), 0.5);
        EXPECT_NEAR(size.height(), units::mm(520), 0.5);
    }
    const QString text = plain(pages.allText());
    for (int i = 1; i <= 60; ++i) {
        // The look-arounds stop "1. Товар 1" from matching inside "11. Товар 11" or "21. Товар
        // 21". A count of exactly one then shows each line printed once, neither lost nor repeated
        // across a page break.
        const QRegularExpression line(QStringLiteral("(?<![0-9])%1\\. Товар %1(?![0-9])").arg(i));
        EXPECT_EQ(text.count(line), 1) << i;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Всего наименований: 60")));
    // The closing notice must land on the final page, after the lines that overflowed.
    EXPECT_TRUE(pages.texts.last().contains(QStringLiteral("НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ")));
}

TEST_F(ReceiptServiceTest, LinesTotalsPaymentChangeAndFooter)
{
    ReceiptData receipt = sale(0, {.shopName = QStringLiteral("Ромашка"),
                                   .inn = QStringLiteral("7701234567"),
                                   .receiptFooter = QString()});
    // 1.5 × 20,00 = 30,00 and 2 × 45,50 = 91,00; the quantity 1.5 prints as 1,50 while 2 prints as
    // 2.
    receipt.lines = {{QStringLiteral("Сыр российский"), 1.5, rub(20)},
                     {QStringLiteral("Хлеб"), 2, Money::fromMinor(4550)}};
    // A discount: the lines add up to 121,00, the receipt to 115,00.
    receipt.total = rub(115);
    // A mixed payment is expected to print as paid by card, and no change line appears while
    // changeDue is unset.
    receipt.paymentMethod = QStringLiteral("mixed");
    const QString text = plain(build(receipt).allText());
    for (const char* expected :
         {"Ромашка", "ИНН 7701234567", "ТОВАРНЫЙ ЧЕК № 42", "от 01.05.2024 09:05", "1. Сыр российский",
          "1,50 × 20,00 руб.", "30,00 руб.", "2 × 45,50 руб.", "91,00 руб.", "Всего наименований: 2", "ИТОГО",
          "115,00 руб.", "картой", "Продавец", "подпись", "расшифровка", "НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Сдача")));
    // An empty footer is printed as it is, not replaced by the default thanks.
    EXPECT_FALSE(text.contains(QStringLiteral("Спасибо")));

    receipt.paymentMethod = QStringLiteral("cash");
    // 1250 minor units print as 12,50 руб. in the change line.
    receipt.changeDue = Money::fromMinor(1250);
    // Never stored: the defaults.
    receipt.shop.receiptFooter = ShopRequisites().receiptFooter;
    receipt.shop.shopName = ShopRequisites().shopName;
    const QString cash = plain(build(receipt).allText());
    for (const char* expected : {"Магазин", "наличными", "Сдача", "12,50 руб.", "Спасибо за покупку!"})
        EXPECT_TRUE(cash.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(ReceiptServiceTest, WordsWiderThanTheRollBreakAcrossLinesAndLoseNothing)
{
    const QString product = QStringLiteral("Сверхпрочнаятермоусадочнаяплёнкадляупаковкиподарков");
    const QString shop = QStringLiteral("Хозтоварыистройматериалы");
    const QString site = QStringLiteral("https://example.com/отзывы/магазин-у-дома/оставить-отзыв-о-покупке");
    ReceiptData receipt = sale(1, {.shopName = shop, .receiptFooter = site}, {.receiptWidthMm = 58});
    // A right-to-left override left in an old sale's name would print it backwards.
    receipt.lines[0].name = QChar(0x202E) + product;
    const QByteArray pdf = receipts.buildReceipt(receipt, ReceiptService::requestedFormat(receipt.printer));
    const auto pages = test::readPdf(pdf);
    ASSERT_EQ(pages.count(), 1);
    const QString text = plain(pages.allText());
    // The lines joined again; the PDF reader reports a hyphen that ends a line as U+FFFE.
    QString joined = text;
    // Whitespace is stripped so that line breaks inside a word no longer split it. A hyphen that
    // ends a line, which the reader reports as U+FFFE, reads as a plain hyphen again, so the site
    // address with its own hyphens can match.
    joined.remove(QRegularExpression(QStringLiteral("\\s"))).replace(QChar(0xFFFE), QLatin1Char('-'));
    for (const QString& word : {product, shop, site})
        EXPECT_TRUE(joined.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(product)) << "the name should go over several lines";

    // Nothing runs past the right margin, off the paper.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    double right = 0;
    // getAllText returns one bounding polygon per text piece on page 0, and the largest right edge
    // is the furthest any glyph reaches.
    for (const QPolygonF& bounds : document.getAllText(0).bounds())
        right = std::max(right, bounds.boundingRect().right());
    // Reaching past 40 mm shows the long words really fill the line; staying within 53 mm plus one
    // point keeps them inside a 5 mm right margin on the 58 mm roll.
    EXPECT_GT(right, units::mm(40));
    EXPECT_LE(right, units::mm(58 - 5) + 1);
}

TEST_F(ReceiptServiceTest, PrintsDirectWhenTheSettingsSaySoAndSavesAPicture)
{
    // Only a listed printer can be printed to directly, so the fake lists the one the settings
    // name.
    platform->listed = QList<PrinterInfo>{{.url = QStringLiteral("till"), .name = QStringLiteral("Касса")}};
    ReceiptData receipt =
        sale(3,
             {.shopName = QStringLiteral("Продукты у дома"),
              .address = QStringLiteral("г. Тверь, ул. Советская, 12")},
             {.printerUrl = QStringLiteral("till"), .directPrint = true, .receiptWidthMm = 58});
    receipt.lines[0].name = QStringLiteral("Молоко «Простоквашино» 3,2 % 930 мл");
    receipt.total = rub(28);
    receipt.changeDue = rub(2);
    ASSERT_TRUE(receipts.printReceipt(receipt));
    ASSERT_EQ(platform->jobs.size(), 1);
    EXPECT_TRUE(platform->jobs[0].direct);
    EXPECT_EQ(platform->jobs[0].jobName, QStringLiteral("Товарный чек"));
    // Receipt jobs ask the platform to use the printer's own settings.
    EXPECT_TRUE(platform->jobs[0].usePrinterSettings);

    // With direct printing off, the second job goes through the dialog, which the fake accepts.
    receipt.printer.directPrint = false;
    ASSERT_TRUE(receipts.printReceipt(receipt));
    EXPECT_FALSE(platform->jobs[1].direct);

    const QString folder =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    // Scale 3 gives a readable picture; the file lands in a screenshots folder beside the test
    // executable.
    EXPECT_TRUE(test::renderPdfPage(platform->jobs[0].pdf, 0, 3)
                    .save(QDir(folder).filePath(QStringLiteral("receipt.png"))));
}

} // namespace
