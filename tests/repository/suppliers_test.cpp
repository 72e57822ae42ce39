/*
 * Tests suppliers in the repository. They cover saving with validation and trimming, listing and
 * archiving, and the account figures: received, returned, paid, advances, adjustments, balance,
 * overdue and oldest due date. They also cover the statement with its running balance, cash
 * payments drawn from the payer's shift, refusals that write nothing, the debt list's fixed number
 * of queries, and the right needed for changes. The fixture fixes the clock at marchFirst, acts as
 * the administrator and creates one product. Receipts and returns are one-line documents of that
 * product at 1 rouble a unit, so the quantity equals the money, and days() moves the clock that
 * due and overdue figures depend on.
 */
#include "core/period.h"
#include "data/db/sqlite.h"
#include "fixtures/faults.h"
#include "fixtures/repository_fixture.h"
#include "fixtures/test_values.h"

using namespace vildo;

namespace {

using vildo::test::rub;

using vildo::test::notPermitted;

// 1 March 2024, 10:00 local: receipts are made here, and the clock moves on from it.
const QDateTime marchFirst(QDate(2024, 3, 1), QTime(10, 0));

// Fixture shared by every supplier test; each test gets its own repository and database.
class SuppliersTest : public test::RepositoryTest
{
protected:
    // The one product every receipt and return below is made of; set in SetUp.
    Product milk;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The clock is set before anything is created, so every row starts at marchFirst.
        clock->set(marchFirst);
        actAs(administratorId);
        // A large opening batch: returns take from it, so a receipt can still be cancelled after one.
        milk = repo->saveProduct(
            {.name = QStringLiteral("Молоко"), .price = rub(90), .cost = rub(50), .stock = 10000});
    }

    // With the default of zero payment days a receipt falls due at once; the default credit limit
    // is an empty Money.
    Supplier supplier(const QString& name, int paymentDays = 0, Money creditLimit = {})
    {
        return repo->saveSupplier(
            std::nullopt, name, {}, {},
            SupplierRequisites({.paymentDays = paymentDays, .creditLimit = creditLimit}));
    }
    // Goods worth `total` roubles from the supplier, at 1 rouble a unit.
    qint64 receipt(qint64 supplierId, qint64 total)
    {
        // A receipt tied to the supplier, with no target warehouse.
        return repo->createDocument({{.product = milk, .quantity = double(total), .cost = rub(1)}}, {},
                                    supplierId, std::nullopt, DocumentType::receipt);
    }
    // Same shape as receipt, but a return to the supplier, which lowers what is owed.
    qint64 supplierReturn(qint64 supplierId, qint64 total)
    {
        return repo->createDocument({{.product = milk, .quantity = double(total), .cost = rub(1)}}, {},
                                    supplierId, std::nullopt, DocumentType::supplierReturn);
    }
    qint64 pay(qint64 supplierId, Money amount, SupplierPaymentKind kind = SupplierPaymentKind::payment,
               PaymentMethod method = PaymentMethod::bank, const QString& note = {})
    {
        // Dated at the clock's current time; by default a plain payment by bank.
        return repo->paySupplier(amount, kind, method, note, clock->now(), supplierId);
    }
    // The count is widened to qint64 before multiplying by 86400 seconds, so large counts cannot
    // overflow an int.
    void days(int count) { clock->advanceSeconds(qint64(count) * 24 * 3600); }
    int rows(const char* table)
    {
        // The table name is put into the SQL text as is; the tests pass only literal names.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
};

} // namespace

