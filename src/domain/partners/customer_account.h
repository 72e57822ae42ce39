#pragma once
// Domain layer: what a customer owes the shop, or what the shop holds for him in advance.

#include "core/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vildo {

// customer_payments.kind, stored by its name.
enum class CustomerPaymentKind
{
    repayment, // lowers the balance; cash comes in
    advance,   // lowers it below zero; cash comes in
    refund,    // raises it; cash goes out
};
QString customerPaymentKindCode(CustomerPaymentKind kind);
// "advance" and "refund" as themselves; any other stored text, NULL included, is a repayment.
CustomerPaymentKind customerPaymentKindFromCode(const QString& code);
// "Погашение долга", "Аванс покупателя", "Возврат денег покупателю".
QString customerPaymentKindTitle(CustomerPaymentKind kind);

struct CustomerAccount
{
    qint64 customerId = 0;
    QString name = {};
    Money charged = {};
    Money repaid = {};
    Money advances = {};
    Money refunds = {};
    Money creditLimit = {};

    // Positive: the customer owes the shop; negative: the shop holds an advance.
    Money balanceMoney() const { return charged + refunds - repaid - advances; }
    bool isInDebt() const { return balanceMoney() > Money::zero(); }
    bool hasAdvance() const { return balanceMoney() < Money::zero(); }
    // Zero without a limit, and never below zero.
    Money availableCreditMoney() const;
    bool isOverLimit() const { return creditLimit > Money::zero() && balanceMoney() > creditLimit; }
    // Adds a sum of payments of one kind.
    void addPayments(CustomerPaymentKind kind, Money total);
};

struct CustomerStatementLine
{
    QDateTime at = {};
    QString title = {};
    QString reference = {};
    Money charged = {};
    Money paid = {};
    Money balance = {};
};

// Sorts the lines by time and fills in the running balance from zero.
QList<CustomerStatementLine> withRunningBalance(QList<CustomerStatementLine> lines);

} // namespace vildo
