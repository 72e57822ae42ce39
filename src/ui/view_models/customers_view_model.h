#pragma once
// State layer: the customers with what each owes or has paid in advance, behind the customers page.

#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/partners/customer_account.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vildo {

class VildoRepository;

// The active customers and the accounts of those with a non-zero balance. The page's search filters the
// loaded list in memory, as the repository's search matches. Changes go to the repository first; only when
// they succeed are the lists read again and the listeners told. Changes need "manage_customers", checked
// here against the employee as stored now and again by the repository.
class CustomersViewModel : public QObject
{
    Q_OBJECT

public:
    explicit CustomersViewModel(VildoRepository& repository, QObject* parent = nullptr);

    const QList<Customer>& customers() const { return m_customers; }
    const QList<CustomerAccount>& debts() const { return m_debts; }
    // What customers owe, advances left out.
    Money debtTotal() const;

    // Two reads, however many customers: the list and every balance at once.
    void load();
    // The loaded customers whose name or phone holds the trimmed text in any letter case; all for blank text.
    QList<Customer> filtered(const QString& search) const;
    // The account a list row shows, from what load() read: a customer not among the debts is settled.
    CustomerAccount listedAccount(const Customer& customer) const;

    // Read afresh on every call.
    CustomerAccount accountOf(qint64 customerId);
    QList<CustomerStatementLine> statement(qint64 customerId);
    std::optional<Customer> customerById(qint64 customerId);

    // An absent card code keeps the stored one.
    Customer save(std::optional<qint64> id, const QString& name, const QString& phone, const QString& inn,
                  const QString& address, double discountPercent, Money creditLimit, const QString& note,
                  const std::optional<QString>& cardCode = std::nullopt);
    // Booked for the logged-in employee, in his open shift.
    qint64 pay(Money amount, qint64 customerId, CustomerPaymentKind kind, PaymentMethod method,
               const QString& note);

signals:
    void changed();

private:
    void requireManager() const;

    VildoRepository& m_repository;
    QList<Customer> m_customers;
    QStringList m_keys; // folded name and phone of each customer
    QList<CustomerAccount> m_debts;
    QHash<qint64, qsizetype> m_debtIndex; // customer id -> index in m_debts
};

} // namespace vildo
