/*
 * Tests goods sold by weight: a product's scale code, sale lines priced by an amount read from a
 * price barcode, generated internal barcodes and the scale barcode templates kept in the settings.
 * SetUp opens the administrator's shift so sales can be made. cheese() saves a kilogram product
 * priced 349,90 with a stock of 10, and kop turns kopecks into Money.
 */
#include "domain/sales/barcodes.h"
#include "fixtures/repository_fixture.h"

using namespace vildo;

namespace {

Money kop(qint64 minor)
{
    return Money::fromMinor(minor);
}

class WeighedGoodsTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        repo->openShift(administratorId);
    }

    Product cheese(const QString& scaleCode = QStringLiteral("123"))
    {
        return repo->saveProduct({.name = QStringLiteral("Сыр Российский"),
                                  .unit = QStringLiteral("кг"),
                                  .price = kop(34990),
                                  .cost = kop(20000),
                                  .stock = 10,
                                  .scaleCode = scaleCode});
    }
};

TEST_F(WeighedGoodsTest, ScaleCodeIsStoredWithoutLeadingZerosAndFindsTheActiveProduct)
{
    // Spaces and leading zeros are trimmed when the code is stored.
    const Product product = cheese(QStringLiteral(" 00123 "));
    EXPECT_EQ(product.scaleCode(), QStringLiteral("123"));
    ASSERT_TRUE(repo->productByScaleCode(QStringLiteral("123")));
    EXPECT_EQ(repo->productByScaleCode(QStringLiteral("123"))->id(), product.id());
    EXPECT_FALSE(repo->productByScaleCode(QStringLiteral("124")));

    // The fractional flag makes even a product with the default unit sell in fractions; the кг
    // unit does it too, and a product with neither does not.
    const Product pieces = repo->saveProduct({.name = QStringLiteral("Пакет"), .fractional = true});
    EXPECT_TRUE(pieces.fractional());
    EXPECT_TRUE(pieces.soldInFractions());
    EXPECT_TRUE(product.soldInFractions()); // by its unit
    EXPECT_FALSE(repo->saveProduct({.name = QStringLiteral("Хлеб")}).soldInFractions());

    struct Case
    {
        const char* code;
        const char* error;
    };
    // "0123" trims to the 123 already in use. Letters, all zeros and ten digits break the 1–9
    // digit rule.
    const Case refused[] = {
        {"0123", "Такой код для весов уже используется"},
        {"12a", "Код для весов — от 1 до 9 цифр, не одни нули"},
        {"000", "Код для весов — от 1 до 9 цифр, не одни нули"},
        {"1234567890", "Код для весов — от 1 до 9 цифр, не одни нули"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveProduct(
                          {.name = QStringLiteral("Другой"), .scaleCode = QString::fromUtf8(c.code)});
                  }),
                  QString::fromUtf8(c.error))
            << c.code;
    // Archived goods free their code.
    repo->archiveProduct(product.id());
    // Archiving frees the code: lookups no longer find the product, and a new product may take the
    // same code.
    EXPECT_FALSE(repo->productByScaleCode(QStringLiteral("123")));
    EXPECT_EQ(repo->saveProduct({.name = QStringLiteral("Сыр новый"), .scaleCode = QStringLiteral("123")})
                  .scaleCode(),
              QStringLiteral("123"));
}

TEST_F(WeighedGoodsTest, AnAmountFromAPriceBarcodeIsTheLineTotalThroughSaleReportAndReturn)
{
    const Product product = cheese();
    // 150,00 at 349,90 a kilogram: 0,429 kg, which at the price would be 150,11.
    const double quantity = quantityForAmount(kop(15000), product.priceMoney(), product.name());
    ASSERT_DOUBLE_EQ(quantity, 0.429);
    // Priced back, 0,429 × 349,90 = 150,107…, which rounds to 150,11, so the amount cannot be
    // recovered from the quantity; the line must keep the 150,00 itself.
    ASSERT_EQ(product.priceMoney().multiply(quantity), kop(15011));

    // The first line is charged its barcode amount of 150,00. The second is priced by weight:
    // 0,456 × 349,90 = 159,5544, which rounds to 159,55, for 309,55 in all.
    const Sale sale =
        repo->createSale(kop(40000), {}, {}, {},
                         {CartItem::withAmount(product, quantity, kop(15000)), CartItem(product, 0.456)});
    EXPECT_EQ(sale.totalMoney(), kop(15000 + 15955));
    const QList<SaleLine> lines = repo->saleLines(sale.id());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].amountMoney(), std::optional<Money>(kop(15000)));
    EXPECT_EQ(lines[0].netMoney(), kop(15000));
    EXPECT_FALSE(lines[1].amountMoney());
    EXPECT_EQ(lines[1].netMoney(), kop(15955));
    // Stock drops by the weights sold, whichever way each line was priced.
    EXPECT_DOUBLE_EQ(repo->productsByIds({product.id()}).first().stock(), 10 - 0.429 - 0.456);

    // Bringing the whole weighed line back gives back exactly what it cost.
    repo->returnSaleItems({{.quantity = quantity, .saleItemId = lines[0].id()}}, sale.id(),
                          QStringLiteral("не понравился"));
    // The refund uses the amount the line kept, 150,00, not the 150,11 the quantity would give.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT total_minor FROM sale_returns")).toLongLong(), 15000);
}

