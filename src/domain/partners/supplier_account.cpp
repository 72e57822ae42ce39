/*
 * Maps supplier payment kinds to their stored codes and titles, and accumulates payment totals
 * into a SupplierAccount whose balance and overdue part come from those sums. It also builds dated
 * statements with a running balance from receipt and payment lines. setOverdueReceipts reads
 * balanceMoney, so its figure reflects only the totals added before it is called. Statement lines
 * come from the receipt and payment factories and are then handed to build, which orders them and
 * fills in their balances.
 */
#include "domain/partners/supplier_account.h"

#include <algorithm>

namespace vildo {

QString supplierPaymentKindCode(SupplierPaymentKind kind)
{
    switch (kind) {
    case SupplierPaymentKind::payment:
        return QStringLiteral("payment");
    case SupplierPaymentKind::advance:
        return QStringLiteral("advance");
    case SupplierPaymentKind::refund:
        return QStringLiteral("refund");
    case SupplierPaymentKind::adjustment:
        return QStringLiteral("adjustment");
    }
    // Reached only for a value outside the four enumerators, and then the code is empty.
    return {};
}

SupplierPaymentKind supplierPaymentKindFromCode(const QString& code)
{
    if (code == QLatin1String("advance"))
        return SupplierPaymentKind::advance;
    if (code == QLatin1String("refund"))
        return SupplierPaymentKind::refund;
    if (code == QLatin1String("adjustment"))
        return SupplierPaymentKind::adjustment;
    return SupplierPaymentKind::payment;
}

QString supplierPaymentKindTitle(SupplierPaymentKind kind)
{
    switch (kind) {
    case SupplierPaymentKind::payment:
        return QStringLiteral("Оплата поставщику");
    case SupplierPaymentKind::advance:
        return QStringLiteral("Аванс поставщику");
    case SupplierPaymentKind::refund:
        return QStringLiteral("Возврат денег от поставщика");
    case SupplierPaymentKind::adjustment:
        return QStringLiteral("Корректировка расчётов");
    }
    return {};
}

void SupplierAccount::addPayments(SupplierPaymentKind kind, Money total)
{
    switch (kind) {
    case SupplierPaymentKind::payment:
        paid = paid + total;
        break;
    case SupplierPaymentKind::refund:
        // A refund is subtracted from paid rather than kept as a total of its own. Paid 500 and a
        // refund of 100 leave paid at 400, raising the balance by 100.
        paid = paid - total;
        break;
    case SupplierPaymentKind::advance:
        advances = advances + total;
        break;
    case SupplierPaymentKind::adjustment:
        // Adjustments keep their sign, so a negative total lowers what the shop owes.
        adjustments = adjustments + total;
        break;
    }
}

void SupplierAccount::setOverdueReceipts(Money overdueReceiptsTotal)
{
    const Money balance = balanceMoney();
    // Balance 300 with 500 of overdue receipts gives 300; balance 300 with 100 overdue gives 100;
    // balance -50 gives 0.
    overdue = balance > Money::zero() ? std::min(balance, overdueReceiptsTotal) : Money::zero();
}

SupplierStatementLine SupplierStatementLine::receipt(const QDateTime& at, const QString& number, Money total)
{
    return {.at = at, .title = QStringLiteral("Поступление товара"), .reference = number, .debt = total};
}

SupplierStatementLine SupplierStatementLine::payment(const QDateTime& at, SupplierPaymentKind kind,
                                                     const QString& note, Money amount)
{
    const bool refund = kind == SupplierPaymentKind::refund;
    // Only a refund goes to the debt column. Any other amount, including a negative adjustment,
    // lands in paid with its sign.
    return {.at = at,
            .title = supplierPaymentKindTitle(kind),
            .reference = note,
            .debt = refund ? amount : Money(),
            .paid = refund ? Money() : amount};
}

SupplierStatement SupplierStatement::build(qint64 supplierId, const QString& name, const QDateTime& from,
                                           const QDateTime& to, Money opening,
                                           QList<SupplierStatementLine> lines)
{
    // Lines with equal times keep their given order, so the running balance follows the caller's
    // sequence for them.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const SupplierStatementLine& a, const SupplierStatementLine& b) { return a.at < b.at; });
    Money balance = opening;
    for (SupplierStatementLine& line : lines) {
        // Opening 1000, then a receipt of 200 and a payment of 500, give balances of 1200 and 700.
        balance = balance + line.debt - line.paid;
        line.balance = balance;
    }
    return {.supplierId = supplierId,
            .name = name,
            .from = from,
            .to = to,
            .opening = opening,
            .lines = std::move(lines)};
}

Money SupplierStatement::debtTotalMoney() const
{
    // Sums the lines only, not the opening balance, so opening plus the debt total minus the paid
    // total equals closingMoney.
    Money total;
    for (const SupplierStatementLine& line : lines)
        total = total + line.debt;
    return total;
}

Money SupplierStatement::paidTotalMoney() const
{
    Money total;
    for (const SupplierStatementLine& line : lines)
        total = total + line.paid;
    return total;
}

} // namespace vildo
