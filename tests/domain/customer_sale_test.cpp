/*
 * Checks sales to known customers: card codes made from customer ids and read back, phone numbers
 * reduced to a comparable key, the standing percentage discount, and the refusal of credit past a
 * customer's limit.
 */
#include "domain/partners/customer_sale.h"
#include "domain/sales/barcodes.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

using namespace vildo;
using vildo::test::nb;
using vildo::test::rub;

TEST(CustomerSaleTest, CardCodesAreInStoreEan13AndOnlyTheirOwnAreRead)
{
    // A card code is a 13-digit EAN-13 starting with 299 that reads back to the id it was made
    // from.
    for (const qint64 id : {qint64(1), qint64(42), qint64(999999999)}) {
        const QString code = customer_cards::codeOf(id);
        EXPECT_EQ(code.size(), 13);
        EXPECT_TRUE(code.startsWith(QStringLiteral("299")));
        EXPECT_TRUE(ean13::isValid(code)) << code.toStdString();
        EXPECT_EQ(customer_cards::customerIdOf(code), id);
    }
    QString misread = customer_cards::codeOf(42);
    // Swapping the last digit breaks only the check digit, and that alone must be enough to refuse
    // the code.
    misread[12] = misread[12] == u'0' ? u'1' : u'0';
    const QString product = QStringLiteral("4600000000008"); // a valid EAN-13 of another prefix
    const QString zero12 = QStringLiteral("299000000000");
    const QString zero = zero12 + QString::number(ean13::checkDigit(zero12));
    // A misread card, a code with another prefix, id zero, eleven digits and empty text all read
    // as no customer.
    for (const QString& other : {misread, product, zero, QStringLiteral("29900000004"), QString()})
        EXPECT_EQ(customer_cards::customerIdOf(other), std::nullopt) << other.toStdString();
}

TEST(CustomerSaleTest, PhoneKeysIgnoreHowTheNumberIsWritten)
{
    // Both the +7 and 8 forms give the same ten digits, a shorter number keeps all its digits, and
    // text with no digits gives an empty key.
    const struct
    {
        const char* phone;
        const char* key;
    } cases[] = {
        {"+7 (912) 345-67-89", "9123456789"},
        {"8 912 345 67 89", "9123456789"},
        {"9123456789", "9123456789"},
        {"45-67-89", "456789"},
        {"нет", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phoneKey(QString::fromUtf8(c.phone)), QString::fromUtf8(c.key)) << c.phone;
}

TEST(CustomerSaleTest, StandingDiscountRoundsHalfUpAndNeverPassesTheReceipt)
{
    EXPECT_EQ(customerDiscount(rub(1000), 5), rub(50));
    // 5 % of 333,33 is 16,6665.
    EXPECT_EQ(customerDiscount(Money::fromMinor(33333), 5), Money::fromMinor(1667));
    // 2.5 % of 101 kopecks is 2.525, which rounds to 3.
    EXPECT_EQ(customerDiscount(Money::fromMinor(101), 2.5), Money::fromMinor(3));
    // At 100 % the discount is the whole receipt.
    EXPECT_EQ(customerDiscount(rub(80), 100), rub(80));
    EXPECT_EQ(customerDiscount(rub(80), 0), Money());
    EXPECT_EQ(customerDiscount(Money(), 5), Money());
}

TEST(CustomerSaleTest, CreditIsRefusedWithoutALimitOrPastIt)
{
    CustomerAccount account{.customerId = 1, .name = QStringLiteral("Анна"), .charged = rub(800),
                            .repaid = rub(100), .creditLimit = rub(1000)};
    // 700 owed of 1 000: up to 300 more.
    EXPECT_EQ(creditRefusal(account, rub(300)), QString());
    EXPECT_EQ(creditRefusal(account, Money()), QString());
    // One kopeck past the 300 left gives a refusal that names the limit and the room still left.
    EXPECT_EQ(creditRefusal(account, Money::fromMinor(30001)),
              nb("Лимит долга «Анна» — 1_000,00_₽: в долг можно ещё не больше 300,00_₽"));
    // Already past the limit: nothing more.
    account.charged = rub(1200);
    EXPECT_EQ(creditRefusal(account, Money::fromMinor(1)),
              nb("Лимит долга «Анна» — 1_000,00_₽: в долг можно ещё не больше 0,00_₽"));
    // A zero limit allows no credit at all, yet a zero-sum purchase is still not refused.
    account.creditLimit = Money();
    EXPECT_EQ(creditRefusal(account, Money::fromMinor(1)),
              QStringLiteral("Покупателю «Анна» продажа в долг не разрешена"));
    EXPECT_EQ(creditRefusal(account, Money()), QString());
}
