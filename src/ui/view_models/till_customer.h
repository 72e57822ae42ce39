#pragma once
// State layer: the regular customer the till is selling to.

#include "core/money.h"
#include "domain/models/models.h"
#include "domain/partners/customer_account.h"
#include "domain/partners/customer_sale.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vildo {

class VildoRepository;

// The customer chosen for the receipt being made, with his account as it was read when he was chosen.
// His standing discount and his credit are worked out here as the sale will work them out, so the till shows
// what the repository will record; the repository checks them again.
class TillCustomer : public QObject
{
    Q_OBJECT

public:
    explicit TillCustomer(VildoRepository& repository, QObject* parent = nullptr);

    // Whether the shop keeps customers at all (the settings switch); read afresh.
    bool enabled();

    const std::optional<Customer>& customer() const { return m_customer; }
    const std::optional<CustomerAccount>& account() const { return m_account; }

    // Finds by card code, phone, or part of a name or phone. Exactly one match is chosen at once; otherwise
    // the matches are returned for the cashier to pick and nothing changes. Blank text finds nobody. Fails
    // with "Покупатель не найден" when nothing matches.
    QList<Customer> find(const QString& text);
    // A scanned card chooses its customer; any other text is left alone (false). Fails with "Покупатель не
    // найден" for the card of a customer no longer kept.
    bool takeCard(const QString& code);
    // Fails with "Покупатель не найден".
    void choose(qint64 customerId);
    void clear();

    // His standing discount on what the receipt costs; zero without a customer.
    Money discountOn(Money net) const;
    // How much more he may owe now; zero without a customer or a limit.
    Money availableCredit() const;
    // creditRefusal's sentence for this credit, "Выберите покупателя, чтобы продать в долг" without a
    // customer; empty when the credit may be given.
    QString creditProblem(Money credit) const;
    // The sale's customer part; none without a customer.
    std::optional<CustomerSale> saleWith(Money credit) const;

signals:
    void changed();

private:
    VildoRepository& m_repository;
    std::optional<Customer> m_customer;
    std::optional<CustomerAccount> m_account;
};

} // namespace vildo
