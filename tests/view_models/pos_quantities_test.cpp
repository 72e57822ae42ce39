#include "domain/sales/barcodes.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

Money kop(qint64 minor)
{
    return Money::fromMinor(minor);
}

// A scale code laid out by a template: prefix, code and value, then the check digit.
QString scaleCode(const QString& first12)
{
    return first12 + QString::number(ean13::checkDigit(first12));
}

class PosQuantitiesTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    Product milk, cheese;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
        milk = repo->saveProduct({.name = QStringLiteral("Молоко"),
                                  .barcode = QStringLiteral("4600000000017"),
                                  .price = kop(8990),
                                  .stock = 24});
        cheese = repo->saveProduct({.name = QStringLiteral("Сыр Российский"),
                                    .barcode = QStringLiteral("4600000000024"),
                                    .unit = QStringLiteral("кг"),
                                    .price = kop(34990),
                                    .stock = 5,
                                    .scaleCode = QStringLiteral("123")});
    }

    double quantityOf(const Product& product) const
    {
        for (const CartItem& item : pos->cart()) {
            if (item.product().id() == product.id())
                return item.quantity();
        }
        return 0;
    }
};

TEST_F(PosQuantitiesTest, AStarredNumberIsTheQuantityOfTheNextScanOrChoice)
{
    QSignalSpy spy(pos.get(), &PosViewModel::changed);
    EXPECT_TRUE(pos->takeQuantityPrefix(QStringLiteral("3*")));
    EXPECT_EQ(pos->pendingQuantity(), std::optional<double>(3));
    EXPECT_EQ(spy.count(), 1);
    pos->addScanned(QStringLiteral("4600000000017"));
    EXPECT_DOUBLE_EQ(quantityOf(milk), 3);
    EXPECT_FALSE(pos->pendingQuantity()); // used up
    pos->addScanned(QStringLiteral("4600000000017"));
    EXPECT_DOUBLE_EQ(quantityOf(milk), 4);

    // Typed and scanned in one text, and on a weighed product to the gram.
    pos->addScanned(QStringLiteral("0,456*4600000000024"));
    EXPECT_DOUBLE_EQ(quantityOf(cheese), 0.456);
    EXPECT_EQ(pos->cart().last().totalMoney(), kop(15955)); // 349,90 × 0,456 = 159,5544

    // A choice from the search takes it too; Esc drops it.
    EXPECT_TRUE(pos->takeQuantityPrefix(QStringLiteral("2*")));
    pos->add(milk);
    EXPECT_DOUBLE_EQ(quantityOf(milk), 6);
    EXPECT_TRUE(pos->takeQuantityPrefix(QStringLiteral("5*")));
    pos->clearPendingQuantity();
    pos->add(milk);
    EXPECT_DOUBLE_EQ(quantityOf(milk), 7);

    // Anything else is not a quantity and changes nothing.
    for (const char* text : {"молоко", "*3", "3*молоко", "4600000000017"})
        EXPECT_FALSE(pos->takeQuantityPrefix(QString::fromUtf8(text))) << text;
    EXPECT_EQ(userErrorOf([&] { pos->takeQuantityPrefix(QStringLiteral("0*")); }),
              QStringLiteral("Количество должно быть больше нуля"));
    EXPECT_FALSE(pos->pendingQuantity());
}

TEST_F(PosQuantitiesTest, AFractionOfGoodsSoldWholeIsRefusedAndNothingAdded)
{
    pos->takeQuantityPrefix(QStringLiteral("0,5*"));
    EXPECT_EQ(userErrorOf([&] { pos->addScanned(QStringLiteral("4600000000017")); }),
              QStringLiteral("«Молоко» продаётся только целым количеством"));
    EXPECT_TRUE(pos->cart().isEmpty());
    EXPECT_FALSE(pos->pendingQuantity()); // never lands on the next product

    pos->add(milk);
    EXPECT_EQ(userErrorOf([&] { pos->setQuantity(milk.id(), 2.5); }),
              QStringLiteral("«Молоко» продаётся только целым количеством"));
    EXPECT_DOUBLE_EQ(quantityOf(milk), 1);
    // More than the stock is refused with the stock, also when typed.
    pos->takeQuantityPrefix(QStringLiteral("30*"));
    EXPECT_EQ(userErrorOf([&] { pos->add(milk); }), QStringLiteral("В наличии только 24\u00A0шт"));
    EXPECT_DOUBLE_EQ(quantityOf(milk), 1);
}

