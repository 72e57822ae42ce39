// Customers, their accounts and statements, and money received from or paid back to them.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/text_cleaning.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace vildo {

namespace {

// The one message used below wherever a lookup by id finds no customer, whether saving, archiving,
// reading an account or taking a payment.
const QString customerNotFound = QStringLiteral("Покупатель не найден");

// A LIKE pattern that finds the text anywhere, with the text's own % and _ taken literally.
QString containsPattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // The outer % signs are added after escaping, so they alone stay wildcards.
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// What each customer bought on credit, less what returns wrote off it, for one customer or (with no
// parameter) grouped by customer.
const QString chargedSql = QStringLiteral(
    "SELECT customer_id, SUM(amount) AS total_minor FROM ("
    "SELECT customer_id, credit_minor AS amount FROM sales WHERE customer_id IS NOT NULL "
    "UNION ALL SELECT s.customer_id, -r.credit_minor FROM sale_returns r JOIN sales s ON s.id = r.sale_id "
    "WHERE s.customer_id IS NOT NULL) ");

} // namespace

bool VildoRepository::customersEnabled()
{
    return m_settings.customersEnabled();
}

void VildoRepository::setCustomersEnabled(bool enabled)
{
    // The permission check is handed to the settings store as a callback instead of being run
    // here, so when it runs during the save is left to saveCustomersEnabled.
    _saveSettings([&] {
        return m_settings.saveCustomersEnabled(enabled,
                                               [this] { _requirePermission(Permission::manageSettings); });
    });
}

QList<Customer> VildoRepository::listCustomers(const QString& search)
{
    // Cleaned and cut first: the engine reads a pattern only up to a NUL, so "\0…" matched everybody, and
    // it refuses patterns of many thousands of characters.
    const QString text = cleanSearch(search);
    // An empty search lists every active customer, and findCustomersAtTill relies on this for an
    // empty entry. Ordering by the folded name and then by id keeps customers of the same name in
    // a fixed order.
    if (text.isEmpty()) {
        return db::selectRecords<Customer>(
            _db(),
            QStringLiteral("SELECT ") + columns::customer +
                QStringLiteral(" FROM customers WHERE archived = 0 ORDER BY name COLLATE CASEFOLD, id"));
    }
    // Folded on both sides: the engine's LIKE alone ignores the case of Latin letters only.
    return db::selectRecords<Customer>(_db(),
                                       QStringLiteral("SELECT ") + columns::customer +
                                           QStringLiteral(" FROM customers WHERE archived = 0 AND "
                                                          "(casefold(name) LIKE casefold(?1) ESCAPE '\\' OR "
                                                          "casefold(phone) LIKE casefold(?1) ESCAPE '\\') "
                                                          "ORDER BY name COLLATE CASEFOLD, id"),
                                       {containsPattern(text)});
}

QList<Customer> VildoRepository::findCustomersAtTill(const QString& text)
{
    // The entry is tried in turn as a printed card code, as a code derived from a customer number,
    // as a phone, and last as part of a name or phone. The first reading that finds anyone wins,
    // and an empty entry lists everyone.
    const QString code = text.trimmed();
    if (code.isEmpty())
        return listCustomers();
    // A card the shop had printed carries its own code; the code derived from the number stays valid for
    // customers without one.
    const QList<Customer> byCard = db::selectRecords<Customer>(
        _db(),
        QStringLiteral("SELECT ") + columns::customer +
            QStringLiteral(" FROM customers WHERE card_code = ? AND archived = 0"),
        {code});
    // A printed card code wins over every other reading of the same text.
    if (!byCard.isEmpty())
        return byCard;
    // The derived code only finds a customer whose card_code is empty, so once a printed card is
    // given, the number-derived code stops working for that customer.
    if (const std::optional<qint64> id = customer_cards::customerIdOf(code)) {
        return db::selectRecords<Customer>(
            _db(),
            QStringLiteral("SELECT ") + columns::customer +
                QStringLiteral(" FROM customers WHERE id = ? AND archived = 0 AND card_code = ''"),
            {*id});
    }
    // A phone however it was typed, here or on the card: "+7 912 …" finds "8 (912) …".
    const QString key = phoneKey(code);
    // The phone reading is tried only when the key has at least five characters and is no shorter
    // than half the entry. A 12-character entry needs a key of 6, so text that merely contains a
    // few digits falls through to the name search.
    if (key.size() >= 5 && key.size() * 2 >= code.size()) {
        QList<Customer> byPhone;
        // Phones are stored as typed, so each active customer's phone is turned into a key here
        // and compared in memory rather than by the engine.
        for (const Customer& customer : listCustomers()) {
            if (phoneKey(customer.phone()) == key)
                byPhone.append(customer);
        }
        if (!byPhone.isEmpty())
            return byPhone;
    }
    // Nothing matched as a code or a phone, so the entry is searched for in names and phones.
    return listCustomers(code);
}