TEST_F(SuppliersTest, SavingChecksEachFieldInOrderAndStoresTrimmedRequisites)
{
    struct Case
    {
        const char* name;
        const char* inn;
        qint64 limitKopecks;
        int days;
        QString message;
    };
    // The cases show the order of checks: name, then INN, then credit limit, then payment days.
    // The second case has a bad INN and negative figures, yet gets the INN message.
    const Case refused[] = {
        {"  ", "", 0, 0, QStringLiteral("Введите поставщика")},
        {"Ромашка", "12345678901", -1, -1,
         QStringLiteral("ИНН содержит 10 цифр у организации или 12 у предпринимателя")},
        {"Ромашка", "12345 67890", 0, 0,
         QStringLiteral("ИНН содержит 10 цифр у организации или 12 у предпринимателя")},
        {"Ромашка", "123456789a", 0, 0,
         QStringLiteral("ИНН содержит 10 цифр у организации или 12 у предпринимателя")},
        // Arabic-Indic digits are digits to a regular expression, not to the tax office.
        {"Ромашка", "١٢٣٤٥٦٧٨٩٠", 0, 0,
         QStringLiteral("ИНН содержит 10 цифр у организации или 12 у предпринимателя")},
        {"Ромашка", "", -1, -1, QStringLiteral("Лимит задолженности не может быть отрицательным")},
        {"Ромашка", "", 0, -1, QStringLiteral("Срок оплаты не может быть отрицательным")},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(userErrorOf([&] {
                      // The same fields as a valid supplier, varied one case at a time.
                      repo->saveSupplier(
                          std::nullopt, QString::fromUtf8(c.name), {}, {},
                          SupplierRequisites({.inn = QString::fromUtf8(c.inn),
                                              .paymentDays = c.days,
                                              .creditLimit = Money::fromMinor(c.limitKopecks)}));
                  }),
                  c.message)
            << c.name << " " << c.inn;
    }
    // No refused case wrote a row.
    EXPECT_EQ(rows("suppliers"), 0);
    const int auditBefore = auditCount();

    const QDateTime contract(QDate(2024, 1, 15), QTime(0, 0));
    // Every text field is given with surrounding spaces to show all are trimmed.
    const Supplier saved = repo->saveSupplier(
        std::nullopt, QStringLiteral(" Ромашка "), QStringLiteral(" молочка "), QStringLiteral(" +7 900 "),
        SupplierRequisites({.fullName = QStringLiteral(" ООО «Ромашка» "),
                            .inn = QStringLiteral(" 7701234567 "),
                            .kpp = QStringLiteral(" 7701x "),
                            .bankBik = QStringLiteral(" 044525225 "),
                            .email = QStringLiteral(" opt@romashka.ru "),
                            .contractNumber = QStringLiteral(" 15/24 "),
                            .contractDate = contract,
                            .paymentDays = 14,
                            .creditLimit = rub(12500)}));
    EXPECT_EQ(saved.name(), QStringLiteral("Ромашка"));
    EXPECT_EQ(saved.note(), QStringLiteral("молочка"));
    EXPECT_EQ(saved.phone(), QStringLiteral("+7 900"));
    const SupplierRequisites& r = saved.requisites();
    EXPECT_EQ(r.fullName(), QStringLiteral("ООО «Ромашка»"));
    EXPECT_EQ(r.inn(), QStringLiteral("7701234567"));
    // Stored as typed, without checks of form.
    EXPECT_EQ(r.kpp(), QStringLiteral("7701x"));
    EXPECT_EQ(r.bankBik(), QStringLiteral("044525225"));
    EXPECT_EQ(r.email(), QStringLiteral("opt@romashka.ru"));
    EXPECT_EQ(r.contractNumber(), QStringLiteral("15/24"));
    EXPECT_EQ(r.contractDate(), contract);
    EXPECT_EQ(r.paymentDays(), 14);
    EXPECT_EQ(r.creditLimitMoney(), rub(12500));
    // created_at is the clock's time when the supplier was first saved.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT created_at FROM suppliers WHERE id = ?"), {saved.id()}).toString(),
        Period::formatForSql(marchFirst));

    // Rewriting replaces every value; a 12-digit INN is a sole trader's.
    const Supplier edited = repo->saveSupplier(saved.id(), QStringLiteral("Ромашка ИП"), {}, {},
                                               SupplierRequisites({.inn = QStringLiteral("770123456789")}));
    EXPECT_EQ(edited.id(), saved.id());
    EXPECT_EQ(edited.name(), QStringLiteral("Ромашка ИП"));
    EXPECT_EQ(edited.requisites().inn(), QStringLiteral("770123456789"));
    EXPECT_FALSE(edited.requisites().contractDate().has_value());
    EXPECT_EQ(edited.requisites().paymentDays(), 0);
    EXPECT_EQ(rows("suppliers"), 1);
    // Saving under an id that does not exist is refused rather than inserting a new supplier.
    EXPECT_EQ(userErrorOf([&] { repo->saveSupplier(saved.id() + 1, QStringLiteral("Нет такого"), {}, {}); }),
              QStringLiteral("Поставщик не найден"));
    EXPECT_EQ(rows("suppliers"), 1);
    // Master data without an audit row.
    EXPECT_EQ(auditCount(), auditBefore);
}