TEST_F(WeighedGoodsTest, GeneratedCodesAreValidEan13UnderAPrefixNoScaleTemplateReads)
{
    const QString first = repo->generateUniqueProductCode();
    EXPECT_TRUE(ean13::isValid(first)) << first.toStdString();
    EXPECT_TRUE(first.startsWith(QStringLiteral("29"))) << first.toStdString();
    // A generated code must not be read as a scale barcode under the current templates, or
    // scanning it would give a weight or price instead of the product.
    EXPECT_FALSE(readScaleBarcode(first, repo->scaleTemplates()));

    // The same instant again, with the first code taken by an archived product: another free code.
    repo->archiveProduct(repo->saveProduct({.name = QStringLiteral("Весовой"), .barcode = first}).id());
    // The clock has not moved and the first code is held by an archived product, yet a different
    // valid code comes back.
    const QString second = repo->generateUniqueProductCode();
    EXPECT_NE(second, first);
    EXPECT_TRUE(ean13::isValid(second)) << second.toStdString();

    // The program's earlier "V…" codes are barcodes like any other.
    const Product old =
        repo->saveProduct({.name = QStringLiteral("Старый"), .barcode = QStringLiteral("V1700000000000")});
    // A non-numeric stored barcode is found by an exact lookup like any other.
    ASSERT_TRUE(repo->productByBarcode(QStringLiteral("V1700000000000")));
    EXPECT_EQ(repo->productByBarcode(QStringLiteral("V1700000000000"))->id(), old.id());
}

TEST_F(WeighedGoodsTest, ScaleTemplatesAreKeptInTheSettingsByWhoeverManagesThem)
{
    EXPECT_EQ(repo->scaleTemplates(), scale_templates::defaults());
    const ScaleBarcodeSettings two{.templates = {{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                                 {QStringLiteral("23"), 4, ScaleContent::priceKopecks}}};
    repo->saveScaleBarcodeSettings(two);
    EXPECT_EQ(repo->scaleBarcodeSettings(), two);
    // Saving the templates writes one settings-changed audit entry.
    EXPECT_EQ(auditEntries(AuditAction::settingsChanged).size(), 1);
    // Saved empty, it stays empty rather than falling back to the default.
    repo->saveScaleBarcodeSettings({.templates = {}});
    // An empty template list is kept as empty, not replaced by the defaults.
    EXPECT_TRUE(repo->scaleTemplates().isEmpty());

    // Two templates with the same prefix are refused, even when they encode different content.
    EXPECT_EQ(userErrorOf([&] {
                  repo->saveScaleBarcodeSettings(
                      {.templates = {{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                     {QStringLiteral("22"), 5, ScaleContent::priceKopecks}}});
              }),
              QStringLiteral("Префикс 22 уже занят другим шаблоном весов"));
    // An employee added with default rights cannot save the templates, and the stored empty list
    // is left as it was.
    actAs(addEmployee(QStringLiteral("Борис")));
    EXPECT_EQ(userErrorOf([&] { repo->saveScaleBarcodeSettings(two); }),
              QStringLiteral("Недостаточно прав для этого действия"));
    EXPECT_TRUE(repo->scaleTemplates().isEmpty());

    // A generated code keeps clear of every prefix the templates take.
    db().run(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'scale_barcode_templates'"),
             {QStringLiteral("29;5;weight\n28;5;price")});
    // The setting is written directly with prefixes 29 and 28 taken, so the generator falls back
    // to 27.
    EXPECT_TRUE(repo->generateUniqueProductCode().startsWith(QStringLiteral("27")));
}

} // namespace
