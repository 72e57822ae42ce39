/*
 * Tests the supplier ledger: payment kind codes and titles, the balance owed, debt and
 * credit-limit checks, the overdue part, and a dated statement. An account is a plain aggregate
 * whose totals move through addPayments and setOverdueReceipts. SupplierStatement::build sorts raw
 * lines by time and runs a balance from the opening figure.
 */
#include "domain/partners/supplier_account.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

// Noon on a given day of one fixed month, so statement lines can be placed by day alone.
QDateTime at(int day, int hour = 12)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0));
}

TEST(SupplierAccountTest, KindsReadBackByExactText)
{
    for (SupplierPaymentKind kind : {SupplierPaymentKind::payment, SupplierPaymentKind::advance,
                                     SupplierPaymentKind::refund, SupplierPaymentKind::adjustment})
        EXPECT_EQ(supplierPaymentKindFromCode(supplierPaymentKindCode(kind)), kind);
    // Codes are matched exactly: a change of case, a leading space, empty text or an unknown word
    // all fall back to an ordinary payment.
    for (const char* other : {"Refund", "ADVANCE", "", "bonus", " refund"})
        EXPECT_EQ(supplierPaymentKindFromCode(QString::fromUtf8(other)), SupplierPaymentKind::payment)
            << other;
    EXPECT_EQ(supplierPaymentKindFromCode(QString()), SupplierPaymentKind::payment);
    EXPECT_EQ(supplierPaymentKindTitle(SupplierPaymentKind::refund),
              QStringLiteral("Возврат денег от поставщика"));
    EXPECT_EQ(supplierPaymentKindTitle(SupplierPaymentKind::adjustment),
              QStringLiteral("Корректировка расчётов"));
}

TEST(SupplierAccountTest, BalanceDebtAndCreditLimit)
{
    struct Case
    {
        const char* label;
        SupplierAccount account;
        Money balance;
        bool inDebt;
        bool exceeds;
    };
    // In the everything row, 10000 received less 1000 returned, 2000 paid and 500 advances, with a
    // −300 adjustment added, leaves 6200. Debt means a positive balance; the limit is exceeded
    // only strictly above it, and never when it is zero.
    const Case cases[] = {
        {"nothing yet", {}, Money(), false, false},
        {"at the limit", {.received = rub(12500), .creditLimit = rub(12500)}, rub(12500), true, false},
        {"a kopeck over",
         {.received = rub(12500) + Money::fromMinor(1), .creditLimit = rub(12500)},
         Money::fromMinor(1250001),
         true,
         true},
        {"no limit", {.received = rub(99999)}, rub(99999), true, false},
        {"everything",
         {.received = rub(10000),
          .returned = rub(1000),
          .paid = rub(2000),
          .advances = rub(500),
          .adjustments = rub(-300)},
         rub(6200),
         true,
         false},
        {"an advance held", {.advances = rub(700), .creditLimit = rub(100)}, rub(-700), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.account.balanceMoney(), c.balance) << c.label;
        EXPECT_EQ(c.account.isInDebt(), c.inDebt) << c.label;
        EXPECT_EQ(c.account.exceedsCreditLimit(), c.exceeds) << c.label;
        // No overdue receipts are set, so no case has an overdue amount.
        EXPECT_FALSE(c.account.hasOverdue()) << c.label;
    }
}

TEST(SupplierAccountTest, PaymentsOfEachKindMoveTheirTotal)
{
    SupplierAccount account{.received = rub(5000)};
    // A payment adds to paid, taking the balance from 5000 to 3000.
    account.addPayments(SupplierPaymentKind::payment, rub(2000));
    EXPECT_EQ(account.balanceMoney(), rub(3000));
    // Money back from the supplier lowers what counts as paid, so the debt grows again.
    account.addPayments(SupplierPaymentKind::refund, rub(500));
    EXPECT_EQ(account.paid, rub(1500));
    EXPECT_EQ(account.balanceMoney(), rub(3500));
    // An advance lowers the balance by its own total: 3500 less 1000 is 2500.
    account.addPayments(SupplierPaymentKind::advance, rub(1000));
    EXPECT_EQ(account.balanceMoney(), rub(2500));
    account.addPayments(SupplierPaymentKind::adjustment, rub(-300));
    EXPECT_EQ(account.adjustments, rub(-300));
    EXPECT_EQ(account.balanceMoney(), rub(2200));
}

