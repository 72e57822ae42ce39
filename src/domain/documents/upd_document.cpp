/*
 * Derives a УПД line's per-unit figures and turns a supplier's code into shop barcodes.
 * shopBarcode takes the first of barcodeCandidates, so the order built there decides which code a
 * line is matched by.
 */
#include "domain/documents/upd_document.h"

#include <QRegularExpression>

namespace vildo {

Money UpdLine::unitCostWithVat() const
{
    // A zero or negative quantity would divide by zero or flip the sign, so the whole amount
    // stands as the unit cost.
    if (quantity <= 0)
        return amountWithVat;
    // 100.00 with VAT over 3 units: 10000 / 3 = 3333.33 kopecks, rounded half up to 3333, so 33.33
    // a unit.
    return Money::fromMinor(roundToInt(double(amountWithVat.minor()) / quantity, Rounding::halfUp));
}

Money UpdLine::unitPriceWithoutVat() const
{
    return Money::fromRubles(price);
}

QString UpdLine::shopBarcode() const
{
    // value(0) yields an empty string when there are no candidates.
    return upd::barcodeCandidates(barcode).value(0);
}

namespace upd {

QString vatText(const std::optional<int>& percent)
{
    return percent ? QStringLiteral("%1 %").arg(*percent) : QStringLiteral("без НДС");
}

QStringList barcodeCandidates(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression gtin(QStringLiteral("^[0-9]{14}$"));
    if (!gtin.match(trimmed).hasMatch() || !trimmed.startsWith(u'0'))
        return {trimmed};
    // A GTIN-14 carries a shop's EAN-13 behind one zero and an EAN-8 behind six.
    QStringList candidates;
    // "00000012345678" gives "12345678", then "0000012345678", then the code itself.
    if (trimmed.startsWith(QStringLiteral("000000")))
        candidates.append(trimmed.right(8));
    candidates.append(trimmed.mid(1));
    candidates.append(trimmed);
    return candidates;
}

} // namespace upd

} // namespace vildo