TEST_F(SuppliersTest, ListsByNameInAnyCaseAndArchivedOnesStayReachable)
{
    const Supplier b = supplier(QStringLiteral("белый дом"));
    const Supplier a = supplier(QStringLiteral("Агрокомплекс"));
    const Supplier c = supplier(QStringLiteral("Вектор"));
    QList<qint64> ids;
    for (const Supplier& s : repo->listSuppliers())
        ids << s.id();
    // The expected order is Агрокомплекс, белый дом, Вектор; the lowercase б sorts between А and В
    // only when case is ignored.
    EXPECT_EQ(ids, (QList<qint64>{a.id(), b.id(), c.id()}));

    receipt(c.id(), 300);
    repo->archiveSupplier(c.id());
    // The archived supplier leaves the list but is still found by id, and its account and
    // statement still show the 300 owed.
    EXPECT_EQ(repo->listSuppliers().size(), 2);
    ASSERT_TRUE(repo->supplierById(c.id()).has_value());
    // No id at all finds nothing rather than raising an error.
    EXPECT_FALSE(repo->supplierById(std::nullopt).has_value());
    EXPECT_FALSE(repo->supplierById(c.id() + 100).has_value());
    EXPECT_EQ(repo->supplierAccount(c.id()).balanceMoney(), rub(300));
    EXPECT_EQ(repo->supplierStatement(c.id()).closingMoney(), rub(300));
    // The archived supplier's 300 roubles do not appear in the debt list.
    EXPECT_TRUE(repo->supplierDebts().isEmpty());
    // An unknown id is an error for the account and the statement, unlike supplierById, which
    // returns nothing.
    EXPECT_EQ(userErrorOf([&] { repo->supplierAccount(c.id() + 100); }),
              QStringLiteral("Поставщик не найден"));
    EXPECT_EQ(userErrorOf([&] { repo->supplierStatement(c.id() + 100); }),
              QStringLiteral("Поставщик не найден"));
}

TEST_F(SuppliersTest, ReceiptIsDueAfterThePaymentDaysAndThenOverdue)
{
    const Supplier termed = supplier(QStringLiteral("Ромашка"), 14);
    const Supplier cash = supplier(QStringLiteral("Лютик"), 0);
    const qint64 document = receipt(termed.id(), 8000);
    receipt(cash.id(), 1000);

    // Received on 1 March at 10:00 with 14 days' term, so due on 15 March at 10:00.
    const QDateTime due(QDate(2024, 3, 15), QTime(10, 0));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT due_date FROM documents WHERE id = ?"), {document}).toString(),
        Period::formatForSql(due));

    SupplierAccount account = repo->supplierAccount(termed.id());
    EXPECT_EQ(account.name, QStringLiteral("Ромашка"));
    EXPECT_EQ(account.received, rub(8000));
    EXPECT_EQ(account.balanceMoney(), rub(8000));
    // Not yet due, so nothing is overdue and no oldest due date is set.
    EXPECT_EQ(account.overdue, Money());
    EXPECT_FALSE(account.oldestDue.has_value());
    // With no term the receipt falls due at once, and is overdue as soon as that moment has passed.
    EXPECT_FALSE(repo->supplierAccount(cash.id()).hasOverdue());
    clock->advanceSeconds(1);
    EXPECT_EQ(repo->supplierAccount(cash.id()).overdue, rub(1000));

    // At the due moment itself it is not overdue yet.
    clock->set(due);
    EXPECT_FALSE(repo->supplierAccount(termed.id()).hasOverdue());
    clock->advanceSeconds(1);
    account = repo->supplierAccount(termed.id());
    EXPECT_EQ(account.overdue, rub(8000));
    EXPECT_EQ(account.oldestDue, due);
}

