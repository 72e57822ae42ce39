/*
 * Tests CustomersViewModel against the repository it wraps. Its in-memory search must return the
 * same names in the same order as the repository search. Its debt list must agree with each
 * customer's account read on its own. Every change must pass the employee's current rights, and a
 * failure must leave the loaded lists and the changed signal untouched. The fixture logs in as the
 * administrator and builds a fresh view model over the shared repository for each test.
 */
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/customers_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class CustomersStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<CustomersViewModel> customers;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        customers = std::make_unique<CustomersViewModel>(*repo);
    }

    Customer customer(const QString& name, const QString& phone, Money limit = {})
    {
        return repo->saveCustomer(std::nullopt, name, phone, {}, {}, 0, limit, {});
    }
};

TEST_F(CustomersStateTest, TheInMemorySearchFindsWhatTheRepositorySearchFinds)
{
    customer(QStringLiteral("Иванов Пётр"), QStringLiteral("+7 916 555-12-34"));
    customer(QStringLiteral("ООО «Ромашка»"), QStringLiteral("+7 495 100-20-30"));
    customer(QStringLiteral("Кафе Ёлка"), {});
    customer(QStringLiteral("Ivan Petrov"), QStringLiteral("8 800 555 35 35"));
    customers->load();

    // Empty, blank, padded, mixed-case and ё searches check both sides treat spacing and case
    // alike; "%" and "_" are the SQL LIKE wildcards, so both sides must agree on them too.
    const QStringList searches = {
        {},
        QStringLiteral("   "),
        QStringLiteral("иванов"),
        QStringLiteral("  РОМАШКА "),
        QStringLiteral("ёлка"),
        QStringLiteral("555"),
        QStringLiteral("ivan"),
        QStringLiteral("100-20"),
        QStringLiteral("Сидоров"),
        QStringLiteral("%"),
        QStringLiteral("_"),
    };
    const auto names = [](const QList<Customer>& list) {
        QStringList out;
        for (const Customer& c : list)
            out << c.name();
        return out;
    };
    // Names are compared as lists, so order must match as well as content.
    for (const QString& search : searches)
        EXPECT_EQ(names(customers->filtered(search)), names(repo->listCustomers(search)))
            << search.toStdString();
}

TEST_F(CustomersStateTest, TheTotalLeavesAdvancesOutAndEachRowAgreesWithItsAccount)
{
    const Customer debtor = customer(QStringLiteral("Иванов Пётр"), {}, rub(5000));
    const Customer ahead = customer(QStringLiteral("Кафе Ёлка"), {});
    const Customer settled = customer(QStringLiteral("ООО «Ромашка»"), {});
    // Money paid back raises what the customer owes; card and bank move no cash.
    repo->payFromCustomer(rub(6000), debtor.id(), CustomerPaymentKind::refund, PaymentMethod::card, {});
    repo->payFromCustomer(rub(300), ahead.id(), CustomerPaymentKind::advance, PaymentMethod::bank, {});
    customers->load();

    // The advance gives a second nonzero balance, so two customers are listed, yet the total is
    // only the 6000 owed: the 300 paid ahead is left out.
    EXPECT_EQ(customers->debts().size(), 2);
    EXPECT_EQ(customers->debtTotal(), rub(6000));
    for (const Customer& c : customers->customers()) {
        const CustomerAccount listed = customers->listedAccount(c);
        const CustomerAccount alone = customers->accountOf(c.id());
        EXPECT_EQ(listed.balanceMoney(), alone.balanceMoney()) << c.name().toStdString();
        EXPECT_EQ(listed.isOverLimit(), alone.isOverLimit()) << c.name().toStdString();
    }
    // 6000 owed against a 5000 limit.
    EXPECT_TRUE(customers->listedAccount(debtor).isOverLimit());
    EXPECT_EQ(customers->listedAccount(settled).balanceMoney(), Money::zero());
}

TEST_F(CustomersStateTest, ChangesNeedTheCustomersRightAndAFailureLeavesTheLists)
{
    const Customer c = customer(QStringLiteral("Иванов Пётр"), {});
    const qint64 seller = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                      QStringLiteral("sell,manage_customers"));
    actAs(seller);
    customers->load();
    QSignalSpy changed(customers.get(), &CustomersViewModel::changed);

    // The cash refund is refused for want of cash in the till, while the card advance below goes
    // through.
    EXPECT_EQ(userErrorOf([&] {
                  customers->pay(rub(500), c.id(), CustomerPaymentKind::refund, PaymentMethod::cash, {});
              }),
              QStringLiteral("В кассе недостаточно наличных"));
    EXPECT_EQ(userErrorOf([&] {
                  customers->save(std::nullopt, QStringLiteral("Кафе"), {}, QStringLiteral("123"), {}, 0, {},
                                  {});
              }),
              QStringLiteral("ИНН содержит 10 или 12 цифр"));
    // Neither failure emitted changed or dropped the loaded customer.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(customers->customers().size(), 1);

    customers->pay(rub(500), c.id(), CustomerPaymentKind::advance, PaymentMethod::card, {});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(customers->debts().size(), 1);

    // The right is cut straight in the table while the employee stays logged in, so the next calls
    // must read it afresh.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell' WHERE id = ?"), {seller});
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    EXPECT_EQ(userErrorOf([&] {
                  customers->pay(rub(100), c.id(), CustomerPaymentKind::repayment, PaymentMethod::card, {});
              }),
              refused);
    EXPECT_EQ(
        userErrorOf([&] { customers->save(c.id(), QStringLiteral("Другое имя"), {}, {}, {}, 0, {}, {}); }),
        refused);
    // Only the 500 advance took effect, and an advance shows as a negative balance.
    EXPECT_EQ(repo->customerAccount(c.id()).balanceMoney(), -rub(500));
}

} // namespace
