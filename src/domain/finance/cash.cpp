/*
 * Turns the drawer's enums into the codes stored in the database and back, and builds a Shift from
 * one shifts row. paymentMethodFromCode finds a method by trying each value through
 * paymentMethodCode, so the stored codes are defined once. Shift::fromMap reads through the
 * checked readers, so a shift column that the row lacks fails at once, naming it.
 */
#include "domain/finance/cash.h"

#include "domain/models/checked_reads.h"

namespace vildo {

// refund is the only type whose stored code differs from its enumerator's name ("return"). The
// final empty return covers a value outside the enum.
QString cashMovementCode(CashMovementType type)
{
    switch (type) {
    case CashMovementType::sale:
        return QStringLiteral("sale");
    case CashMovementType::refund:
        return QStringLiteral("return");
    case CashMovementType::deposit:
        return QStringLiteral("deposit");
    case CashMovementType::collection:
        return QStringLiteral("collection");
    case CashMovementType::shortage:
        return QStringLiteral("shortage");
    case CashMovementType::surplus:
        return QStringLiteral("surplus");
    }
    return {};
}

QString paymentMethodCode(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("cash");
    case PaymentMethod::card:
        return QStringLiteral("card");
    case PaymentMethod::bank:
        return QStringLiteral("bank");
    case PaymentMethod::mixed:
        return QStringLiteral("mixed");
    }
    return {};
}

// Matching is exact and case-sensitive, so "Cash" or an empty code gives nullopt. A method left
// out of this list is never found, even if paymentMethodCode knows it.
std::optional<PaymentMethod> paymentMethodFromCode(const QString& code)
{
    for (PaymentMethod method :
         {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::bank, PaymentMethod::mixed}) {
        if (paymentMethodCode(method) == code)
            return method;
    }
    return std::nullopt;
}

Shift Shift::fromMap(const QVariantMap& map)
{
    using namespace models;
    const CheckedRow row(map);
    // For the three closing amounts, a NULL "_minor" column makes the amount absent. This is the
    // state of an open shift, and requiredMoney's rouble fallback is then never consulted.
    const auto optionalMoney = [&row](const QString& name) -> std::optional<Money> {
        if (!requiredIntegerOrNull(row, name + QStringLiteral("_minor")))
            return std::nullopt;
        return requiredMoney(row, name);
    };
    Shift shift;
    shift.id = requiredId(row);
    // A NULL employee_id reads as 0.
    shift.employeeId = requiredIntegerOrNull(row, QStringLiteral("employee_id")).value_or(0);
    // An unreadable opened_at gives the current local time.
    shift.openedAt = requiredDateTimeOrNow(row, QStringLiteral("opened_at"));
    shift.closedAt = requiredDateTime(row, QStringLiteral("closed_at"));
    shift.openingCash = requiredMoney(row, QStringLiteral("opening_cash"));
    shift.countedCash = optionalMoney(QStringLiteral("counted_cash"));
    shift.expectedCash = optionalMoney(QStringLiteral("expected_cash"));
    shift.difference = optionalMoney(QStringLiteral("difference"));
    shift.comment = requiredText(row, QStringLiteral("comment"));
    shift.closedBy = requiredIntegerOrNull(row, QStringLiteral("closed_by"));
    return shift;
}

} // namespace vildo
