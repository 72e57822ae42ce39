/*
 * Holds the customer chosen for the current receipt and his account as read at the moment of
 * choosing. Each way of choosing, a single search hit, a scanned card or an explicit id, goes
 * through choose(), which confirms through the till search that the customer is still kept.
 * Discount, available credit and the sale part are then worked out from these held copies without
 * further reads, and clear() drops both together.
 */
#include "ui/view_models/till_customer.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"

namespace vildo {

namespace {

const QString notFound = QStringLiteral("Покупатель не найден");

} // namespace

TillCustomer::TillCustomer(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

bool TillCustomer::enabled()
{
    return m_repository.customersEnabled();
}

QList<Customer> TillCustomer::find(const QString& text)
{
    // Blank or whitespace-only text returns an empty list with no query and no error, unlike a
    // search that matches nobody.
    if (text.trimmed().isEmpty())
        return {};
    const QList<Customer> found = m_repository.findCustomersAtTill(text);
    if (found.isEmpty())
        throw UserError(notFound);
    // Even a single hit goes through choose(), which reads his account and may still throw.
    if (found.size() == 1)
        choose(found.first().id());
    return found;
}

bool TillCustomer::takeCard(const QString& code)
{
    const std::optional<qint64> id = customer_cards::customerIdOf(code);
    // Text that is not a card code yields no id and returns false, leaving the input to other
    // handling.
    if (!id)
        return false;
    choose(*id);
    return true;
}

void TillCustomer::choose(qint64 customerId)
{
    // By his card, which finds only customers still kept: an archived one is sold to no more.
    const std::optional<Customer> stored = m_repository.customerById(customerId);
    if (!stored)
        throw UserError(notFound);
    // A customer with no stored card code is looked up by the code built from his id.
    const QString card = stored->cardCode().isEmpty() ? customer_cards::codeOf(customerId) : stored->cardCode();
    const QList<Customer> found = m_repository.findCustomersAtTill(card);
    // The first match must be this very customer; anything else counts as not found.
    if (found.isEmpty() || found.first().id() != customerId)
        throw UserError(notFound);
    // The account is read before either member is set, so a failed read leaves the previous
    // customer and account in place.
    m_account = m_repository.customerAccount(customerId);
    m_customer = found.first();
    emit changed();
}

void TillCustomer::clear()
{
    // Clearing with nobody chosen emits nothing.
    if (!m_customer)
        return;
    m_customer.reset();
    m_account.reset();
    emit changed();
}

Money TillCustomer::discountOn(Money net) const
{
    return m_customer ? customerDiscount(net, m_customer->discountPercent()) : Money::zero();
}

Money TillCustomer::availableCredit() const
{
    return m_account ? m_account->availableCreditMoney() : Money::zero();
}

QString TillCustomer::creditProblem(Money credit) const
{
    // A zero or negative credit is no problem and needs no customer.
    if (credit <= Money::zero())
        return {};
    if (!m_account)
        return QStringLiteral("Выберите покупателя, чтобы продать в долг");
    return creditRefusal(*m_account, credit);
}

std::optional<CustomerSale> TillCustomer::saleWith(Money credit) const
{
    if (!m_customer)
        return std::nullopt;
    return CustomerSale{m_customer->id(), credit};
}

} // namespace vildo
