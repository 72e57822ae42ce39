#pragma once

// Domain layer: the values of a УПД as its format writes them (decimals with a point, VAT rates, ОКЕИ unit
// codes, addresses) and the checks of its totals.

#include "core/money.h"
#include "domain/documents/upd_document.h"

#include <QString>
#include <QXmlStreamAttributes>

#include <optional>

namespace vildo::upd_values {

// A decimal with a point ("12.5", "0.375"); absent for anything else.
std::optional<double> decimal(const QString& text);
// An amount with at most two decimals ("1234.50"), exactly, in kopecks; absent for anything else.
std::optional<Money> money(const QString& text);
// "22%", "20%", "10%", "7%", "5%", "0%" give their percent, "без НДС" gives none inside; absent for any
// other rate (the calculated rates "20/120" of advance invoices, the tax agent's).
std::optional<std::optional<int>> vatRate(const QString& text);
// The unit an ОКЕИ code stands for: 796 "шт", 166 "кг", 112 "л"…; "шт" for a code not in the table.
QString unitOfOkei(const QString& code);
// One line of text from an address element's attributes: АдрИнф's text, or АдрРФ's and АдрГАР's parts.
QString addressText(const QXmlStreamAttributes& attributes);

// A line's amounts against each other: quantity × price against the amount without VAT (allowing for a
// price the file rounded to the kopeck), the VAT against the rate, and the amount with VAT against both.
// Fails with "Строка N «…»: …" naming the difference.
void checkLine(const UpdLine& line, const QString& priceText);
// The document's three totals against the sums of its lines. Fails with "Итог УПД …".
void checkTotals(const UpdDocument& document);

} // namespace vildo::upd_values
