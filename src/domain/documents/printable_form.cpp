/*
 * Holds the helpers PrintableForm relies on: a one-line requisites summary, labelled totals and
 * the list of forms each document type offers. Totals are kept as an ordered list keyed by label
 * text.
 */
#include "domain/documents/printable_form.h"

namespace vildo {

QString FormParty::requisitesLine() const
{
    // Empty fields are left out with their labels, so an INN and a phone alone give "ИНН …, тел.
    // …".
    QStringList parts;
    if (!inn.isEmpty())
        parts << QStringLiteral("ИНН ") + inn;
    if (!kpp.isEmpty())
        parts << QStringLiteral("КПП ") + kpp;
    if (!address.isEmpty())
        parts << address;
    if (!phone.isEmpty())
        parts << QStringLiteral("тел. ") + phone;
    return parts.join(QStringLiteral(", "));
}

double PrintableForm::totalQuantity() const
{
    // Sums whatever each row stores as its quantity; on a matching statement that is a signed
    // difference.
    double sum = 0;
    for (const FormRow& row : rows)
        sum += row.quantity;
    return sum;
}

void PrintableForm::setTotal(const QString& label, const Money& amount)
{
    // Setting an existing label replaces its amount in place, so the totals keep the order in
    // which labels were first set.
    for (FormTotal& total : totals) {
        if (total.label == label) {
            total.amountMoney = amount;
            return;
        }
    }
    totals.append({label, amount});
}

std::optional<Money> PrintableForm::total(const QString& label) const
{
    for (const FormTotal& total : totals) {
        if (total.label == label)
            return total.amountMoney;
    }
    return std::nullopt;
}

// Only exact codes match. Customer returns ("return") and unknown text get an empty list, and
// internal use, surplus and transfer share the write-off act.
QList<FormOffer> formsOfferedFor(const QString& documentTypeCode)
{
    const QString& code = documentTypeCode;
    if (code == QLatin1String("receipt"))
        return {{PrintableFormKind::deliveryNote, QStringLiteral("Товарная накладная")}};
    if (code == QLatin1String("supplier_return"))
        return {{PrintableFormKind::supplierReturnNote, QStringLiteral("Возвратная накладная")}};
    if (code == QLatin1String("writeoff"))
        return {{PrintableFormKind::writeOffAct, QStringLiteral("Акт о списании")}};
    if (code == QLatin1String("inventory"))
        return {{PrintableFormKind::inventoryList, QStringLiteral("Инвентаризационная опись")},
                {PrintableFormKind::matchingStatement, QStringLiteral("Сличительная ведомость")}};
    if (code == QLatin1String("order"))
        return {{PrintableFormKind::purchaseOrder, QStringLiteral("Заказ поставщику")}};
    if (code == QLatin1String("internal_use") || code == QLatin1String("surplus") ||
        code == QLatin1String("transfer"))
        return {{PrintableFormKind::writeOffAct, QStringLiteral("Акт")}};
    return {};
}

} // namespace vildo