// Unlike the lists, this has no archived filter: saving, archiving, accounts and payments still
// reach an archived customer by id.
std::optional<Customer> VildoRepository::customerById(qint64 id)
{
    return db::selectRecord<Customer>(
        _db(), QStringLiteral("SELECT ") + columns::customer + QStringLiteral(" FROM customers WHERE id = ?"),
        {id});
}

Customer VildoRepository::saveCustomer(std::optional<qint64> id, const QString& name, const QString& phone,
                                       const QString& inn, const QString& address, double discountPercent,
                                       Money creditLimit, const QString& note,
                                       const std::optional<QString>& cardCode)
{
    _requirePermission(Permission::manageCustomers);
    const QString trimmedName = cleanName(name);
    if (trimmedName.isEmpty())
        throw UserError(QStringLiteral("Введите имя"));
    // Written so that NaN is refused too.
    if (!(discountPercent >= 0 && discountPercent <= 100))
        throw UserError(QStringLiteral("Скидка должна быть от 0 до 100 %"));
    // A limit of zero is allowed.
    if (creditLimit < Money::zero())
        throw UserError(QStringLiteral("Лимит долга не может быть отрицательным"));
    const QString trimmedInn = inn.trimmed();
    // The INN is optional. When given it must be exactly 10 or 12 digits, so a 9-digit one, or one
    // with spaces inside, is refused.
    static const QRegularExpression innPattern(QStringLiteral("^[0-9]{10}$|^[0-9]{12}$"));
    if (!trimmedInn.isEmpty() && !innPattern.match(trimmedInn).hasMatch())
        throw UserError(QStringLiteral("ИНН содержит 10 или 12 цифр"));

    // Trimmed only when given, so an absent card code stays distinct from an empty one. On an
    // update, absent leaves the customer's code as it is, while empty clears it.
    const std::optional<QString> card = cardCode ? std::optional<QString>(cardCode->trimmed()) : std::nullopt;

    // The order matches the first seven columns of both the INSERT and the UPDATE; the insert
    // appends created_at and card_code, the update appends the id.
    const QVariantList values = {trimmedName,     phone.trimmed(),     trimmedInn,    address.trimmed(),
                                 discountPercent, creditLimit.minor(), note.trimmed()};
    const qint64 savedId = m_databaseService.transaction([&]() -> qint64 {
        // An empty code is not checked, since every customer without a printed card holds an empty
        // card_code.
        if (card && !card->isEmpty()) {
            // Each card finds one customer, whether its code is its own or derived from a number.
            const QList<QVariantMap> holder = _db().select(
                QStringLiteral("SELECT id, name FROM customers WHERE card_code = ? AND id <> ?"),
                {*card, id.value_or(0)});
            if (!holder.isEmpty())
                throw UserError(QStringLiteral("Код карты «%1» уже у покупателя «%2»")
                                    .arg(*card, models::readText(holder.first(), QStringLiteral("name"))));
            // A printed code that reads as another customer's number would clash with that
            // customer's derived code, so it is refused. For a new customer the id is empty, so
            // any code that reads as a number at all is refused.
            const std::optional<qint64> numbered = customer_cards::customerIdOf(*card);
            if (numbered && numbered != id)
                throw UserError(
                    QStringLiteral("Код карты «%1» совпадает с кодом карты другого покупателя").arg(*card));
        }
        if (!id) {
            QVariantList params = values;
            params << _nowStamp();
            // A customer saved without a card gets an empty code, which is what the derived-code
            // lookup at the till looks for.
            params << card.value_or(QString());
            _db().run(QStringLiteral("INSERT INTO customers (name, phone, inn, address, discount_percent, "
                                     "credit_limit_minor, note, created_at, card_code) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      params);
            return _db().lastInsertId();
        }
        // Checked first because an UPDATE of an unknown id would change no row and report nothing.
        if (!customerById(*id))
            throw UserError(customerNotFound);
        QVariantList params = values;
        params << *id;
        _db().run(QStringLiteral(
                      "UPDATE customers SET name = ?, phone = ?, inn = ?, address = ?, discount_percent = ?, "
                      "credit_limit_minor = ?, note = ? WHERE id = ?"),
                  params);
        // The card code is written only when one was passed. An empty one clears a printed card,
        // so the number-derived code works again.
        if (card)
            _db().run(QStringLiteral("UPDATE customers SET card_code = ? WHERE id = ?"), {*card, *id});
        return *id;
    });
    // Read back so the caller gets the values as stored: trimmed, and with the new id for an
    // insert.
    return *customerById(savedId);
}

void VildoRepository::archiveCustomer(qint64 id)
{
    _requirePermission(Permission::manageCustomers);
    if (!customerById(id))
        throw UserError(customerNotFound);
    // Archiving only hides the customer from the lists and the till. His sales and payments stay,
    // and customerById still finds him.
    _db().run(QStringLiteral("UPDATE customers SET archived = 1 WHERE id = ?"), {id});
}

CustomerAccount VildoRepository::customerAccount(qint64 customerId)
{
    const auto customer = customerById(customerId);
    if (!customer)
        throw UserError(customerNotFound);
    CustomerAccount account{
        .customerId = customer->id(), .name = customer->name(), .creditLimit = customer->creditLimitMoney()};
    // chargedSql ends inside its derived table, so the WHERE added here filters the union of
    // credit sales and credit returns down to this one customer.
    account.charged = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT COALESCE(total_minor, 0) FROM (") + chargedSql +
            QStringLiteral("WHERE customer_id = ? GROUP BY customer_id)"),
        {customerId}));
    for (const auto& row :
         _db().select(QStringLiteral("SELECT kind, COALESCE(SUM(amount_minor), 0) AS total_minor "
                                     "FROM customer_payments WHERE customer_id = ? GROUP BY kind"),
                      {customerId})) {
        // Each kind's sum goes to addPayments together with its kind, which decides how it counts
        // toward the balance.
        account.addPayments(customerPaymentKindFromCode(models::readText(row, QStringLiteral("kind"))),
                            models::readMoney(row, QStringLiteral("total")));
    }
    return account;
}

QList<CustomerStatementLine> VildoRepository::customerStatement(qint64 customerId)
{
    // An unbounded period covers the whole history while keeping the same date filters as a
    // bounded one.
    const Period period = Period::unbounded();
    // Taken once, so every row whose date cannot be read gets the same moment.
    const QDateTime now = m_clock->now();
    QList<CustomerStatementLine> lines = db::selectRecords<CustomerStatementLine>(
        _db(),
        QStringLiteral("SELECT id, credit_minor, created_at FROM sales "
                       "WHERE customer_id = ? AND credit_minor > 0 AND created_at >= ? AND created_at < ?"),
        {customerId, period.sqlStart(), period.sqlEnd()}, [&now](const QVariantMap& row) {
            // A credit sale raises what the customer owes; its reference uses the sale's id as the
            // receipt number.
            return CustomerStatementLine{
                .at = models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                .title = QStringLiteral("Покупка в долг"),
                .reference = QStringLiteral("Чек №%1").arg(models::readId(row)),
                .charged = models::readMoney(row, QStringLiteral("credit"))};
        });
    // Goods he bought on credit and brought back: the return wrote them off what he owes.
    lines += db::selectRecords<CustomerStatementLine>(
        _db(),
        QStringLiteral("SELECT r.sale_id AS sale_id, r.credit_minor AS credit_minor, r.created_at AS created_at "
                       "FROM sale_returns r JOIN sales s ON s.id = r.sale_id WHERE s.customer_id = ? AND "
                       "r.credit_minor > 0 AND r.created_at >= ? AND r.created_at < ?"),
        {customerId, period.sqlStart(), period.sqlEnd()}, [&now](const QVariantMap& row) {
            // The reference names the original sale, not the return.
            return CustomerStatementLine{
                .at = models::readDateTimeOrNow(row, QStringLiteral("created_at"), now),
                .title = QStringLiteral("Возврат товара"),
                .reference = QStringLiteral("Чек №%1").arg(models::readId(row, QStringLiteral("sale_id"))),
                .paid = models::readMoney(row, QStringLiteral("credit"))};
        });
    lines += db::selectRecords<CustomerStatementLine>(
        _db(),
        QStringLiteral("SELECT kind, amount_minor, note, paid_at FROM customer_payments "
                       "WHERE customer_id = ? AND paid_at >= ? AND paid_at < ?"),
        {customerId, period.sqlStart(), period.sqlEnd()}, [&now](const QVariantMap& row) {
            const CustomerPaymentKind kind =
                customerPaymentKindFromCode(models::readText(row, QStringLiteral("kind")));
            const Money amount = models::readMoney(row, QStringLiteral("amount"));
            // A refund is money paid back to the customer, so it counts as charged against him;
            // every other kind counts as paid.
            const bool refund = kind == CustomerPaymentKind::refund;
            return CustomerStatementLine{.at = models::readDateTimeOrNow(row, QStringLiteral("paid_at"), now),
                                         .title = customerPaymentKindTitle(kind),
                                         .reference = models::readText(row, QStringLiteral("note")),
                                         .charged = refund ? amount : Money(),
                                         .paid = refund ? Money() : amount};
        });
    // The lines arrive grouped by source, not by date, and go to withRunningBalance as they are.
    return withRunningBalance(lines);
}

qint64 VildoRepository::payFromCustomer(Money amount, qint64 customerId, CustomerPaymentKind kind,
                                        PaymentMethod method, const QString& note)
{
    // Booked for whoever is logged in, never for a name the caller passes.
    const Employee actor = _requirePermission(Permission::manageCustomers);
    // Thrown as a programming error rather than a user message: the caller must split a mixed
    // payment itself.
    if (method == PaymentMethod::mixed)
        throw std::invalid_argument("a customer payment is made one way");
    // Less than one minor unit, including zero and negative amounts, is refused. The direction of
    // the money comes from the kind, never from the sign.
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму"));
    const QString trimmedNote = note.trimmed();
    // The payment row, the cash movement and the audit entry are written in one transaction, so a
    // refusal at the cash check removes the payment row already inserted.
    return m_databaseService.transaction([&] {
        const auto customer = customerById(customerId);
        if (!customer)
            throw UserError(customerNotFound);
        // The payment is booked to the actor's open shift, or to none when he has no shift open.
        const std::optional<qint64> shiftId = _openShiftId(actor.id());
        _db().run(
            QStringLiteral("INSERT INTO customer_payments (customer_id, kind, amount_minor, method, note, "
                           "employee_id, shift_id, paid_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {customerId, customerPaymentKindCode(kind), amount.minor(), paymentMethodCode(method),
             trimmedNote, actor.id(), db::nullable(shiftId), _nowStamp(), _nowStamp()});
        // Its id ties the cash movement to this payment.
        const qint64 paymentId = _db().lastInsertId();
        const bool refund = kind == CustomerPaymentKind::refund;
        if (method == PaymentMethod::cash) {
            // A cash refund cannot take out more than the drawer holds: with 500 in cash, a refund
            // of 700 is refused. Other methods book no cash movement at all.
            if (refund && cashOnHand() < amount)
                throw UserError(QStringLiteral("В кассе недостаточно наличных"));
            // A refund leaves the drawer as a collection with a negative amount; money received
            // goes in as a deposit.
            _recordCash(refund ? -amount : amount, actor.id(),
                        customerPaymentKindTitle(kind) + QStringLiteral(": ") + customer->name(), shiftId,
                        refund ? CashMovementType::collection : CashMovementType::deposit,
                        QStringLiteral("customer_payment"), paymentId);
        }
        m_auditService.record(
            AuditAction::customerPayment, QStringLiteral("customer"),
            {.entityId = customerId,
             .newValue = customerPaymentKindTitle(kind) + QLatin1Char(' ') + amount.toString(),
             .reason = trimmedNote});
        return paymentId;
    });
}

QList<CustomerAccount> VildoRepository::customerDebts()
{
    // One grouped query per source, so the cost does not grow with the number of customers.
    const QList<Customer> customers = listCustomers();
    QHash<qint64, Money> charged;
    for (const auto& row :
         _db().select(chargedSql + QStringLiteral("GROUP BY customer_id")))
        charged.insert(models::readId(row, QStringLiteral("customer_id")),
                       models::readMoney(row, QStringLiteral("total")));
    QHash<qint64, QList<QVariantMap>> payments;
    for (const auto& row :
         _db().select(QStringLiteral("SELECT customer_id, kind, SUM(amount_minor) AS total_minor "
                                     "FROM customer_payments GROUP BY customer_id, kind")))
        payments[models::readId(row, QStringLiteral("customer_id"))].append(row);

    QList<CustomerAccount> accounts;
    for (const Customer& customer : customers) {
        CustomerAccount account{.customerId = customer.id(),
                                .name = customer.name(),
                                .charged = charged.value(customer.id()),
                                .creditLimit = customer.creditLimitMoney()};
        for (const QVariantMap& row : payments.value(customer.id()))
            account.addPayments(customerPaymentKindFromCode(models::readText(row, QStringLiteral("kind"))),
                                models::readMoney(row, QStringLiteral("total")));
        // Only zero balances are left out, so customers whose payments exceed their charges are
        // kept too.
        if (account.balanceMoney() != Money::zero())
            accounts.append(account);
    }
    // Largest balance first. The sort is stable, so customers with equal balances keep the name
    // order listCustomers gave.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const CustomerAccount& a, const CustomerAccount& b) {
                         return a.balanceMoney() > b.balanceMoney();
                     });
    return accounts;
}

Money VildoRepository::customerDebtTotal()
{
    Money total;
    for (const CustomerAccount& account : customerDebts()) {
        // Only accounts in debt are added, so money held for other customers does not reduce the
        // total.
        if (account.isInDebt())
            total = total + account.balanceMoney();
    }
    return total;
}

} // namespace vildo
