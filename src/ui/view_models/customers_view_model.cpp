/*
 * Holds the customer list and the debt accounts read from the repository, with a search key per
 * customer and an index from customer id to debt row. load refreshes all of them together and
 * emits changed. save and pay check the manager right, write through the repository and then
 * reload, so the lists follow the database. Single-customer reads go to the repository every time.
 */
#include "ui/view_models/customers_view_model.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"

namespace vildo {

CustomersViewModel::CustomersViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

Money CustomersViewModel::debtTotal() const
{
    // Only positive balances count: a customer in credit does not lower the total.
    Money total;
    for (const CustomerAccount& account : m_debts)
        if (account.balanceMoney() > Money::zero())
            total = total + account.balanceMoney();
    return total;
}

void CustomersViewModel::load()
{
    // Both reads finish before any member is replaced, so a failure in either leaves the old lists
    // in place.
    QList<Customer> customers = m_repository.listCustomers();
    QList<CustomerAccount> debts = m_repository.customerDebts();
    m_customers = std::move(customers);
    m_debts = std::move(debts);
    // m_keys follows m_customers by index, and filtered relies on that.
    m_keys.clear();
    // Name and phone apart, so a text never matches across the two.
    for (const Customer& customer : m_customers)
        m_keys << customer.name().toCaseFolded() + QChar(u'\n') + customer.phone().toCaseFolded();
    m_debtIndex.clear();
    // The stored numbers index into m_debts and hold until the next load.
    for (qsizetype i = 0; i < m_debts.size(); ++i)
        m_debtIndex.insert(m_debts.at(i).customerId, i);
    emit changed();
}

QList<Customer> CustomersViewModel::filtered(const QString& search) const
{
    // Both sides are case-folded so matching ignores case: "ива" finds "Иванов".
    const QString text = search.trimmed().toCaseFolded();
    // An empty or blank search returns every customer.
    if (text.isEmpty())
        return m_customers;
    QList<Customer> found;
    for (qsizetype i = 0; i < m_customers.size(); ++i)
        if (m_keys.at(i).contains(text))
            found.append(m_customers.at(i));
    return found;
}

CustomerAccount CustomersViewModel::listedAccount(const Customer& customer) const
{
    const auto found = m_debtIndex.constFind(customer.id());
    if (found != m_debtIndex.cend())
        return m_debts.at(*found);
    // A customer missing from the debt list gets an account built from its own id, name and credit
    // limit, with every other field left at its default.
    CustomerAccount settled;
    settled.customerId = customer.id();
    settled.name = customer.name();
    settled.creditLimit = customer.creditLimitMoney();
    return settled;
}

CustomerAccount CustomersViewModel::accountOf(qint64 customerId)
{
    return m_repository.customerAccount(customerId);
}

QList<CustomerStatementLine> CustomersViewModel::statement(qint64 customerId)
{
    return m_repository.customerStatement(customerId);
}

std::optional<Customer> CustomersViewModel::customerById(qint64 customerId)
{
    return m_repository.customerById(customerId);
}

void CustomersViewModel::requireManager() const
{
    const std::optional<Employee> actor = m_repository.loggedInEmployee();
    // A session with no logged-in employee is refused the same way as one without the right.
    if (!actor || !actor->can(Permission::manageCustomers))
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
}

Customer CustomersViewModel::save(std::optional<qint64> id, const QString& name, const QString& phone,
                                  const QString& inn, const QString& address, double discountPercent,
                                  Money creditLimit, const QString& note, const std::optional<QString>& cardCode)
{
    requireManager();
    Customer saved = m_repository.saveCustomer(id, name, phone, inn, address, discountPercent, creditLimit,
                                               note, cardCode);
    // Reloaded after the write so the lists and search keys include the change; the customer is
    // returned as the repository gave it.
    load();
    return saved;
}

qint64 CustomersViewModel::pay(Money amount, qint64 customerId, CustomerPaymentKind kind,
                               PaymentMethod method, const QString& note)
{
    requireManager();
    const qint64 id = m_repository.payFromCustomer(amount, customerId, kind, method, note);
    load();
    return id;
}

} // namespace vildo
