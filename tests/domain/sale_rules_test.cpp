/*
 * Table-driven tests pin the money rules of a sale: spreading a receipt discount over its lines,
 * splitting a payment into cash due, change and total paid, refunding returns of a line in
 * kopecks, and sizing the cash part of a refund. The last test checks the wording of an
 * over-return refusal. Each table row is fed to the rule and checked field by field, with the row
 * label streamed into any failure message.
 */
#include "core/errors.h"
#include "domain/sales/sale_rules.h"
#include "fixtures/record_rows.h"

#include <gtest/gtest.h>

namespace vildo {
namespace {

// Builds amounts from whole kopecks, so every table value is an exact integer rather than a
// rounded fraction of a rouble.
Money kop(qint64 minor)
{
    return Money::fromMinor(minor);
}

// Flattens shares to plain kopeck counts so a failed comparison prints readable numbers.
QList<qint64> minors(const QList<Money>& amounts)
{
    QList<qint64> result;
    for (const Money& amount : amounts)
        result.append(amount.minor());
    return result;
}

TEST(ReceiptDiscount, SpreadsInProportionWithLeftoverKopecksOnTheFirstPayingLines)
{
    struct Case
    {
        const char* label;
        qint64 discount;
        QList<qint64> amounts;
        QList<qint64> shares;
    };
    // Three equal lines get 33 each, and the one kopeck left of 100 goes to the first line, giving
    // 34, 33, 33.
    const Case cases[] = {
        {"three equal lines", 100, {1000, 1000, 1000}, {34, 33, 33}},
        {"no discount", 0, {1000, 0, 500}, {0, 0, 0}},
        {"in proportion", 300, {1000, 2000}, {100, 200}},
        {"the whole net", 2500, {1000, 1500}, {1000, 1500}},
        // A line that is already free takes nothing, not even a leftover kopeck.
        {"a free first line", 3, {0, 100, 100}, {0, 2, 1}},
        {"one line", 7, {999}, {7}},
    };
    for (const Case& c : cases) {
        QList<Money> amounts;
        for (qint64 amount : c.amounts)
            amounts.append(kop(amount));
        // One share comes back per amount, in line order, with zeros kept for free lines.
        const QList<Money> shares = spreadReceiptDiscount(kop(c.discount), amounts);
        EXPECT_EQ(minors(shares), c.shares) << c.label;
        // Whatever the rounding, the shares must add up to the discount exactly, so no kopeck is
        // lost or invented.
        EXPECT_EQ(Money::sum(shares), kop(c.discount)) << c.label;
    }
}

TEST(PaymentSplit, CashCardAndMixedWithChange)
{
    struct Case
    {
        const char* label;
        qint64 total, cash, cashless;
        PaymentMethod method;
        qint64 cashDue, change, paid;
    };
    // In the mixed row the cashless 50000 covers part of 75000, so 25000 is due in cash; of the
    // 100000 cash handed over, 75000 is change, and paid is cash plus cashless, 150000.
    const Case cases[] = {
        {"cash with change", 75000, 100000, 0, PaymentMethod::cash, 75000, 25000, 100000},
        {"exact card", 75000, 0, 75000, PaymentMethod::card, 0, 0, 75000},
        {"card and spare cash is all change", 75000, 500, 75000, PaymentMethod::card, 0, 500, 75500},
        {"mixed", 75000, 100000, 50000, PaymentMethod::mixed, 25000, 75000, 150000},
        {"nothing to pay", 0, 300, 0, PaymentMethod::cash, 0, 300, 300},
    };
    for (const Case& c : cases) {
        const PaymentSplit split = splitPayment(kop(c.total), kop(c.cash), kop(c.cashless));
        EXPECT_EQ(split.method, c.method) << c.label;
        EXPECT_EQ(split.cashDue, kop(c.cashDue)) << c.label;
        EXPECT_EQ(split.change, kop(c.change)) << c.label;
        EXPECT_EQ(split.paid, kop(c.paid)) << c.label;
    }

    // Returns the refusal text, or an empty string when no UserError is thrown, so a missing
    // refusal fails the comparison.
    const auto refusal = [](qint64 total, qint64 cash, qint64 cashless) {
        try {
            splitPayment(kop(total), kop(cash), kop(cashless));
        } catch (const UserError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(1000, 0, 1001), QStringLiteral("Безналичная часть больше суммы чека"));
    // The message quotes the cash still required, 100000 less 50000 cashless, not the shortfall
    // against the 9999 offered.
    EXPECT_EQ(refusal(100000, 9999, 50000),
              QStringLiteral("Недостаточно оплаты: требуется 500,00\u00A0₽"));
}

TEST(LineRefund, ReturnsAddUpToWhatTheLinePaidAndNeverMore)
{
    struct Case
    {
        const char* label;
        qint64 net;
        double sold;
        QList<double> returns;
        QList<qint64> refunds;
    };
    // Each return is its share of the net rounded half up, and the return that finishes the line
    // gets exactly what is left: 2900 × 2/3 = 1933.33 gives 1933, then 967.
    const Case cases[] = {
        // 3 × 10,00 less 1,00: per-unit rounding would give back 29,01.
        {"one by one", 2900, 3, {1, 1, 1}, {967, 967, 966}},
        {"all at once", 2900, 3, {3}, {2900}},
        {"two then the rest", 2900, 3, {2, 1}, {1933, 967}},
        {"halves", 2999, 1.5, {0.75, 0.75}, {1500, 1499}},
        // Half-up rounding of tiny parts would pass the net; the rest of the line is capped at what is left.
        {"capped", 5, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"within the tolerance counts as the rest", 1000, 2, {1, 1 - 5e-10}, {500, 500}},
        {"a free line", 0, 2, {1, 1}, {0, 0}},
    };
    // The running returned quantity and refunded money are passed into every call, because each
    // refund depends on what earlier returns already took.
    for (const Case& c : cases) {
        double returned = 0;
        Money refunded;
        QList<qint64> refunds;
        for (double quantity : c.returns) {
            const Money back = lineRefund(kop(c.net), c.sold, returned, quantity, refunded);
            refunds.append(back.minor());
            returned += quantity;
            refunded = refunded + back;
        }
        EXPECT_EQ(refunds, c.refunds) << c.label;
    }
}

// The cash part is the refund capped at the cash the sale took less cash already refunded, and it
// never goes below zero: with 500 taken and 700 refunded before, nothing more comes back in cash.
TEST(LineRefund, CashPartIsWhatTheSaleTookInCashLessEarlierCashRefunds)
{
    struct Case
    {
        qint64 refund, saleCash, before, cash;
    };
    const Case cases[] = {
        {1000, 5000, 0, 1000}, {1000, 500, 0, 500}, {1000, 5000, 4500, 500},
        {1000, 0, 0, 0},       {1000, 500, 700, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cashRefundPart(kop(c.refund), kop(c.saleCash), kop(c.before)), kop(c.cash))
            << c.refund << " " << c.saleCash << " " << c.before;
}

// The allowed quantity is sold less returned. Fractional quantities are written with three
// decimals and a decimal comma, whole ones bare, as 1,500 beside 2.
TEST(LineRefund, OverReturnMessageWritesWholeAndFractionalQuantities)
{
    const SaleLine whole = SaleLine::fromMap(test::selectedRow(
        columns::saleLine,
        {{"id", qlonglong(1)}, {"name", QStringLiteral("Хлеб")}, {"qty", 3.0}, {"returned_qty", 1.0}}));
    EXPECT_EQ(overReturnMessage(whole),
              QStringLiteral("По позиции «Хлеб» можно вернуть не больше 2 — продано 3, уже возвращено 1"));
    const SaleLine weighed = SaleLine::fromMap(test::selectedRow(
        columns::saleLine,
        {{"id", qlonglong(2)}, {"name", QStringLiteral("Сыр")}, {"qty", 2.0}, {"returned_qty", 0.5}}));
    EXPECT_EQ(
        overReturnMessage(weighed),
        QStringLiteral("По позиции «Сыр» можно вернуть не больше 1,500 — продано 2, уже возвращено 0,500"));
}

} // namespace
} // namespace vildo
