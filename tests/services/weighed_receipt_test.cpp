/*
 * Checks that a stored sale prints a receipt with weighed goods in kilograms to three decimals,
 * piece goods in "шт" and a price-barcode item at the amount on its label. The test opens a shift
 * and saves three products: a weighed product with a scale code, a piece product and a weighed
 * product sold by amount. It records the sale, builds the receipt PDF through a receipt service on
 * a fake print platform, then searches the extracted text for each line's quantity, price and sum.
 */
#include "data/services/receipt_service.h"
#include "domain/sales/barcodes.h"
#include "fixtures/fake_print_platform.h"
#include "fixtures/pdf_pages.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

// Builds money from kopecks: kop(34990) is 349,90.
Money kop(qint64 minor)
{
    return Money::fromMinor(minor);
}

class WeighedReceiptTest : public test::RepositoryTest
{
};

// The receipt of a sale as it is stored: weighed goods in their unit, a price barcode's amount exact.
TEST_F(WeighedReceiptTest, AWeighedSalesReceiptShowsGramsAndTheBarcodesAmount)
{
    actAs(administratorId);
    repo->openShift(administratorId);
    const Product cheese = repo->saveProduct({.name = QStringLiteral("Сыр Российский"),
                                              .unit = QStringLiteral("кг"),
                                              .price = kop(34990),
                                              .stock = 5,
                                              .scaleCode = QStringLiteral("123")});
    const Product bread = repo->saveProduct({.name = QStringLiteral("Хлеб"), .price = kop(4550), .stock = 5});
    const Product ham = repo->saveProduct(
        {.name = QStringLiteral("Ветчина"), .unit = QStringLiteral("кг"), .price = kop(89900), .stock = 5});
    // 250,00 at 899,00 per kg gives 250 / 899 ≈ 0,27809, shown as 0,278 kg.
    const double hamQuantity = quantityForAmount(kop(25000), ham.priceMoney(), ham.name()); // 0,278 kg
    // 600,00 is the amount paid. The receipt total is 159,55 + 136,50 + 250,00 = 546,05.
    const Sale sale = repo->createSale(
        kop(60000), {}, {}, {},
        {CartItem(cheese, 0.456), CartItem(bread, 3), CartItem::withAmount(ham, hamQuantity, kop(25000))});

    auto platform = std::make_shared<test::FakePrintPlatform>();
    PrintingService printing{platform, QStringList{}, QStringList{}};
    ReceiptService receipts{printing, clock};
    const ReceiptData data = ReceiptData::of(repo->saleDetails(sale.id()));
    QString text =
        test::readPdf(receipts.buildReceipt(data, ReceiptService::requestedFormat(data.printer))).allText();
    // Non-breaking spaces become plain spaces so the expected strings, written with ordinary
    // spaces, can match.
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    for (const char* expected :
         {"0,456 кг × 349,90", "159,55", "3 шт × 45,50", "136,50", "0,278 кг × 899,00", "250,00", "546,05"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // 899,00 × 0,278 would be 249,92: the label's amount stands.
    EXPECT_FALSE(text.contains(QStringLiteral("249,92")));
}

} // namespace
