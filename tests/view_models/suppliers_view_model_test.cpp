/*
 * Tests SuppliersViewModel's debt lists, its handling of refused and successful changes, its
 * rights checks and the reconciliation act over a repository fixture. SetUp acts as the
 * administrator and saves one product; helpers create suppliers with a payment term, post receipts
 * priced at 1 rouble a unit so the quantity equals the amount owed, and record bank payments at
 * the fixture clock's time. The clock is moved forward or set to fixed local times to make
 * receipts overdue and to fix the act's dates.
 */
#include "domain/documents/printable_form.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QSignalSpy>

using namespace vildo;

namespace {

using vildo::test::rub;

class SuppliersStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<SuppliersViewModel> suppliers;
    Product goods;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        goods = repo->saveProduct(
            {.name = QStringLiteral("Кефир"), .price = rub(90), .cost = rub(50), .stock = 1000});
        suppliers = std::make_unique<SuppliersViewModel>(*repo);
    }

    Supplier supplier(const QString& name, int paymentDays = 0)
    {
        // Only paymentDays is set among the requisites; the helper's default term is zero days.
        return repo->saveSupplier(std::nullopt, name, {}, {},
                                  SupplierRequisites({.paymentDays = paymentDays}));
    }
    // Goods worth `total` roubles, at 1 rouble a unit.
    void receipt(qint64 supplierId, qint64 total)
    {
        // The one-line receipt is posted as DocumentType::receipt for the supplier, which adds its
        // value to that supplier's account.
        repo->createDocument({{.product = goods, .quantity = double(total), .cost = rub(1)}}, {}, supplierId,
                             std::nullopt, DocumentType::receipt);
    }
    void pay(qint64 supplierId, Money amount, SupplierPaymentKind kind = SupplierPaymentKind::payment)
    {
        repo->paySupplier(amount, kind, PaymentMethod::bank, {}, clock->now(), supplierId);
    }
};

TEST_F(SuppliersStateTest, DebtsKeepNonZeroBalancesAndTheListShowsWhatEachAccountSays)
{
    const Supplier owed = supplier(QStringLiteral("Молочный двор"), 14);
    const Supplier advanced = supplier(QStringLiteral("Хлебозавод №3"));
    const Supplier settled = supplier(QStringLiteral("Агрофирма «Заря»"));
    receipt(owed.id(), 5000);
    pay(advanced.id(), rub(300), SupplierPaymentKind::advance);
    receipt(settled.id(), 700);
    pay(settled.id(), rub(700));
    clock->advanceSeconds(20 * 86400); // the receipt of 5000 is 6 days overdue

    suppliers->load();
    // The settled supplier's 700 received and 700 paid net to zero, so it is left out; the advance
    // leaves a non-zero balance and stays.
    ASSERT_EQ(suppliers->debts().size(), 2);
    EXPECT_EQ(suppliers->debts().at(0).supplierId, owed.id());
    EXPECT_EQ(suppliers->debts().at(1).supplierId, advanced.id());
    // The total is 5000, not 5000 less the 300 advance, so the advance's balance is not netted
    // into totalDebt.
    EXPECT_EQ(suppliers->totalDebt(), rub(5000));
    EXPECT_EQ(suppliers->totalOverdue(), rub(5000));
    ASSERT_EQ(suppliers->overdue().size(), 1);
    EXPECT_EQ(suppliers->overdue().first().name, owed.name());

    // The list's accounts come from the one read; each must agree with the account read on its own.
    ASSERT_EQ(suppliers->suppliers().size(), 3);
    for (const Supplier& s : suppliers->suppliers()) {
        const SupplierAccount listed = suppliers->listedAccount(s);
        const SupplierAccount alone = suppliers->accountOf(s.id());
        EXPECT_EQ(listed.balanceMoney(), alone.balanceMoney()) << s.name().toStdString();
        EXPECT_EQ(listed.overdue, alone.overdue) << s.name().toStdString();
        EXPECT_EQ(listed.exceedsCreditLimit(), alone.exceedsCreditLimit()) << s.name().toStdString();
    }
}

