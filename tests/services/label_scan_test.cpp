#include "data/services/label_print_service.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/record_rows.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>
#include <zbar.h>

using namespace vildo;

namespace {

struct Read
{
    QString kind; // "EAN-13", "QR-Code"…
    QString text;
    QRect where; // the pixels the decoder found it on
};

// What ZBar reads on the image.
QList<Read> scanned(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray packed;
    for (int y = 0; y < gray.height(); ++y)
        packed.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());
    zbar::Image image(unsigned(gray.width()), unsigned(gray.height()), "Y800", packed.constData(),
                      unsigned(packed.size()));
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    scanner.scan(image);
    QList<Read> found;
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        QPolygon points;
        for (auto point = symbol->point_begin(); point != symbol->point_end(); ++point)
            points << QPoint((*point).x, (*point).y);
        found.append({QString::fromStdString(symbol->get_type_name()),
                      QString::fromStdString(symbol->get_data()), points.boundingRect()});
    }
    return found;
}

// The widths in pixels of the bars and spaces along the row through the middle of this area, the first
// and the last left out as the area may cut them.
QList<int> runs(const QImage& picture, const QRect& area)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const int y = area.center().y();
    QList<int> widths;
    bool dark = qGray(gray.pixel(area.left(), y)) < 128;
    int width = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        const bool here = qGray(gray.pixel(x, y)) < 128;
        if (here != dark) {
            widths.append(width);
            width = 0;
            dark = here;
        }
        ++width;
    }
    return widths.mid(1);
}

class LabelScanTest : public testing::Test
{
protected:
    PrintingService printing{std::make_shared<test::FakePrintPlatform>(), QStringList{}, QStringList{}};
    LabelPrintService labels{printing};
};

// Printed as a 203 dpi thermal printer prints them, at the label's real size, the bars and the QR code
// read back as the product's code by a decoder of their own, on an everyday label and on the smallest one
// the program lets through for that code.
TEST_F(LabelScanTest, ATillScannerAndAPhoneReadTheCodeAtThePrintersResolution)
{
    struct Case
    {
        const char* code;
        const char* symbol;
        const char* unit;
        const char* price;
    };
    const Case cases[] = {
        {"4006381333931", "EAN-13", "кг", "459,00 руб./кг"},
        {"96385074", "EAN-8", "шт", "459,00 руб."},
        {"V1715000000000", "CODE-128", "шт", "459,00 руб."},
    };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const Product cheese = Product::fromMap(test::selectedRow(
            columns::product, {{QStringLiteral("id"), 1},
                               {QStringLiteral("name"), QStringLiteral("Сыр российский 50 %")},
                               {QStringLiteral("barcode"), code},
                               {QStringLiteral("sku"), QStringLiteral("СР-50")},
                               {QStringLiteral("unit"), QString::fromUtf8(c.unit)},
                               {QStringLiteral("price_minor"), 45900}}));

        LabelTemplate everyday{.width = 58, .height = 40};
        // The sentence for a label far too small names the smallest size that holds it all.
        LabelTemplate smallest{.width = 20, .height = 20};
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("(\\d+)×(\\d+) мм$"))
                                                 .match(labels.fitError(smallest, {cheese}));
        ASSERT_TRUE(size.hasMatch()) << c.code;
        smallest.width = size.captured(1).toDouble();
        smallest.height = size.captured(2).toDouble();

        for (const LabelTemplate& t : {everyday, smallest}) {
            const QString where = QStringLiteral("%1 on %2×%3 mm").arg(code).arg(t.width).arg(t.height);
            ASSERT_EQ(labels.fitError(t, {cheese}), QString()) << where.toStdString();
            const QByteArray pdf = labels.buildLabels({cheese}, t);
            EXPECT_TRUE(test::readPdf(pdf).allText().contains(QString::fromUtf8(c.price)))
                << where.toStdString();
            const QImage printed = test::renderPdfPage(pdf, 0, 203 / 72.0);
            const QList<Read> found = scanned(printed);
            ASSERT_EQ(found.size(), 2) << where.toStdString();
            const Read bars = found[0].kind == QStringLiteral("QR-Code") ? found[1] : found[0];
            const Read qr = found[0].kind == QStringLiteral("QR-Code") ? found[0] : found[1];
            EXPECT_EQ(bars.kind, QString::fromLatin1(c.symbol)) << where.toStdString();
            EXPECT_EQ(bars.text, code) << where.toStdString();
            EXPECT_EQ(qr.text, code) << where.toStdString();
            // Every bar and space is a whole number of modules of the same whole number of dots.
            const QList<int> widths = runs(printed, bars.where);
            ASSERT_GT(widths.size(), 20) << where.toStdString();
            const int module = *std::min_element(widths.cbegin(), widths.cend());
            EXPECT_GE(module, 2) << where.toStdString();
            for (int width : widths)
                EXPECT_EQ(width % module, 0) << where.toStdString() << " " << width << " of " << module;
        }
    }
}

} // namespace
