#pragma once
// Domain layer: what the shop owes one supplier, what of it is overdue, and the statement behind it.

#include "core/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vildo {

// supplier_payments.kind, stored by its name.
enum class SupplierPaymentKind
{
    payment,    // lowers the debt; cash goes out
    advance,    // lowers it below zero; cash goes out
    refund,     // money back from the supplier: raises it; cash comes in
    adjustment, // signed, needs a reason, never moves cash
};
QString supplierPaymentKindCode(SupplierPaymentKind kind);
// Exact texts "advance", "refund" and "adjustment"; anything else, any other letter case and NULL included,
// is a payment.
SupplierPaymentKind supplierPaymentKindFromCode(const QString& code);
// "Оплата поставщику", "Аванс поставщику", "Возврат денег от поставщика", "Корректировка расчётов".
QString supplierPaymentKindTitle(SupplierPaymentKind kind);

// The position with one supplier over all time. Positive balance: the shop owes; negative: an advance.
struct SupplierAccount
{
    qint64 supplierId = 0;
    QString name = {};
    Money received = {}; // posted receipts
    Money returned = {}; // posted returns to the supplier
    Money paid = {};     // payments less refunds
    Money advances = {};
    Money adjustments = {}; // signed
    Money overdue = {};
    Money creditLimit = {}; // zero: no limit
    std::optional<QDateTime> oldestDue = {};

    Money balanceMoney() const { return received - returned - paid - advances + adjustments; }
    bool isInDebt() const { return balanceMoney() > Money::zero(); }
    bool hasOverdue() const { return overdue > Money::zero(); }
    // A balance equal to the limit does not exceed it.
    bool exceedsCreditLimit() const { return creditLimit > Money::zero() && balanceMoney() > creditLimit; }

    // Adds a sum of payments of one kind.
    void addPayments(SupplierPaymentKind kind, Money total);
    // Payments are not matched to receipts: what is still owed counts against the overdue receipts first,
    // so the overdue part is the balance up to their total, and nothing when nothing is owed.
    void setOverdueReceipts(Money overdueReceiptsTotal);
};

struct SupplierStatementLine
{
    QDateTime at = {};
    QString title = {};
    QString reference = {}; // the receipt's number or the payment's note
    Money debt = {};
    Money paid = {};
    Money balance = {}; // after this line

    // "Поступление товара" raising the debt by the document's total.
    static SupplierStatementLine receipt(const QDateTime& at, const QString& number, Money total);
    // A refund raises the debt; every other kind, an adjustment too, is paid (a negative adjustment is a
    // negative paid amount).
    static SupplierStatementLine payment(const QDateTime& at, SupplierPaymentKind kind, const QString& note,
                                         Money amount);
};

// The operations with one supplier in a period, with the running balance from the opening one. Returns to
// the supplier are not lines, and an adjustment lowers this balance while it raises the account's, so
// the closing balance and the account's balance differ when either exists.
struct SupplierStatement
{
    qint64 supplierId = 0;
    QString name = {};
    QDateTime from = {};
    QDateTime to = {};
    Money opening = {};
    QList<SupplierStatementLine> lines = {};

    // Sorts the lines by time, earliest first, and fills in the running balance from the opening one.
    static SupplierStatement build(qint64 supplierId, const QString& name, const QDateTime& from,
                                   const QDateTime& to, Money opening, QList<SupplierStatementLine> lines);

    Money closingMoney() const { return lines.isEmpty() ? opening : lines.last().balance; }
    Money debtTotalMoney() const;
    Money paidTotalMoney() const;
};

} // namespace vildo