TEST_F(SuppliersStateTest, AFailedChangeLeavesTheListsAndTellsNobodyWhileASuccessReloadsOnce)
{
    const Supplier s = supplier(QStringLiteral("Молочный двор"));
    receipt(s.id(), 1000);
    suppliers->load();
    QSignalSpy changed(suppliers.get(), &SuppliersViewModel::changed);

    // Unlike userErrorOf, this returns an empty string when no UserError is thrown, so an action
    // that wrongly succeeds fails the comparison.
    const auto refused = [&](auto&& action) {
        try {
            action();
        } catch (const UserError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refused([&] { suppliers->save(std::nullopt, QStringLiteral("  "), {}, {}, {}); }),
              QStringLiteral("Введите поставщика"));
    // The cash payment is refused by the till's cash check, while the same payment by bank below
    // goes through.
    EXPECT_EQ(refused([&] {
                  suppliers->pay(rub(5000), SupplierPaymentKind::payment, PaymentMethod::cash, {},
                                 clock->now(), s.id());
              }),
              QStringLiteral("В кассе недостаточно наличных для оплаты"));
    // Neither refusal emits changed or disturbs the loaded supplier list and total.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(suppliers->suppliers().size(), 1);
    EXPECT_EQ(suppliers->totalDebt(), rub(1000));

    suppliers->pay(rub(400), SupplierPaymentKind::payment, PaymentMethod::bank, {}, clock->now(), s.id());
    // A success reloads and notifies once: 1000 owed less 400 paid leaves 600.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(suppliers->totalDebt(), rub(600));
}

TEST_F(SuppliersStateTest, ChangesAndTheActNeedTheSuppliersRightAsTheEmployeeHasItNow)
{
    const Supplier s = supplier(QStringLiteral("Молочный двор"));
    receipt(s.id(), 1000);
    const qint64 buyer = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"),
                                     QStringLiteral("sell,manage_suppliers"));
    actAs(buyer);
    suppliers->load();
    // With manage_suppliers the act has one row, the single receipt.
    EXPECT_EQ(suppliers->reconciliationAct(s.id()).rows.size(), 1);

    // The right is taken away while she stays logged in.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'sell' WHERE id = ?"), {buyer});
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    const QList<std::function<void()>> actions = {
        [&] { suppliers->save(s.id(), QStringLiteral("Другое имя"), {}, {}, {}); },
        [&] {
            suppliers->pay(rub(100), SupplierPaymentKind::payment, PaymentMethod::bank, {}, clock->now(),
                           s.id());
        },
        [&] { suppliers->reconciliationAct(s.id()); },
    };
    // save, pay and reconciliationAct each check the right as stored after the UPDATE, not as it
    // was when she was made the actor.
    for (const auto& action : actions)
        EXPECT_EQ(userErrorOf(action), refused);
    // Read through the repository directly: the refused save and pay wrote nothing.
    EXPECT_EQ(repo->supplierById(s.id())->name(), s.name());
    EXPECT_EQ(repo->supplierAccount(s.id()).balanceMoney(), rub(1000));
}

TEST_F(SuppliersStateTest, TheActCoversTheDaysOfItsOperationsAndIsDatedToday)
{
    const Supplier s = supplier(QStringLiteral("Молочный двор"));
    // Before 03:00 local time the stored UTC day is the day before: the act must still say 1 May.
    clock->set(QDateTime(QDate(2024, 5, 1), QTime(1, 30)));
    receipt(s.id(), 3000);
    clock->set(QDateTime(QDate(2024, 5, 10), QTime(15, 0)));
    pay(s.id(), rub(1000));
    clock->set(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));

    const PrintableForm act = suppliers->reconciliationAct(s.id());
    // The period runs from the local day of the first operation to the clock's day, and the act is
    // dated that day.
    EXPECT_EQ(act.basis, QStringLiteral("за период с 01.05.2024 по 20.05.2024"));
    EXPECT_EQ(act.date.date(), QDate(2024, 5, 20));
    EXPECT_EQ(act.counterparty->shopName, s.name());
    // Closing balance: 3000 received less 1000 paid is 2000.
    EXPECT_EQ(act.total(QStringLiteral("Сальдо на конец")), rub(2000));

    const Supplier quiet = supplier(QStringLiteral("Хлебозавод №3"));
    // A supplier with no operations gets a period of just the current day.
    EXPECT_EQ(suppliers->reconciliationAct(quiet.id()).basis,
              QStringLiteral("за период с 20.05.2024 по 20.05.2024"));
}

} // namespace
