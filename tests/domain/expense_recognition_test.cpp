/*
 * Tests when the cost of supplier goods becomes an expense: supplier payments are spread over that
 * supplier's receipts, and a receipt's goods count in the period in which they are both sold and
 * paid. It also pins summing payments before a moment, picking the receipts whose payment changed
 * in a period, and splitting a cost over receipts so the parts add up.
 */
#include "domain/tax/expense_recognition.h"
#include "fixtures/test_values.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

TEST(ExpenseRecognitionTest, PaymentsCoverReceiptsOldestFirstThenPartlyWhatTheySkipped)
{
    // Payments are keyed by supplier id, each receipt is id, supplier id and amount, and the
    // result is keyed by receipt id.
    struct Case
    {
        const char* label;
        QMap<qint64, Money> payments;
        QList<ReceiptToPay> receipts;
        QMap<qint64, Money> paid;
    };
    const Case cases[] = {
        {"60 does not cover 100 but covers the later 50; the 10 left goes to the 100",
         {{1, rub(60)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}},
         {{10, rub(10)}, {11, rub(50)}}},
        {"exactly covered, then nothing left",
         {{1, rub(150)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}, {12, 1, rub(1)}},
         {{10, rub(100)}, {11, rub(50)}}},
        {"half of a single receipt", {{1, rub(50)}}, {{10, 1, rub(100)}}, {{10, rub(50)}}},
        {"part payments go oldest first",
         {{1, rub(30)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}},
         {{10, rub(30)}}},
        {"one supplier's money never pays another's receipt",
         {{1, rub(1000)}},
         {{10, 2, rub(100)}, {11, 1, rub(100)}},
         {{11, rub(100)}}},
        {"unpaid supplier", {}, {{10, 1, rub(100)}}, {}},
        {"a zero receipt is paid with nothing", {}, {{10, 1, Money()}}, {{10, Money()}}},
    };
    // Money that cannot cover a receipt skips it for the later ones: in the first case 60 skips
    // the 100, pays the 50 whole, and only the 10 left goes to the 100. A receipt that gets
    // nothing has no entry unless its amount is zero.
    for (const Case& c : cases)
        EXPECT_EQ(paidAmounts(c.payments, c.receipts), c.paid) << c.label;
}

TEST(ExpenseRecognitionTest, GoodsCountInThePeriodOfTheLaterOfSoldAndPaid)
{
    // As these cases use them, the fields are the total cost, the cost sold before the period, the
    // cost sold in it, and the amount paid at its start and at its end.
    struct Case
    {
        const char* label;
        ReceiptGoods goods;
        Money recognised;
        Money pending;
    };
    const Money total = rub(100);
    const Case cases[] = {
        {"sold and paid before the period ended", {total, {}, rub(40), total, total}, rub(40), Money()},
        {"sold in the period, unpaid", {total, {}, rub(40), {}, {}}, Money(), rub(40)},
        {"sold before, paid in the period", {total, rub(40), {}, {}, total}, rub(40), Money()},
        {"sold before and paid before: nothing new", {total, rub(40), {}, total, total}, Money(), Money()},
        {"half paid recognises half", {total, {}, rub(40), {}, rub(50)}, rub(20), rub(20)},
        {"the other half paid in the period", {total, rub(40), {}, rub(50), total}, rub(20), Money()},
        {"a return of paid goods takes their cost back",
         {total, rub(40), rub(-10), total, total},
         rub(-10),
         Money()},
        {"a refund makes sold goods unpaid again", {total, rub(40), {}, total, rub(50)}, rub(-20), Money()},
        {"a share rounds half up: 1,01 ₽ a third paid",
         {Money::fromMinor(300), {}, Money::fromMinor(101), {}, Money::fromMinor(100)},
         Money::fromMinor(34),
         Money::fromMinor(67)},
    };
    // The expectations fit the paid share of all goods sold by the end less the paid share of
    // those sold by the start: for the refund, 40 × 50/100 − 40 = −20. In the rounding case 101 ×
    // 100/300 = 33,67 kopecks rounds to 34, leaving 67 pending.
    for (const Case& c : cases) {
        EXPECT_EQ(c.goods.recognisedMoney(), c.recognised) << c.label;
        EXPECT_EQ(c.goods.pendingMoney(), c.pending) << c.label;
    }
}

TEST(ExpenseRecognitionTest, PeriodsAddUpToTheYear)
{
    // Sold 60 in the first quarter, 40 in the second; half paid in the second, the rest in the third.
    const Money total = rub(100);
    const ReceiptGoods q1{total, {}, rub(60), {}, {}};
    const ReceiptGoods q2{total, rub(60), rub(40), {}, rub(50)};
    const ReceiptGoods q3{total, rub(100), {}, rub(50), total};
    const ReceiptGoods year{total, {}, rub(100), {}, total};
    EXPECT_EQ(q1.recognisedMoney(), Money());
    EXPECT_EQ(q2.recognisedMoney(), rub(50));
    EXPECT_EQ(q3.recognisedMoney(), rub(50));
    EXPECT_EQ(q1.recognisedMoney() + q2.recognisedMoney() + q3.recognisedMoney(), year.recognisedMoney());

    // sold adds each receipt's in-period cost and the 7 without a document, 40 + 5 + 7, while
    // recognised holds only the receipts' own parts, 50 + 5.
    const GoodsRecognition sum = recogniseGoods({q2, {rub(10), {}, rub(5), rub(10), rub(10)}}, rub(7));
    EXPECT_EQ(sum.sold, rub(40) + rub(5) + rub(7));
    EXPECT_EQ(sum.recognised, rub(50) + rub(5));
    EXPECT_EQ(sum.pending, rub(20));
    EXPECT_EQ(sum.withoutDocument, rub(7));
}