TEST_F(PosQuantitiesTest, ALineTakesATypedQuantityInItsUnit)
{
    pos->add(cheese);
    pos->add(milk);
    pos->setQuantity(cheese.id(), 1.2345); // kept to the gram
    EXPECT_DOUBLE_EQ(quantityOf(cheese), 1.235);
    pos->setQuantity(milk.id(), 12);
    EXPECT_DOUBLE_EQ(quantityOf(milk), 12);
    EXPECT_EQ(pos->totalMoney(), kop(43213 + 107880)); // 349,90 × 1,235 = 432,1265
}

TEST_F(PosQuantitiesTest, WeightAndPriceBarcodesAddTheScaleProductWithTheirExactTotals)
{
    // The default template: 22, five digits of the scale code, five of grams.
    pos->addScanned(scaleCode(QStringLiteral("220012300456")));
    ASSERT_EQ(pos->cart().size(), 1);
    EXPECT_DOUBLE_EQ(quantityOf(cheese), 0.456);
    EXPECT_EQ(pos->totalMoney(), kop(15955));

    // The same layout holding kopecks: 150,00 is 0,429 kg, and the line costs 150,00, not 150,11.
    repo->saveScaleBarcodeSettings({.templates = {{QStringLiteral("22"), 5, ScaleContent::weightGrams},
                                                  {QStringLiteral("23"), 5, ScaleContent::priceKopecks}}});
    pos->clear();
    pos->addScanned(scaleCode(QStringLiteral("230012315000")));
    EXPECT_DOUBLE_EQ(quantityOf(cheese), 0.429);
    EXPECT_EQ(pos->totalMoney(), kop(15000));
    // A second label adds to the line and the amounts stay exact.
    pos->addScanned(scaleCode(QStringLiteral("230012320000")));
    EXPECT_DOUBLE_EQ(quantityOf(cheese), 0.429 + 0.572);
    EXPECT_EQ(pos->totalMoney(), kop(35000));

    // The sale takes exactly what the labels say.
    repo->openShift(administratorId);
    const Sale sale = pos->checkout(kop(35000), {}, {}, {});
    EXPECT_EQ(sale.totalMoney(), kop(35000));
}

TEST_F(PosQuantitiesTest, BadScaleAndShopCodesAreRefusedWithASentence)
{
    const QString good = scaleCode(QStringLiteral("220012300456"));
    const QString bad = good.left(12) + QString::number((good.at(12).digitValue() + 1) % 10);
    EXPECT_EQ(userErrorOf([&] { pos->addScanned(bad); }),
              QStringLiteral("Штрихкод %1 считан с ошибкой: неверная контрольная цифра").arg(bad));
    EXPECT_EQ(userErrorOf([&] { pos->addScanned(scaleCode(QStringLiteral("220099900456"))); }),
              QStringLiteral("Нет товара с кодом весов 999"));
    EXPECT_TRUE(pos->cart().isEmpty());
    // Not a code at all: left for the search.
    EXPECT_FALSE(pos->addScanned(QStringLiteral("молоко")));

    // Codes the program makes for goods without one scan like any other.
    const QString made = repo->generateUniqueProductCode();
    EXPECT_TRUE(ean13::isValid(made));
    const Product tea =
        repo->saveProduct({.name = QStringLiteral("Чай развесной"), .barcode = made, .stock = 3});
    ASSERT_TRUE(pos->addScanned(made));
    EXPECT_DOUBLE_EQ(quantityOf(tea), 1);
}

} // namespace
