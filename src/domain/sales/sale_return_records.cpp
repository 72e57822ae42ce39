/*
 * Builds the "S" receipt code and reads a sale number back from text. The receipt-only reader
 * checks the leading letter and then reuses the general pattern.
 */
#include "domain/sales/sale_return_records.h"

#include <QRegularExpression>

namespace vildo {

QString receiptCode(qint64 saleId)
{
    return QStringLiteral("S%1").arg(saleId);
}

std::optional<qint64> saleIdFromText(const QString& text)
{
    // A scanner typing into a Russian keyboard layout gives "Ы" for "S".
    static const QRegularExpression pattern(QStringLiteral("^(?:[SsЫы]|№\\s*)?0*([1-9][0-9]{0,17})$"));
    // Leading zeros are dropped and at most eighteen digits are taken, so the number fits qint64
    // and zero never matches.
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

std::optional<qint64> saleIdFromReceiptCode(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QString letters = QStringLiteral("SsЫы");
    // The front letter check refuses a bare number.
    if (trimmed.isEmpty() || !letters.contains(trimmed.front()))
        return std::nullopt;
    return saleIdFromText(trimmed);
}

} // namespace vildo
