/*
 * Checks the quantity rules applied when a product is added to a sale, and the "number*" prefix
 * typed before a code. Products are built through selectedRow. errorOf runs an action and returns
 * the message of any UserError it throws, or empty text if it throws none, so tests compare the
 * exact text a user sees.
 */
#include "core/errors.h"
#include "domain/sales/sale_quantity.h"
#include "fixtures/record_rows.h"

#include <gtest/gtest.h>

#include <functional>

namespace vildo {
namespace {

Product product(const char* name, const char* unit, bool fractional = false)
{
    return Product::fromMap(test::selectedRow(columns::product, {{"id", qlonglong(1)},
                                                                 {"name", QString::fromUtf8(name)},
                                                                 {"unit", QString::fromUtf8(unit)},
                                                                 {"fractional", fractional ? 1 : 0}}));
}

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UserError& error) {
        return error.message();
    }
    return {};
}

// With unit "кг", a quantity is rounded to three decimals: 0.4566 → 0.457. Counted goods must be
// whole, but 3.0000000001 is accepted as 3. The fractional flag lets any unit take fractions, such
// as 1.25.
TEST(SaleQuantity, WeighedGoodsTakeGramsCountedGoodsStayWhole)
{
    const Product cheese = product("Сыр", "кг");
    const Product bread = product("Хлеб", "шт");
    const Product cable = product("Кабель", "бухта", true);
    struct Case
    {
        const Product* product;
        double wanted;
        double kept;
    };
    const Case cases[] = {
        {&cheese, 0.456, 0.456}, {&cheese, 0.4566, 0.457},  {&cheese, 2, 2},
        {&bread, 3, 3},          {&bread, 3.0000000001, 3}, // a sum's rounding error is still whole
        {&cable, 1.25, 1.25},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(saleQuantity(*c.product, c.wanted), c.kept) << c.product->name().toStdString();

    EXPECT_EQ(errorOf([&] { saleQuantity(bread, 0.5); }),
              QStringLiteral("«Хлеб» продаётся только целым количеством"));
    // Zero, negatives, NaN and 0.0004, which rounds to 0.000, are all refused with the same
    // must-be-positive message.
    for (const double wanted : {0.0, -1.0, 0.0004, std::nan("")})
        EXPECT_EQ(errorOf([&] { saleQuantity(cheese, wanted); }),
                  QStringLiteral("Количество должно быть больше нуля"))
            << wanted;
}

TEST(SaleQuantity, APrefixIsANumberAndAStar)
{
    struct Case
    {
        const char* text;
        double quantity;
        const char* rest;
    };
    // A prefix is optional spaces, a number written with a dot or comma, and a star; the trimmed
    // text after it is rest, which can be a long barcode.
    const Case read[] = {
        {"3*", 3, ""},
        {"0,456*", 0.456, ""},
        {"2.5*4600000000000", 2.5, "4600000000000"},
        {" 12 * молоко", 12, "молоко"},
    };
    for (const Case& c : read) {
        const auto prefix = quantityPrefix(QString::fromUtf8(c.text));
        ASSERT_TRUE(prefix) << c.text;
        EXPECT_DOUBLE_EQ(prefix->quantity, c.quantity) << c.text;
        EXPECT_EQ(prefix->rest, QString::fromUtf8(c.rest)) << c.text;
    }
    // No star, a leading star or a non-number before the star gives no prefix. "0*", by contrast,
    // throws the must-be-positive error.
    for (const char* text : {"*3", "молоко", "4600000000000", "a*b", ""})
        EXPECT_FALSE(quantityPrefix(QString::fromUtf8(text))) << text;
    EXPECT_EQ(errorOf([] { quantityPrefix(QStringLiteral("0*")); }),
              QStringLiteral("Количество должно быть больше нуля"));
}

} // namespace
} // namespace vildo
