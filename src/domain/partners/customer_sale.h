#pragma once
// Domain layer: a regular customer at the till: his card's code, his phone as a key, his discount and how
// much of a sale he may owe.

#include "core/money.h"
#include "domain/partners/customer_account.h"

#include <QString>

#include <optional>

namespace vildo {

// Who a sale is made to and how much of it he owes (0 when he pays it all now).
struct CustomerSale
{
    qint64 customerId = 0;
    Money credit = {};
};

namespace customer_cards {

// The shop's cards carry an in-store EAN-13: "299", the customer's number in nine digits, the check digit.
QString codeOf(qint64 customerId);
// The customer's number on a card code; absent for any other text (a wrong check digit included).
std::optional<qint64> customerIdOf(const QString& code);

} // namespace customer_cards

// A phone as the digits that tell it apart: the last ten, so "+7 (912) 345-67-89" and "89123456789" are
// one key; fewer digits stay as typed; empty when the text has no digit.
QString phoneKey(const QString& phone);

// The customer's standing discount on what the receipt costs after line discounts, rounded half up.
Money customerDiscount(Money net, double discountPercent);

// A sentence when `credit` may not be put on the account, empty when it may:
// "Покупателю «…» продажа в долг не разрешена" without a limit, and "Лимит долга «…» — …: в долг можно ещё
// не больше …" when the balance would pass it.
QString creditRefusal(const CustomerAccount& account, Money credit);

} // namespace vildo
