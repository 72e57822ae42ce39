#pragma once
// Domain layer: the cash drawer's stored codes and records.

#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

// cash_movements.type; the sign of the amount follows the type.
enum class CashMovementType
{
    sale,       // + a sale's cash part
    refund,     // − a refund of a cash sale (stored "return")
    deposit,    // + cash put in by hand, money received from a partner
    collection, // − cash taken out by hand, a cash expense, money paid to a partner
    shortage,   // − closing a shift with less cash than expected
    surplus,    // + closing a shift with more cash than expected
};
QString cashMovementCode(CashMovementType type);

// How something was paid: sales use cash, card and mixed; expenses cash, bank and card.
enum class PaymentMethod
{
    cash,
    card,
    bank,
    mixed,
};
QString paymentMethodCode(PaymentMethod method);
std::optional<PaymentMethod> paymentMethodFromCode(const QString& code);

// One row of shifts. The last four are set when the shift is closed; a shift carried over from an
// old database may be closed without them.
struct Shift
{
    qint64 id = 0;
    qint64 employeeId = 0;
    QDateTime openedAt = {};
    std::optional<QDateTime> closedAt = {};
    Money openingCash = {};
    std::optional<Money> countedCash = {};
    std::optional<Money> expectedCash = {};
    std::optional<Money> difference = {};
    QString comment = {};
    std::optional<qint64> closedBy = {};

    bool isOpen() const { return !closedAt.has_value(); }
    static Shift fromMap(const QVariantMap& row);
};

// Today's drawer figures; the amounts that go out are positive.
struct CashSummary
{
    // What the drawer holds; absent for a reader who may not know it while a shift awaits its blind count.
    std::optional<Money> onHand = {};
    Money cashSales = {};
    Money refunded = {};
    Money collected = {};
    Money deposited = {};
};

} // namespace vildo
