#include "domain/tax/expense_recognition.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

Money rub(qint64 roubles)
{
    return Money::fromMinor(roubles * 100);
}

TEST(ExpenseRecognitionTest, PaymentsCoverReceiptsOldestFirstSkippingWhatTheyCannot)
{
    struct Case
    {
        const char* label;
        QMap<qint64, Money> payments;
        QList<ReceiptToPay> receipts;
        QSet<qint64> paid;
    };
    const Case cases[] = {
        {"60 does not cover 100 but covers the later 50",
         {{1, rub(60)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}},
         {11}},
        {"exactly covered, then nothing left",
         {{1, rub(150)}},
         {{10, 1, rub(100)}, {11, 1, rub(50)}, {12, 1, rub(1)}},
         {10, 11}},
        {"one supplier's money never pays another's receipt",
         {{1, rub(1000)}},
         {{10, 2, rub(100)}, {11, 1, rub(100)}},
         {11}},
        {"unpaid supplier", {}, {{10, 1, rub(100)}}, {}},
        {"a zero receipt is paid with nothing", {}, {{10, 1, Money()}}, {10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paidReceipts(c.payments, c.receipts), c.paid) << c.label;
}

TEST(ExpenseRecognitionTest, GoodsCountWhenSoldAndPaid)
{
    const QList<SoldFromBatch> consumption = {
        {2, rub(30), 11},                           // paid receipt
        {1, rub(40), 10},                           // unpaid receipt
        {1.5, Money::fromMinor(333), std::nullopt}, // opening stock: 4,995 rounds to 5,00
        {0.5, Money::fromMinor(101), 11},           // 0,505 rounds half up to 0,51
    };
    const GoodsRecognition goods = recogniseGoods(consumption, {11});
    EXPECT_EQ(goods.sold, rub(60) + rub(40) + Money::fromMinor(500) + Money::fromMinor(51));
    EXPECT_EQ(goods.recognised, rub(60) + Money::fromMinor(51));
    EXPECT_EQ(recogniseGoods({}, {11}).sold, Money());
}

} // namespace