TEST(ExpenseRecognitionTest, PaidBeforeAMomentCountsRefundsAgainstPaymentsAndNeverAdjustments)
{
    const QList<SupplierPaymentEntry> payments = {
        {QStringLiteral("payment"), rub(60), QStringLiteral("2026-02-01 10:00:00")},
        {QStringLiteral("advance"), rub(10), QStringLiteral("2026-02-02 10:00:00")},
        {QStringLiteral("refund"), rub(100), QStringLiteral("2026-02-03 10:00:00")},
        {QStringLiteral("adjustment"), rub(500), QStringLiteral("2026-01-01 10:00:00")},
    };
    struct Case
    {
        const char* moment;
        Money paid;
    };
    // Only payments strictly before the moment count, so the exact payment time gives zero; the
    // advance counts, the adjustment never does, and after the refund 70 − 100 gives zero, not
    // −30.
    for (const Case& c : {Case{"2026-02-01 10:00:00", Money()}, Case{"2026-02-01 10:00:01", rub(60)},
                          Case{"2026-02-03 00:00:00", rub(70)}, Case{"2026-03-01 00:00:00", Money()}})
        EXPECT_EQ(paidBefore(payments, QString::fromLatin1(c.moment)), c.paid) << c.moment;
}

TEST(ExpenseRecognitionTest, OnlyReceiptsFromBeforeThePeriodPaidInItReachBack)
{
    const QString start = QStringLiteral("2026-03-01 00:00:00");
    const QString end = QStringLiteral("2026-04-01 00:00:00");
    const QList<SupplierReceiptEntry> receipts = {
        {10, rub(100), QStringLiteral("2026-01-10 09:00:00")},
        {11, rub(50), QStringLiteral("2026-02-20 09:00:00")},
        {12, rub(40), QStringLiteral("2026-03-05 09:00:00")}, // arrives in the period
    };
    const QList<SupplierPaymentEntry> payments = {
        {QStringLiteral("payment"), rub(100), QStringLiteral("2026-02-01 09:00:00")},
        {QStringLiteral("payment"), rub(90), QStringLiteral("2026-03-10 09:00:00")},
    };
    QHash<qint64, ReceiptPayments> paid;
    // The 100 paid before the period covers receipt 10; with the 90 paid in it, 190 covers 10, 11
    // and 12 exactly by the end.
    addReceiptPayments(paid, 1, payments, receipts, start, end);
    ASSERT_EQ(paid.size(), 3);
    EXPECT_EQ(paid[10].paidAtStart, rub(100));
    EXPECT_EQ(paid[10].paidAtEnd, rub(100));
    EXPECT_EQ(paid[11].paidAtStart, Money());
    EXPECT_EQ(paid[11].paidAtEnd, rub(50));
    EXPECT_EQ(paid[12].paidAtStart, Money());
    EXPECT_EQ(paid[12].paidAtEnd, rub(40));

    // Receipt 11 is the only one that predates the period and got paid in it: 10 was paid before
    // and 12 arrived inside.
    const ChangedReceipts changed = receiptsChangedIn(paid, start);
    EXPECT_EQ(changed.ids, QSet<qint64>{11});
    EXPECT_EQ(changed.oldestCreatedAt, QStringLiteral("2026-02-20 09:00:00"));

    // 20 of the 50 receipt sold before the period, 10 in it; 5 of the new receipt; 3 of opening stock.
    const GoodsRecognition goods = recogniseGoodsOf(paid, changed, {{11, rub(20)}, {10, rub(99)}},
                                                    {{11, rub(10)}, {12, rub(5)}}, rub(3));
    // Receipt 11 gives 30, all 30 sold by the end now paid, and receipt 12 gives 5; sold counts
    // only in-period cost, 10 + 5 + 3.
    EXPECT_EQ(goods.sold, rub(18));
    EXPECT_EQ(goods.recognised, rub(35));
    EXPECT_EQ(goods.pending, Money());
    EXPECT_EQ(goods.withoutDocument, rub(3));
}

TEST(ExpenseRecognitionTest, ScaledCostsAddUpExactly)
{
    const CostByReceipt thirds = costScaledTo({{1, rub(1)}, {2, rub(1)}, {3, rub(1)}}, Money::fromMinor(100));
    // Three equal costs split 100 kopecks as 33, 33 and 34, so the parts sum to the target; with
    // no costs, or only zero ones, all of it goes under noReceipt.
    EXPECT_EQ(thirds, (CostByReceipt{
                          {1, Money::fromMinor(33)}, {2, Money::fromMinor(33)}, {3, Money::fromMinor(34)}}));
    EXPECT_EQ(costScaledTo({}, rub(7)), (CostByReceipt{{noReceipt, rub(7)}}));
    EXPECT_EQ(costScaledTo({{1, Money()}}, rub(7)), (CostByReceipt{{noReceipt, rub(7)}}));
    CostByReceipt into{{1, rub(2)}};
    addCosts(into, {{1, rub(3)}, {noReceipt, rub(1)}});
    // addCosts adds to a key already present and inserts one that is not.
    EXPECT_EQ(into, (CostByReceipt{{noReceipt, rub(1)}, {1, rub(5)}}));
}

} // namespace