TEST_F(SuppliersTest, PaymentsReturnsAndCancellationsMoveBalanceAndOverdue)
{
    const Supplier s = supplier(QStringLiteral("Ромашка"), 10);
    // Due 11 March; the second receipt, a day later, is due 12 March.
    const qint64 first = receipt(s.id(), 5000);
    days(1);
    receipt(s.id(), 3000);
    days(20); // both overdue: 8000
    // Made on 22 March, so it is due 1 April and is the only receipt not yet overdue.
    const qint64 late = receipt(s.id(), 1000);

    SupplierAccount account = repo->supplierAccount(s.id());
    EXPECT_EQ(account.balanceMoney(), rub(9000));
    EXPECT_EQ(account.overdue, rub(8000));
    // The oldest due date is that of the first receipt, 1 March plus 10 days.
    EXPECT_EQ(account.oldestDue, marchFirst.addDays(10));

    // Payments count against the overdue receipts first.
    pay(s.id(), rub(4000));
    account = repo->supplierAccount(s.id());
    EXPECT_EQ(account.balanceMoney(), rub(5000));
    // The balance is 9000 − 4000 = 5000, and the whole of it is reported overdue.
    EXPECT_EQ(account.overdue, rub(5000));

    supplierReturn(s.id(), 500);
    account = repo->supplierAccount(s.id());
    EXPECT_EQ(account.returned, rub(500));
    EXPECT_EQ(account.balanceMoney(), rub(4500));
    // The 500 return brings the balance to 4500, all of it overdue.
    EXPECT_EQ(account.overdue, rub(4500));

    // A cancelled receipt is no debt at all.
    repo->cancelDocument(late, QStringLiteral("ошибка"));
    account = repo->supplierAccount(s.id());
    EXPECT_EQ(account.received, rub(8000));
    // 8000 − 4000 − 500 = 3500.
    EXPECT_EQ(account.balanceMoney(), rub(3500));
    repo->cancelDocument(first, QStringLiteral("пересорт"));
    account = repo->supplierAccount(s.id());
    // 3000 − 4000 − 500 = −1500; a negative balance shows nothing overdue.
    EXPECT_EQ(account.balanceMoney(), rub(-1500));
    EXPECT_EQ(account.overdue, Money());
    // The overdue receipt is still there, though nothing is owed.
    EXPECT_TRUE(account.oldestDue.has_value());

    pay(s.id(), rub(200), SupplierPaymentKind::refund);
    pay(s.id(), rub(300), SupplierPaymentKind::advance);
    pay(s.id(), rub(2000), SupplierPaymentKind::adjustment, PaymentMethod::bank,
        QStringLiteral("акт сверки"));
    account = repo->supplierAccount(s.id());
    // Paid is 4000 in payments less the 200 refund; the advance counts only among advances.
    EXPECT_EQ(account.paid, rub(3800));
    EXPECT_EQ(account.advances, rub(300));
    EXPECT_EQ(account.adjustments, rub(2000));
    // −1500 + 200 refund − 300 advance + 2000 adjustment = 400, and that 400 is overdue.
    EXPECT_EQ(account.balanceMoney(), rub(400));
    EXPECT_EQ(account.overdue, rub(400));
}

