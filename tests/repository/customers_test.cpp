/*
 * Tests of the repository's customer functions: saving with field checks, search and archiving,
 * payments and how they move the balance, the statement and the cash drawer, refusals for
 * employees without rights, and the debts list. SetUp runs the base fixture, adds an employee
 * holding the sell and manage_customers rights and acts as them, so each test starts as that
 * manager until it calls actAs again. The helpers save a customer through the repository, count
 * rows in a table, and write a credit sale straight into the database so a debt exists without a
 * sale being made.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

using vildo::test::notPermitted;

class CustomersTest : public test::RepositoryTest
{
protected:
    // Id of the employee added in SetUp; tests use it to check who a cash movement is recorded
    // under.
    qint64 manager = 0;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The rights are given as one comma-separated string; a later test adds an employee with
        // only a name to see every customer action refused.
        manager = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                              QStringLiteral("sell,manage_customers"));
        actAs(manager);
    }

    Customer save(const QString& name, const QString& phone = {}, Money limit = {})
    {
        // A new customer (no id) with discount 0 and empty INN, address and note; an empty limit
        // gives a customer who gets no credit.
        return repo->saveCustomer(std::nullopt, name, phone, {}, {}, 0, limit, {});
    }
    int rows(const char* table)
    {
        // The table name is spliced into the SQL text, so only fixed names from the tests belong
        // here.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // A sale with a debt part, as an older program could leave one.
    void creditSale(qint64 customerId, Money credit, const QString& at)
    {
        // Total and credit part are the same amount, so the whole sale is debt; the row goes in
        // directly, bypassing the repository.
        db().run(
            QStringLiteral(
                "INSERT INTO sales (total_minor, customer_id, credit_minor, created_at) VALUES (?, ?, ?, ?)"),
            {credit.minor(), customerId, credit.minor(), at});
    }
};

} // namespace

// Each refused case must give its own message and leave no customer row, which shows the checks
// run in a fixed order before any write.
TEST_F(CustomersTest, SavingChecksEachFieldInOrderAndWritesNothingOnFailure)
{
    struct Case
    {
        const char* name;
        double discount;
        qint64 limitKopecks;
        const char* inn;
        QString message;
    };
    // The third case has both a bad discount (100.5) and a bad limit (-1) yet expects the discount
    // message, so discount is checked before the limit; the INN cases cover 11 digits and a
    // letter.
    const Case refused[] = {
        {"  ", 0, 0, "", QStringLiteral("Введите имя")},
        {"Анна", -1, 0, "", QStringLiteral("Скидка должна быть от 0 до 100 %")},
        {"Анна", 100.5, -1, "", QStringLiteral("Скидка должна быть от 0 до 100 %")},
        {"Анна", 5, -1, "", QStringLiteral("Лимит долга не может быть отрицательным")},
        {"Анна", 5, 0, "12345678901", QStringLiteral("ИНН содержит 10 или 12 цифр")},
        {"Анна", 5, 0, "12345678a0", QStringLiteral("ИНН содержит 10 или 12 цифр")},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(userErrorOf([&] {
                      repo->saveCustomer(std::nullopt, QString::fromUtf8(c.name), {},
                                         QString::fromUtf8(c.inn), {}, c.discount,
                                         Money::fromMinor(c.limitKopecks), {});
                  }),
                  c.message)
            << c.name << " " << c.inn;
    }
    // Not one refused case wrote a row.
    EXPECT_EQ(rows("customers"), 0);

    // The edges are allowed, and the texts are trimmed.
    const Customer anna = repo->saveCustomer(
        std::nullopt, QStringLiteral(" Анна "), QStringLiteral(" +7 900 "), QStringLiteral(" 7701234567 "),
        QStringLiteral(" Тверь "), 100, Money(), QStringLiteral(" постоянная "));
    // The save above used the edges, discount 100 and a zero limit, and padded every text with
    // spaces; all of it is accepted and stored trimmed.
    EXPECT_EQ(anna.name(), QStringLiteral("Анна"));
    EXPECT_EQ(anna.phone(), QStringLiteral("+7 900"));
    EXPECT_EQ(anna.inn(), QStringLiteral("7701234567"));
    EXPECT_EQ(anna.discountPercent(), 100);
    // A zero credit limit means the customer gets no credit.
    EXPECT_FALSE(anna.allowsCredit());
    // Editing by id keeps the same id and accepts a 12-digit INN.
    const Customer edited = repo->saveCustomer(anna.id(), QStringLiteral("Анна Петрова"), {},
                                               QStringLiteral("770123456789"), {}, 3, rub(5000), {});
    EXPECT_EQ(edited.id(), anna.id());
    EXPECT_EQ(edited.creditLimitMoney(), rub(5000));
    // Editing an id that does not exist is refused instead of creating a customer.
    EXPECT_EQ(
        userErrorOf([&] { repo->saveCustomer(9999, QStringLiteral("Кто-то"), {}, {}, {}, 0, Money(), {}); }),
        QStringLiteral("Покупатель не найден"));
    // Neither the refused nor the successful saves leave an audit entry.
    EXPECT_EQ(auditCount(), 0);
}

TEST_F(CustomersTest, SearchFindsNameOrPhoneInAnyCaseAndArchivedCustomersAreHidden)
{
    // The phone is saved so the "912" search below can match it.
    const Customer milk = save(QStringLiteral("Молочная ферма"), QStringLiteral("+7 912 000"));
    save(QStringLiteral("антон"), QStringLiteral("8 800"));
    save(QStringLiteral("Boris 100%"));
    const Customer gone = save(QStringLiteral("Мария"));
    // Мария is archived at once, so she must not show up in any search.
    repo->archiveCustomer(gone.id());

    const auto names = [this](const QString& search) {
        QStringList result;
        for (const Customer& customer : repo->listCustomers(search))
            result << customer.name();
        return result;
    };
    // The expected order is case-insensitive: by raw code points "Молочная" (capital М) would sort
    // before "антон" (small а), but here "антон" comes first; the Latin name leads.
    EXPECT_EQ(names({}), (QStringList{QStringLiteral("Boris 100%"), QStringLiteral("антон"),
                                      QStringLiteral("Молочная ферма")}));
    // A search of only spaces acts like no search and lists all three active customers.
    EXPECT_EQ(names(QStringLiteral("   ")).size(), 3);
    // The search text is trimmed and matched ignoring case, Cyrillic included.
    EXPECT_EQ(names(QStringLiteral(" МОЛОЧ ")), QStringList{QStringLiteral("Молочная ферма")});
    EXPECT_EQ(names(QStringLiteral("АНТОН")), QStringList{QStringLiteral("антон")});
    // Digits from the phone number find the customer too.
    EXPECT_EQ(names(QStringLiteral("912")), QStringList{QStringLiteral("Молочная ферма")});
    EXPECT_EQ(names(QStringLiteral("borIS")), QStringList{QStringLiteral("Boris 100%")});
    // What the user types is looked for as it is: "%" and "_" are no wildcards.
    EXPECT_EQ(names(QStringLiteral("0%")), QStringList{QStringLiteral("Boris 100%")});
    // No name contains an underscore, so "_" finds nobody instead of matching any single
    // character.
    EXPECT_TRUE(names(QStringLiteral("_")).isEmpty());
    // The engine reads a pattern up to a NUL only, so "\0…" once matched everybody; controls are dropped.
    EXPECT_EQ(names(QChar(0) + QStringLiteral("антон")), QStringList{QStringLiteral("антон")});
    // The right-to-left override character inside the search is dropped like other controls, so
    // "антон" is still found.
    EXPECT_EQ(names(QStringLiteral("ант\u202Eон")), QStringList{QStringLiteral("антон")});
    // A search of any length runs (the engine refuses LIKE patterns of 50 000 characters); only its first
    // hundred characters count.
    EXPECT_TRUE(names(QString(100000, u'я')).isEmpty());
    const QString longName = QString(150, u'ы');
    save(longName);
    // Only the first 100 characters ("ы" each) are used, so the 150-character name matches and the
    // 99 900 "я" that follow are ignored.
    EXPECT_EQ(names(QString(100, u'ы') + QString(99900, u'я')), QStringList{longName});
    EXPECT_TRUE(names(QStringLiteral("Мария")).isEmpty());
    // Archiving hides a customer from searches but lookup by id still returns them.
    EXPECT_TRUE(repo->customerById(gone.id()).has_value());
    EXPECT_EQ(repo->customerById(milk.id())->name(), QStringLiteral("Молочная ферма"));
    EXPECT_EQ(userErrorOf([&] { repo->archiveCustomer(9999); }), QStringLiteral("Покупатель не найден"));
}

// Worked trace: a 1200 debt, repayments of 500 in cash and 300 by card leave 400; an advance of
// 1000 makes it -600; a 200 cash refund brings it to -400.
TEST_F(CustomersTest, PaymentsMoveTheBalanceTheStatementAndTheDrawer)
{
    const Customer anna = save(QStringLiteral("Анна"), {}, rub(3000));
    creditSale(anna.id(), rub(1200), QStringLiteral("2024-04-20 09:00:00"));
    // An open shift is needed so the cash movement can carry the shift id checked below.
    const Shift shift = repo->openShift(manager);

    // The note is padded with spaces; the statement shows it trimmed as the line's reference.
    repo->payFromCustomer(rub(500), anna.id(), CustomerPaymentKind::repayment, PaymentMethod::cash,
                          QStringLiteral(" часть "));
    repo->payFromCustomer(rub(300), anna.id(), CustomerPaymentKind::repayment, PaymentMethod::card, {});
    // Only the cash repayment reaches the drawer; the card payment does not.
    EXPECT_EQ(repo->cashOnHand(), rub(500));
    // Exactly one cash movement exists, for the 500 cash repayment.
    const auto deposit =
        db().select(QStringLiteral("SELECT type, amount_minor, note, employee_id, shift_id, ref_type "
                                   "FROM cash_movements"));
    ASSERT_EQ(deposit.size(), 1);
    EXPECT_EQ(deposit[0].value(QStringLiteral("type")).toString(), QStringLiteral("deposit"));
    // The movement's note is built from the customer's name, not from the payment note.
    EXPECT_EQ(deposit[0].value(QStringLiteral("note")).toString(), QStringLiteral("Погашение долга: Анна"));
    EXPECT_EQ(deposit[0].value(QStringLiteral("employee_id")).toLongLong(), manager);
    EXPECT_EQ(deposit[0].value(QStringLiteral("shift_id")).toLongLong(), shift.id);
    EXPECT_EQ(deposit[0].value(QStringLiteral("ref_type")).toString(), QStringLiteral("customer_payment"));
    EXPECT_EQ(repo->customerAccount(anna.id()).balanceMoney(), rub(400));

    // The later payments get later timestamps than the first two.
    clock->advanceSeconds(60);
    repo->payFromCustomer(rub(1000), anna.id(), CustomerPaymentKind::advance, PaymentMethod::bank, {});
    EXPECT_TRUE(repo->customerAccount(anna.id()).hasAdvance());
    // A refund in cash cannot take more than the drawer holds; nothing of it stays.
    const int payments = rows("customer_payments");
    // The drawer holds 500, so a 600 cash refund is refused.
    EXPECT_EQ(userErrorOf([&] {
                  repo->payFromCustomer(rub(600), anna.id(), CustomerPaymentKind::refund, PaymentMethod::cash,
                                        {});
              }),
              QStringLiteral("В кассе недостаточно наличных"));
    EXPECT_EQ(rows("customer_payments"), payments);
    clock->advanceSeconds(60);
    // A 200 refund fits; the drawer drops from 500 to 300.
    repo->payFromCustomer(rub(200), anna.id(), CustomerPaymentKind::refund, PaymentMethod::cash,
                          QStringLiteral("сдача"));
    EXPECT_EQ(repo->cashOnHand(), rub(300));

    const CustomerAccount account = repo->customerAccount(anna.id());
    EXPECT_EQ(account.charged, rub(1200));
    EXPECT_EQ(account.repaid, rub(800));
    EXPECT_EQ(account.advances, rub(1000));
    EXPECT_EQ(account.refunds, rub(200));
    // Balance = charged - repaid - advances + refunds = 1200 - 800 - 1000 + 200 = -400; negative
    // means money is owed to the customer.
    EXPECT_EQ(account.balanceMoney(), rub(-400));

    const auto statement = repo->customerStatement(anna.id());
    // Five lines: the credit sale, two repayments, the advance and the refund; the sale's
    // reference "Чек №1" names the only sale.
    ASSERT_EQ(statement.size(), 5);
    EXPECT_EQ(statement[0].title, QStringLiteral("Покупка в долг"));
    EXPECT_EQ(statement[0].reference, QStringLiteral("Чек №1"));
    EXPECT_EQ(statement[1].reference, QStringLiteral("часть"));
    EXPECT_EQ(statement[4].title, QStringLiteral("Возврат денег покупателю"));
    // A refund goes in the charged column, since it raises what the customer owes.
    EXPECT_EQ(statement[4].charged, rub(200));
    // Each line carries a running balance, and the last one equals the account's balance.
    EXPECT_EQ(statement.last().balance, account.balanceMoney());

    // Four payments succeeded and each left one audit entry; the refused refund left none.
    EXPECT_EQ(auditCount(QStringLiteral("customer.payment")), 4);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT new_value FROM audit_log WHERE action = 'customer.payment' "
                                         "ORDER BY id DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("Возврат денег покупателю 200,00\u00A0₽"));
    // An unknown customer gives an empty statement, while customerAccount refuses the same id with
    // an error.
    EXPECT_TRUE(repo->customerStatement(9999).isEmpty());
}

TEST_F(CustomersTest, PaymentErrorsAndRightsWriteNothing)
{
    const Customer anna = save(QStringLiteral("Анна"));
    EXPECT_EQ(userErrorOf([&] {
                  // A zero amount is refused before the customer is looked up.
                  repo->payFromCustomer(Money(), anna.id(), CustomerPaymentKind::repayment,
                                        PaymentMethod::cash, {});
              }),
              QStringLiteral("Введите сумму"));
    EXPECT_EQ(userErrorOf([&] {
                  repo->payFromCustomer(rub(1), 9999, CustomerPaymentKind::repayment, PaymentMethod::cash,
                                        {});
              }),
              QStringLiteral("Покупатель не найден"));
    EXPECT_EQ(userErrorOf([&] { repo->customerAccount(9999); }), QStringLiteral("Покупатель не найден"));

    // An employee added with only a name may not save, archive, take payments or switch the
    // customers feature on.
    actAs(addEmployee(QStringLiteral("Борис")));
    EXPECT_EQ(userErrorOf([&] { save(QStringLiteral("Новый")); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->archiveCustomer(anna.id()); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] {
                  repo->payFromCustomer(rub(1), anna.id(), CustomerPaymentKind::repayment,
                                        PaymentMethod::cash, {});
              }),
              notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->setCustomersEnabled(true); }), notPermitted);
    // The one row is Анна, saved before the switch; the refused calls wrote nothing anywhere.
    EXPECT_EQ(rows("customers"), 1);
    EXPECT_EQ(rows("customer_payments"), 0);
    EXPECT_EQ(rows("cash_movements"), 0);
    EXPECT_EQ(auditCount(), 0);
    // The refused switch left the feature off; the administrator may turn it on.
    EXPECT_FALSE(repo->customersEnabled());

    actAs(administratorId);
    repo->setCustomersEnabled(true);
    EXPECT_TRUE(repo->customersEnabled());
}

// Worked numbers: each tenth customer (i = 0, 10 … 990) has a debt of 100·(i + 1) kopecks, each
// hundredth also repaid 50, and customer 7 paid a 5000 advance; that makes 100 debtors plus one
// with an advance.
TEST_F(CustomersTest, DebtsListDebtorsFirstAndAdvancesLastInAFixedNumberOfQueries)
{
    // All thousand customers and their rows go in inside one transaction.
    database->transaction([&] {
        for (int i = 0; i < 1000; ++i) {
            db().run(QStringLiteral("INSERT INTO customers (name) VALUES (?)"),
                     {QStringLiteral("Покупатель %1").arg(i)});
            const qint64 id = db().lastInsertId();
            if (i % 10 == 0)
                creditSale(id, Money::fromMinor(100 * (i + 1)), QStringLiteral("2024-04-01 10:00:00"));
            if (i % 100 == 0)
                db().run(QStringLiteral("INSERT INTO customer_payments (customer_id, kind, amount_minor) "
                                        "VALUES (?, 'repayment', 50)"),
                         {id});
            if (i == 7)
                db().run(QStringLiteral("INSERT INTO customer_payments (customer_id, kind, amount_minor) "
                                        "VALUES (?, 'advance', 5000)"),
                         {id});
        }
    });

    const qint64 before = db().statementsPrepared();
    const auto debts = repo->customerDebts();
    // The count of prepared statements shows the list is built in at most three queries, not one
    // or more per customer.
    EXPECT_LE(db().statementsPrepared() - before, 3);

    // 100 debtors and customer 7; customers with a zero balance are left out.
    ASSERT_EQ(debts.size(), 101);
    EXPECT_EQ(debts.first().name, QStringLiteral("Покупатель 990"));
    // Customer 990 owes the most: 100 · 991 = 99100 kopecks.
    EXPECT_EQ(debts.first().balanceMoney(), Money::fromMinor(99100));
    // The tenth line is customer 900: 100 · 901 = 90100, less the 50 repaid because 900 is a
    // multiple of 100.
    EXPECT_EQ(debts[9].balanceMoney(), Money::fromMinor(90100 - 50));
    EXPECT_EQ(debts.last().name, QStringLiteral("Покупатель 7"));
    // Customer 7 comes last with a balance of -5000, the only advance.
    EXPECT_TRUE(debts.last().hasAdvance());
    for (int i = 1; i < debts.size(); ++i)
        EXPECT_GE(debts[i - 1].balanceMoney(), debts[i].balanceMoney());

    Money expected;
    // The expected total covers only the debtors (multiples of 10), so customer 7's advance is not
    // subtracted from it.
    for (int i = 0; i < 1000; i += 10)
        expected =
            expected + Money::fromMinor(100 * (i + 1)) - (i % 100 == 0 ? Money::fromMinor(50) : Money());
    EXPECT_EQ(repo->customerDebtTotal(), expected);
}
