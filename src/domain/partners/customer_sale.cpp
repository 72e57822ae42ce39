/*
 * Builds and reads the shop's customer card codes, and turns phones into lookup keys. It also
 * works out a customer's standing discount and decides whether a sale on credit fits the account's
 * limit. Card codes use the EAN-13 check digit from the barcode code both when made and when read.
 */
#include "domain/partners/customer_sale.h"

#include "domain/sales/barcodes.h"

#include <algorithm>

namespace vildo {

namespace {

const QString cardPrefix = QStringLiteral("299");
constexpr int numberDigits = 9;

} // namespace

namespace customer_cards {

QString codeOf(qint64 customerId)
{
    const QString first12 =
        cardPrefix + QString::number(customerId).rightJustified(numberDigits, QLatin1Char('0'));
    return first12 + QString::number(ean13::checkDigit(first12));
}

std::optional<qint64> customerIdOf(const QString& code)
{
    const QString text = code.trimmed();
    if (!text.startsWith(cardPrefix) || !ean13::isValid(text))
        return std::nullopt;
    // Takes the nine digits after the prefix, which isValid has already made sure are digits. An
    // id of 0 is refused.
    const qint64 id = text.mid(cardPrefix.size(), numberDigits).toLongLong();
    if (id <= 0)
        return std::nullopt;
    return id;
}

} // namespace customer_cards

QString phoneKey(const QString& phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    return digits.size() > 10 ? digits.right(10) : digits;
}

Money customerDiscount(Money net, double discountPercent)
{
    if (!(discountPercent > 0) || net <= Money::zero())
        return Money::zero();
    // min keeps a percent above 100 from giving more than the net. A zero, negative or NaN percent
    // gives nothing.
    return std::min(net, net.percent(discountPercent));
}

QString creditRefusal(const CustomerAccount& account, Money credit)
{
    if (credit <= Money::zero())
        return {};
    if (account.creditLimit <= Money::zero())
        return QStringLiteral("Покупателю «%1» продажа в долг не разрешена").arg(account.name);
    const Money available = account.availableCreditMoney();
    // Credit 500 against limit 1000 and balance 700 leaves 300 available, so it is refused.
    if (credit > available)
        return QStringLiteral("Лимит долга «%1» — %2: в долг можно ещё не больше %3")
            .arg(account.name, account.creditLimit.toString(), available.toString());
    return {};
}

} // namespace vildo