TEST_F(SuppliersTest, StatementRunsTheBalanceOverReceiptsAndPayments)
{
    const Supplier s = supplier(QStringLiteral("Ромашка"), 7);
    const Supplier other = supplier(QStringLiteral("Лютик"));
    const qint64 first = receipt(s.id(), 2000);
    // Another supplier's receipt, which must not reach this statement.
    receipt(other.id(), 999);
    days(1);
    // The note is trimmed and becomes the line's reference.
    pay(s.id(), rub(1500), SupplierPaymentKind::payment, PaymentMethod::bank, QStringLiteral(" п/п 12 "));
    days(1);
    const qint64 cancelled = receipt(s.id(), 700);
    repo->cancelDocument(cancelled, QStringLiteral("ошибка"));
    supplierReturn(s.id(), 100);
    // A negative adjustment with its note; it appears as a payment of −300.
    pay(s.id(), rub(-300), SupplierPaymentKind::adjustment, PaymentMethod::bank, QStringLiteral("акт"));
    // Paid earlier than it was entered: the statement goes by the payment's own date.
    repo->paySupplier(rub(500), SupplierPaymentKind::refund, PaymentMethod::bank, {},
                      marchFirst.addSecs(3600), s.id());

    const SupplierStatement statement = repo->supplierStatement(s.id());
    EXPECT_EQ(statement.supplierId, s.id());
    EXPECT_EQ(statement.name, QStringLiteral("Ромашка"));
    // No start was given, so the statement opens at zero from the unbounded period's start.
    EXPECT_EQ(statement.opening, Money());
    EXPECT_EQ(statement.from, Period::unbounded().start());
    struct Expected
    {
        QString title;
        QString reference;
        qint64 debt;
        qint64 paid;
        qint64 balance;
    };
    const Expected expected[] = {
        {QStringLiteral("Поступление товара"), repo->documentById(first).number(), 2000, 0, 2000},
        {QStringLiteral("Возврат денег от поставщика"), {}, 500, 0, 2500},
        {QStringLiteral("Оплата поставщику"), QStringLiteral("п/п 12"), 0, 1500, 1000},
        // No line for the cancelled receipt or the return; the adjustment is a negative payment.
        {QStringLiteral("Корректировка расчётов"), QStringLiteral("акт"), 0, -300, 1300},
    };
    ASSERT_EQ(statement.lines.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(statement.lines[i].title, expected[i].title) << i;
        EXPECT_EQ(statement.lines[i].reference, expected[i].reference) << i;
        EXPECT_EQ(statement.lines[i].debt, rub(expected[i].debt)) << i;
        EXPECT_EQ(statement.lines[i].paid, rub(expected[i].paid)) << i;
        EXPECT_EQ(statement.lines[i].balance, rub(expected[i].balance)) << i;
    }
    // The refund sits second because it is dated 11:00 on 1 March.
    EXPECT_EQ(statement.lines[0].at, marchFirst);
    EXPECT_EQ(statement.lines[1].at, marchFirst.addSecs(3600));
    EXPECT_EQ(statement.closingMoney(), rub(1300));
    // The account counts the return and the adjustment the other way, as the two figures are defined.
    EXPECT_EQ(repo->supplierAccount(s.id()).balanceMoney(), rub(600));
}

TEST_F(SuppliersTest, CashPaymentLeavesTheDrawerOfThePayersShift)
{
    const Supplier s = supplier(QStringLiteral("Ромашка"));
    // A cashier who also holds manage_suppliers, so the cash payment is allowed.
    const qint64 buyer = addEmployee(QStringLiteral("Вера"), QStringLiteral("cashier"),
                                     QStringLiteral("sell,cash,manage_suppliers"));
    actAs(buyer);
    // Cash paid to a supplier is taken from the drawer of this open shift.
    const Shift shift = repo->openShift(buyer);
    repo->moveCash(rub(900), QStringLiteral("размен"), CashMovementType::deposit);
    const int auditBefore = auditCount();

    // 1000 exceeds the 900 in the drawer; nothing is written and nothing is audited.
    EXPECT_EQ(userErrorOf([&] { pay(s.id(), rub(1000), SupplierPaymentKind::payment, PaymentMethod::cash); }),
              QStringLiteral("В кассе недостаточно наличных для оплаты"));
    EXPECT_EQ(rows("supplier_payments"), 0);
    EXPECT_EQ(auditCount(), auditBefore);
    EXPECT_EQ(repo->cashOnHand(), rub(900));

    // By bank the same amount goes through and the drawer is not touched.
    pay(s.id(), rub(1000), SupplierPaymentKind::payment, PaymentMethod::bank);
    EXPECT_EQ(repo->cashOnHand(), rub(900));

    // 900 − 600 = 300 left in the drawer.
    const qint64 paid =
        pay(s.id(), rub(600), SupplierPaymentKind::payment, PaymentMethod::cash, QStringLiteral(" счёт 7 "));
    EXPECT_EQ(repo->cashOnHand(), rub(300));
    const QVariantMap payment =
        db().select(QStringLiteral("SELECT * FROM supplier_payments WHERE id = ?"), {paid}).first();
    EXPECT_EQ(payment.value(QStringLiteral("employee_id")).toLongLong(), buyer);
    EXPECT_EQ(payment.value(QStringLiteral("method")).toString(), QStringLiteral("cash"));
    EXPECT_EQ(payment.value(QStringLiteral("note")).toString(), QStringLiteral("счёт 7"));
    // A payment made this way refers to no document.
    EXPECT_TRUE(payment.value(QStringLiteral("document_id")).isNull());
    const QVariantMap cash = db().select(QStringLiteral("SELECT * FROM cash_movements WHERE ref_type = "
                                                        "'supplier_payment' AND ref_id = ?"),
                                         {paid})
                                 .first();
    // The cash leaves as a collection of −600.00, noted with the supplier's name and tied to the
    // payer and their shift.
    EXPECT_EQ(cash.value(QStringLiteral("type")).toString(), QStringLiteral("collection"));
    EXPECT_EQ(cash.value(QStringLiteral("amount_minor")).toLongLong(), -60000);
    EXPECT_EQ(cash.value(QStringLiteral("note")).toString(), QStringLiteral("Оплата поставщику: Ромашка"));
    EXPECT_EQ(cash.value(QStringLiteral("employee_id")).toLongLong(), buyer);
    EXPECT_EQ(cash.value(QStringLiteral("shift_id")).toLongLong(), shift.id);

    const AuditEntry audit = auditEntries(QStringLiteral("supplier.payment")).first();
    EXPECT_EQ(audit.entity, QStringLiteral("supplier"));
    EXPECT_EQ(audit.entityId, s.id());
    // The audit text shows the amount with a decimal comma and a no-break space before the rouble
    // sign.
    EXPECT_EQ(audit.newValue, QStringLiteral("Оплата поставщику 600,00\u00A0₽"));
    EXPECT_EQ(audit.reason, QStringLiteral("счёт 7"));
    EXPECT_EQ(audit.employeeName, QStringLiteral("Вера"));

    // Money back from the supplier is taken whatever the drawer holds; an adjustment never moves cash.
    pay(s.id(), rub(5000), SupplierPaymentKind::refund, PaymentMethod::cash);
    // 300 + 5000 = 5300, entered as a deposit.
    EXPECT_EQ(repo->cashOnHand(), rub(5300));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT type FROM cash_movements ORDER BY id DESC LIMIT 1")).toString(),
        QStringLiteral("deposit"));
    // A cash adjustment leaves the drawer at 5300.
    pay(s.id(), rub(-200), SupplierPaymentKind::adjustment, PaymentMethod::cash, QStringLiteral("акт"));
    EXPECT_EQ(repo->cashOnHand(), rub(5300));
    // Four payments were saved: by bank, in cash, the refund and the adjustment; the refused one
    // is absent.
    EXPECT_EQ(rows("supplier_payments"), 4);
}