TEST(SupplierAccountTest, OverdueIsTheBalanceUpToTheOverdueReceipts)
{
    struct Case
    {
        qint64 balance;
        qint64 overdueReceipts;
        qint64 overdue;
    };
    // Overdue is the balance clamped between zero and the overdue receipts: 9000 against 8000
    // gives 8000, and a negative or zero balance gives nothing.
    const Case cases[] = {
        {5000, 8000, 5000}, {9000, 8000, 8000}, {-100, 8000, 0}, {0, 8000, 0}, {3000, 0, 0}};
    for (const Case& c : cases) {
        SupplierAccount account{.received = rub(c.balance)};
        account.setOverdueReceipts(rub(c.overdueReceipts));
        EXPECT_EQ(account.overdue, rub(c.overdue)) << c.balance << " " << c.overdueReceipts;
        EXPECT_EQ(account.hasOverdue(), c.overdue > 0) << c.balance;
    }
}

TEST(SupplierAccountTest, StatementSortsLinesAndRunsTheBalanceFromTheOpening)
{
    const SupplierStatement empty =
        SupplierStatement::build(7, QStringLiteral("Молокозавод"), at(1), at(31), rub(250), {});
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_EQ(empty.closingMoney(), rub(250));

    // Lines go in out of time order; the expected table shows them sorted.
    const SupplierStatement statement = SupplierStatement::build(
        7, QStringLiteral("Молокозавод"), at(1), at(31), rub(100),
        {SupplierStatementLine::payment(at(10), SupplierPaymentKind::payment, QStringLiteral("п/п 12"),
                                        rub(1500)),
         SupplierStatementLine::receipt(at(2), QStringLiteral("ПН-2024-000001"), rub(2000)),
         SupplierStatementLine::payment(at(20), SupplierPaymentKind::adjustment, QStringLiteral("акт"),
                                        rub(-300)),
         SupplierStatementLine::payment(at(15), SupplierPaymentKind::refund, QStringLiteral("возврат"),
                                        rub(500))});

    struct Expected
    {
        QDateTime at;
        QString title;
        QString reference;
        Money debt;
        Money paid;
        Money balance;
    };
    // From the opening 100, the receipt adds 2000 to reach 2100 and the payment takes 1500 to
    // leave 600. The supplier's refund sits in the debt column and adds 500, reaching 1100.
    const Expected expected[] = {
        {at(2), QStringLiteral("Поступление товара"), QStringLiteral("ПН-2024-000001"), rub(2000), Money(),
         rub(2100)},
        {at(10), QStringLiteral("Оплата поставщику"), QStringLiteral("п/п 12"), Money(), rub(1500), rub(600)},
        {at(15), QStringLiteral("Возврат денег от поставщика"), QStringLiteral("возврат"), rub(500), Money(),
         rub(1100)},
        // A negative adjustment is a negative payment: it raises this balance.
        {at(20), QStringLiteral("Корректировка расчётов"), QStringLiteral("акт"), Money(), rub(-300),
         rub(1400)},
    };
    ASSERT_EQ(statement.lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const SupplierStatementLine& line = statement.lines[i];
        EXPECT_EQ(line.at, expected[i].at) << i;
        EXPECT_EQ(line.title, expected[i].title) << i;
        EXPECT_EQ(line.reference, expected[i].reference) << i;
        EXPECT_EQ(line.debt, expected[i].debt) << i;
        EXPECT_EQ(line.paid, expected[i].paid) << i;
        EXPECT_EQ(line.balance, expected[i].balance) << i;
    }
    EXPECT_EQ(statement.closingMoney(), rub(1400));
    // Debts total 2000 plus 500; payments total 1500 less the 300 adjustment, 1200.
    EXPECT_EQ(statement.debtTotalMoney(), rub(2500));
    EXPECT_EQ(statement.paidTotalMoney(), rub(1200));
    // The closing figure must equal the opening plus debts less payments.
    EXPECT_EQ(statement.opening + statement.debtTotalMoney() - statement.paidTotalMoney(),
              statement.closingMoney());
}

} // namespace
