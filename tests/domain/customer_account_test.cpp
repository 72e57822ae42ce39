/*
 * Checks a customer's account: the balance and credit derived from its money totals, the stored
 * codes of payment kinds, and a statement sorted by time with a running balance.
 */
#include "domain/partners/customer_account.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

TEST(CustomerAccountTest, BalanceCreditAndLimit)
{
    struct Case
    {
        const char* label;
        CustomerAccount account;
        qint64 balance;
        bool inDebt;
        bool advance;
        qint64 available;
        bool overLimit;
    };
    // Balance is charged − repaid − advances + refunds, so an advance makes it negative. Available
    // credit is the limit minus the balance, never below zero: 3000 − 2500 = 500 and 1000 − (−200)
    // = 1200. With no limit it is 0, and the account is never over a limit.
    const Case cases[] = {
        {"nothing yet, limit 5000", {.creditLimit = rub(5000)}, 0, false, false, 5000, false},
        {"an advance", {.advances = rub(1000)}, -1000, false, true, 0, false},
        {"advance refunded", {.advances = rub(1000), .refunds = rub(1000)}, 0, false, false, 0, false},
        {"over the limit", {.charged = rub(3500), .creditLimit = rub(3000)}, 3500, true, false, 0, true},
        {"partly repaid",
         {.charged = rub(3500), .repaid = rub(1000), .creditLimit = rub(3000)},
         2500,
         true,
         false,
         500,
         false},
        {"no limit, any debt", {.charged = rub(99999)}, 99999, true, false, 0, false},
        {"advance under a limit",
         {.advances = rub(200), .creditLimit = rub(1000)},
         -200,
         false,
         true,
         1200,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.account.balanceMoney(), rub(c.balance)) << c.label;
        EXPECT_EQ(c.account.isInDebt(), c.inDebt) << c.label;
        EXPECT_EQ(c.account.hasAdvance(), c.advance) << c.label;
        EXPECT_EQ(c.account.availableCreditMoney(), rub(c.available)) << c.label;
        EXPECT_EQ(c.account.isOverLimit(), c.overLimit) << c.label;
    }
}

TEST(CustomerAccountTest, KindsReadBackByTheirTextAndUnknownTextsAreRepayments)
{
    // Each kind's code must read back as that kind; an unknown or empty code falls back to
    // repayment.
    for (CustomerPaymentKind kind :
         {CustomerPaymentKind::repayment, CustomerPaymentKind::advance, CustomerPaymentKind::refund})
        EXPECT_EQ(customerPaymentKindFromCode(customerPaymentKindCode(kind)), kind);
    EXPECT_EQ(customerPaymentKindFromCode(QStringLiteral("bonus")), CustomerPaymentKind::repayment);
    EXPECT_EQ(customerPaymentKindFromCode(QString()), CustomerPaymentKind::repayment);
    EXPECT_EQ(customerPaymentKindTitle(CustomerPaymentKind::refund),
              QStringLiteral("Возврат денег покупателю"));
}

TEST(CustomerAccountTest, StatementIsSortedByTimeWithARunningBalance)
{
    const QDateTime day(QDate(2024, 5, 1), QTime(10, 0));
    // The lines are given out of order. Sorted by time, 700 charged gives 700, 500 paid leaves
    // 200, and the 100 refund is charged, raising it to 300.
    const auto lines = withRunningBalance({
        {.at = day.addDays(2), .title = QStringLiteral("Возврат денег покупателю"), .charged = rub(100)},
        {.at = day, .title = QStringLiteral("Покупка в долг"), .charged = rub(700)},
        {.at = day.addDays(1), .title = QStringLiteral("Погашение долга"), .paid = rub(500)},
    });
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].title, QStringLiteral("Покупка в долг"));
    EXPECT_EQ(lines[0].balance, rub(700));
    EXPECT_EQ(lines[1].balance, rub(200));
    EXPECT_EQ(lines[2].balance, rub(300));
}

} // namespace
