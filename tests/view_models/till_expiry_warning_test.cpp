#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class TillExpiryWarningTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
    }

    Product received(const QString& name, const QList<QPair<double, std::optional<QDate>>>& batches)
    {
        const Product product = repo->saveProduct({.name = name, .price = rub(80), .cost = rub(50)});
        for (const auto& [quantity, lastDay] : batches)
            repo->createDocument(DocumentDraft{
                .type = DocumentType::receipt,
                .lines = {
                    {.product = product, .quantity = quantity, .cost = rub(50), .expiresOn = lastDay}}});
        return repo->productsByIds({product.id()}).value(0);
    }
};

} // namespace

// The till warns, and still sells, when the batch a sale takes first is past its last day; the warning
// follows the local calendar day, not the UTC date, and comes once per line.
TEST_F(TillExpiryWarningTest, WarnsOnceWhenTheOldestOpenBatchHasExpired)
{
    clock->set(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    const Product kefir =
        received(QStringLiteral("Кефир 1%"), {{2, QDate(2024, 5, 5)}, {10, QDate(2024, 5, 20)}});
    const Product milk = received(QStringLiteral("Молоко"), {{5, QDate(2024, 5, 6)}});
    const Product salt = received(QStringLiteral("Соль"), {{5, std::nullopt}});
    // The old kefir is sold out: the next batch is fresh.
    const Product yogurt =
        received(QStringLiteral("Йогурт"), {{1, QDate(2024, 5, 1)}, {4, QDate(2024, 5, 30)}});
    db().run(QStringLiteral("UPDATE stock_batches SET qty_left = 0 WHERE product_id = ? AND qty = 1"),
             {yogurt.id()});

    // 00:30 local on 7 May is still 6 May in UTC: the milk's last day is over all the same.
    clock->set(QDateTime(QDate(2024, 5, 7), QTime(0, 30)));
    QSignalSpy warnings(pos.get(), &PosViewModel::expiredGoods);
    pos->add(kefir);
    pos->add(kefir);
    pos->add(milk);
    pos->add(salt);
    pos->add(yogurt);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0][0].toString(),
              QStringLiteral("Срок годности «Кефир 1%» истёк 05.05.2024 — проверьте товар"));
    EXPECT_EQ(warnings[1][0].toString(),
              QStringLiteral("Срок годности «Молоко» истёк 06.05.2024 — проверьте товар"));
    EXPECT_EQ(pos->cart().size(), 4) << "the goods stay in the cart";
    EXPECT_EQ(pos->cart()[0].quantity(), 2.0);

    // On its last day the milk is still good.
    pos->clear();
    warnings.clear();
    clock->set(QDateTime(QDate(2024, 5, 6), QTime(23, 50)));
    pos->add(milk);
    EXPECT_TRUE(warnings.isEmpty());
}