TEST_F(SuppliersTest, PaymentRefusalsWriteNothing)
{
    const Supplier s = supplier(QStringLiteral("Ромашка"));
    struct Case
    {
        SupplierPaymentKind kind;
        qint64 kopecks;
        const char* note;
        qint64 supplierId;
        QString message;
    };
    // Payments, advances and refunds need an amount above zero. An adjustment may be negative but
    // not zero and must carry a note. An unknown supplier is refused even with a valid amount.
    const Case cases[] = {
        {SupplierPaymentKind::payment, 0, "", s.id(), QStringLiteral("Введите сумму больше нуля")},
        {SupplierPaymentKind::advance, -100, "", s.id(), QStringLiteral("Введите сумму больше нуля")},
        {SupplierPaymentKind::refund, 0, "", s.id(), QStringLiteral("Введите сумму больше нуля")},
        {SupplierPaymentKind::adjustment, 0, "акт", s.id(), QStringLiteral("Введите сумму")},
        {SupplierPaymentKind::adjustment, -20000, "  ", s.id(),
         QStringLiteral("Корректировка требует обоснования")},
        {SupplierPaymentKind::payment, 100, "", s.id() + 50, QStringLiteral("Поставщик не найден")},
    };
    const int auditBefore = auditCount();
    for (const Case& c : cases) {
        EXPECT_EQ(userErrorOf([&] {
                      repo->paySupplier(Money::fromMinor(c.kopecks), c.kind, PaymentMethod::bank,
                                        QString::fromUtf8(c.note), clock->now(), c.supplierId);
                  }),
                  c.message)
            << c.kopecks;
    }
    EXPECT_EQ(rows("supplier_payments"), 0);
    EXPECT_EQ(auditCount(), auditBefore);
    // The mixed method is rejected with std::invalid_argument rather than a user message.
    EXPECT_THROW(pay(s.id(), rub(1), SupplierPaymentKind::payment, PaymentMethod::mixed),
                 std::invalid_argument);

    // A failure after the cash has moved takes the payment and the cash with it.
    repo->moveCash(rub(900), {}, CashMovementType::deposit);
    // Makes inserting into audit_log fail, so the payment fails at its audit row after the payment
    // and cash rows were written.
    test::failInsertsInto(db(), QStringLiteral("audit_log"), QStringLiteral("диск полон"),
                          test::FailureScope::statement);
    EXPECT_THROW(pay(s.id(), rub(100), SupplierPaymentKind::payment, PaymentMethod::cash), db::SqliteError);
    // No payment row remains and the drawer is back at 900.
    EXPECT_EQ(rows("supplier_payments"), 0);
    EXPECT_EQ(repo->cashOnHand(), rub(900));
}

