/*
 * Tests TillCustomer, the customer picker owned by PosViewModel: finding and choosing customers by
 * name, phone or card, and the discount and credit it passes into a sale. SetUp enables customers,
 * saves Anna with the 5 and 1000-rouble values that the tests read back as her discount and
 * credit, saves Anton with neither, and opens the administrator's shift before building the till
 * over an InventoryViewModel.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class TillCustomerTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
    Customer anna;
    Customer anton;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        repo->setCustomersEnabled(true);
        anna = repo->saveCustomer(std::nullopt, QStringLiteral("Анна"), QStringLiteral("+7 912 345-67-89"),
                                  {}, {}, 5, rub(1000), {});
        anton = repo->saveCustomer(std::nullopt, QStringLiteral("Антон"), {}, {}, {}, 0, {}, {});
        repo->openShift(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        pos = std::make_unique<PosViewModel>(*repo, *inventory);
    }

    TillCustomer& customer() { return pos->customer(); }
};

} // namespace

TEST_F(TillCustomerTest, OneMatchIsChosenSeveralAreOfferedNoneIsASentence)
{
    QSignalSpy changed(&customer(), &TillCustomer::changed);
    // Several matches are returned for the cashier to choose from and none is chosen, so no
    // changed is sent.
    EXPECT_EQ(customer().find(QStringLiteral("Ан")).size(), 2);
    EXPECT_FALSE(customer().customer());
    EXPECT_EQ(changed.count(), 0);
    // A blank query returns an empty list, while a query that matches nobody throws.
    EXPECT_TRUE(customer().find(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(userErrorOf([&] { customer().find(QStringLiteral("Вася")); }),
              QStringLiteral("Покупатель не найден"));

    // The phone is found with a leading 8 and spaces though it was saved as +7 with dashes, and a
    // single match is chosen at once.
    customer().find(QStringLiteral("8 912 345 67 89"));
    ASSERT_TRUE(customer().customer());
    EXPECT_EQ(customer().customer()->name(), QStringLiteral("Анна"));
    EXPECT_EQ(customer().availableCredit(), rub(1000));
    EXPECT_EQ(changed.count(), 1);

    // A card scanned later replaces him; a text that is no card is left alone.
    EXPECT_FALSE(customer().takeCard(QStringLiteral("4600000000008")));
    // takeCard returns false for a code that is not a customer card and leaves the choice; a code
    // from customer_cards::codeOf replaces the chosen customer.
    EXPECT_TRUE(customer().takeCard(customer_cards::codeOf(anton.id())));
    EXPECT_EQ(customer().customer()->name(), QStringLiteral("Антон"));
    // Anton was saved with an empty credit amount, so even one rouble on credit is refused, naming
    // him.
    EXPECT_EQ(customer().creditProblem(rub(1)),
              QStringLiteral("Покупателю «Антон» продажа в долг не разрешена"));

    // Archived since: his card no longer finds him, and the one chosen stays.
    repo->archiveCustomer(anna.id());
    EXPECT_EQ(userErrorOf([&] { customer().takeCard(customer_cards::codeOf(anna.id())); }),
              QStringLiteral("Покупатель не найден"));
    EXPECT_EQ(customer().customer()->name(), QStringLiteral("Антон"));
}

// What the till shows is what the sale records, kopeck for kopeck, and the customer goes with the sale.
TEST_F(TillCustomerTest, TheTillsDiscountIsTheSalesAndTheCustomerLeavesWithIt)
{
    const Product tea = repo->saveProduct({.name = QStringLiteral("Чай"), .price = Money::fromMinor(11111),
                                           .stock = 10});
    pos->add(tea);
    pos->setQuantity(tea.id(), 3);

    // Credit without a customer is refused before anything is written, and the cart stays.
    EXPECT_EQ(userErrorOf([&] { pos->checkout(rub(400), {}, {}, {}, rub(100)); }),
              QStringLiteral("Выберите покупателя, чтобы продать в долг"));
    EXPECT_EQ(pos->cart().size(), 1);

    customer().choose(anna.id());
    // 5 % of 333,33 is 16,67.
    const Money cartTotal = pos->totalMoney();
    const Money discount = customer().discountOn(cartTotal);
    EXPECT_EQ(discount, Money::fromMinor(1667));
    // The cash recorded is the total less the credit, 316,66 − 100 = 216,66, not the 250 handed
    // over; checkout clears the chosen customer and puts the 100 on her account.
    const Sale sale = pos->checkout(rub(250), {}, {}, {}, rub(100));
    EXPECT_EQ(sale.totalMoney(), cartTotal - discount);
    EXPECT_EQ(sale.totalMoney(), Money::fromMinor(31666));
    EXPECT_EQ(sale.cashMoney(), Money::fromMinor(21666));
    EXPECT_EQ(sale.creditMoney(), rub(100));
    EXPECT_EQ(sale.customerId(), anna.id());
    EXPECT_FALSE(customer().customer());
    EXPECT_EQ(repo->customerAccount(anna.id()).balanceMoney(), rub(100));
}
