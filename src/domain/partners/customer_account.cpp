/*
 * Maps customer payment kinds to their stored codes and titles, and folds payment totals into a
 * customer's account. It derives the credit still available from the limit and the balance, and
 * gives statement lines a running balance. The balance is computed from the account's summed
 * fields, so the credit and limit checks only see payments that addPayments has already added.
 */
#include "domain/partners/customer_account.h"

#include <algorithm>

namespace vildo {

QString customerPaymentKindCode(CustomerPaymentKind kind)
{
    switch (kind) {
    case CustomerPaymentKind::repayment:
        return QStringLiteral("repayment");
    case CustomerPaymentKind::advance:
        return QStringLiteral("advance");
    case CustomerPaymentKind::refund:
        return QStringLiteral("refund");
    }
    // Reached only for a value outside the three enumerators, and then the code is empty.
    return {};
}

CustomerPaymentKind customerPaymentKindFromCode(const QString& code)
{
    if (code == QLatin1String("advance"))
        return CustomerPaymentKind::advance;
    if (code == QLatin1String("refund"))
        return CustomerPaymentKind::refund;
    return CustomerPaymentKind::repayment;
}

QString customerPaymentKindTitle(CustomerPaymentKind kind)
{
    switch (kind) {
    case CustomerPaymentKind::repayment:
        return QStringLiteral("Погашение долга");
    case CustomerPaymentKind::advance:
        return QStringLiteral("Аванс покупателя");
    case CustomerPaymentKind::refund:
        return QStringLiteral("Возврат денег покупателю");
    }
    return {};
}

Money CustomerAccount::availableCreditMoney() const
{
    // A limit of zero or less grants no credit: limit 0 with balance -50 gives 0, not 50.
    if (!(creditLimit > Money::zero()))
        return Money::zero();
    const Money left = creditLimit - balanceMoney();
    // Limit 1000 with balance 1200 would leave -200, which is clamped to zero. Balance -300, an
    // advance, gives 1300.
    return left < Money::zero() ? Money::zero() : left;
}

void CustomerAccount::addPayments(CustomerPaymentKind kind, Money total)
{
    switch (kind) {
    case CustomerPaymentKind::repayment:
        // Each kind keeps its own total so that balanceMoney can sign it: refunds add to the debt,
        // while repayments and advances subtract from it.
        repaid = repaid + total;
        break;
    case CustomerPaymentKind::advance:
        advances = advances + total;
        break;
    case CustomerPaymentKind::refund:
        refunds = refunds + total;
        break;
    }
}

QList<CustomerStatementLine> withRunningBalance(QList<CustomerStatementLine> lines)
{
    // stable_sort keeps lines with equal times in the order given, so entries from the same moment
    // keep the caller's sequence.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const CustomerStatementLine& a, const CustomerStatementLine& b) { return a.at < b.at; });
    Money balance;
    for (CustomerStatementLine& line : lines) {
        // Each line carries the balance after it: a line charged 100 followed by one paid 40 gives
        // 100, then 60.
        balance = balance + line.charged - line.paid;
        line.balance = balance;
    }
    return lines;
}

} // namespace vildo