TEST_F(SuppliersTest, DebtsLargestFirstInAFixedNumberOfQueries)
{
    const Supplier small = supplier(QStringLiteral("Агро"));
    const Supplier large = supplier(QStringLiteral("Бета"));
    const Supplier ahead = supplier(QStringLiteral("Вега"));
    const Supplier settled = supplier(QStringLiteral("Гамма"));
    const Supplier archived = supplier(QStringLiteral("Дельта"));
    receipt(small.id(), 5000);
    receipt(large.id(), 9000);
    // An advance with no receipt leaves a balance of −100, which still counts as a debt entry.
    pay(ahead.id(), rub(100), SupplierPaymentKind::advance);
    receipt(settled.id(), 700);
    // Paid in full, so a zero balance keeps it out of the list.
    pay(settled.id(), rub(700));
    receipt(archived.id(), 20000);
    repo->archiveSupplier(archived.id());

    // statementsPrepared before and after the call gives how many statements the list needed.
    qint64 before = db().statementsPrepared();
    const QList<SupplierAccount> debts = repo->supplierDebts();
    const qint64 queries = db().statementsPrepared() - before;
    ASSERT_EQ(debts.size(), 3);
    // Largest balance first: 9000, then 5000, then −100; the settled and archived suppliers are
    // absent.
    EXPECT_EQ(debts[0].supplierId, large.id());
    EXPECT_EQ(debts[1].supplierId, small.id());
    EXPECT_EQ(debts[2].supplierId, ahead.id());
    EXPECT_EQ(debts[2].balanceMoney(), rub(-100));
    EXPECT_EQ(debts[0].name, QStringLiteral("Бета"));

    // Twenty more suppliers with debts cost no more queries.
    for (int i = 0; i < 20; ++i)
        receipt(supplier(QStringLiteral("Поставщик %1").arg(i)).id(), 10 + i);
    before = db().statementsPrepared();
    EXPECT_EQ(repo->supplierDebts().size(), 23);
    // The number of statements does not grow with the number of suppliers.
    EXPECT_EQ(db().statementsPrepared() - before, queries);
}

TEST_F(SuppliersTest, ChangesNeedTheSuppliersRight)
{
    const Supplier s = supplier(QStringLiteral("Ромашка"));
    // A cashier with stock rights but without manage_suppliers.
    const qint64 cashier = addEmployee(QStringLiteral("Борис"), QStringLiteral("cashier"),
                                       QStringLiteral("sell,cash,stock_documents"));
    actAs(cashier);
    // The cash right alone is enough for a deposit, which puts 500 in the drawer for the refused
    // cash payment below.
    repo->moveCash(rub(500), {}, CashMovementType::deposit);
    EXPECT_EQ(userErrorOf([&] { supplier(QStringLiteral("Лютик")); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->saveSupplier(s.id(), QStringLiteral("Лютик"), {}, {}); }),
              notPermitted);
    EXPECT_EQ(userErrorOf([&] { repo->archiveSupplier(s.id()); }), notPermitted);
    EXPECT_EQ(userErrorOf([&] { pay(s.id(), rub(100), SupplierPaymentKind::payment, PaymentMethod::cash); }),
              notPermitted);
    // None of the refused changes reached the list.
    EXPECT_EQ(repo->listSuppliers().size(), 1);
    EXPECT_EQ(repo->listSuppliers().first().name(), QStringLiteral("Ромашка"));
    EXPECT_EQ(rows("supplier_payments"), 0);
    // The refused cash payment left the drawer at 500.
    EXPECT_EQ(repo->cashOnHand(), rub(500));
    // Reading needs no right.
    EXPECT_EQ(repo->supplierAccount(s.id()).balanceMoney(), Money());
}
