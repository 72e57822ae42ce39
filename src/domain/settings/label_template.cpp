/*
 * Checks and repairs a label layout. The length and count limits sit in two tables of member
 * pointers, so printable() and dialogError() walk the same ranges. printable() quietly puts
 * defaults in place of bad values, while dialogError() returns the first sentence that refuses
 * one. Both finish with sheetError, which checks the whole sheet through sheetWidthMm and
 * sheetHeightMm. fromFields builds a template from the dialog's text without judging it.
 */
#include "domain/settings/label_template.h"

#include "core/formatters.h"
#include "core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vildo {

namespace {

// One length member, its allowed range, and the sentence for a value above it.
struct LengthField
{
    double LabelTemplate::*member;
    double low;
    double high;
    const char* refused; // when above the range; below it the sentences of dialogError stand
};

// A count's lower bound is always 1 in the code below, so only the top is kept.
struct CountField
{
    int LabelTemplate::*member;
    int high;
    const char* refused;
};

// The order of these entries decides which sentence dialogError returns first.
const LengthField lengthFields[] = {
    {&LabelTemplate::width, LabelTemplate::minSideMm, LabelTemplate::maxSideMm,
     "Ширина этикетки должна быть от 20 до 300 мм"},
    {&LabelTemplate::height, LabelTemplate::minSideMm, LabelTemplate::maxSideMm,
     "Высота этикетки должна быть от 20 до 300 мм"},
    {&LabelTemplate::gapX, 0, LabelTemplate::maxGapMm, "Промежуток X должен быть от 0 до 20 мм"},
    {&LabelTemplate::gapY, 0, LabelTemplate::maxGapMm, "Промежуток Y должен быть от 0 до 20 мм"},
    {&LabelTemplate::margin, 0, LabelTemplate::maxMarginMm, "Поля должны быть от 0 до 30 мм"},
};

const CountField countFields[] = {
    {&LabelTemplate::labelColumns, LabelTemplate::maxColumns, "Столбцов должно быть от 1 до 25"},
    {&LabelTemplate::labelRows, LabelTemplate::maxRows, "Строк должно быть от 1 до 25"},
};

// Written so that NaN is outside as well.
bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

int wholeOr1(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 1;
}

// E.g. 25 columns of 45 mm with 2 mm gaps and margins give 4 + 1125 + 48 = 1177 mm, which is over
// 500.
QString sheetError(const LabelTemplate& t)
{
    const double width = t.sheetWidthMm();
    const double height = t.sheetHeightMm();
    if (width <= LabelTemplate::maxSheetMm && height <= LabelTemplate::maxSheetMm)
        return {};
    // The sentence shows a decimal comma.
    const auto mm = [](double value) {
        return LabelTemplate::lengthText(value).replace(QLatin1Char('.'), QLatin1Char(','));
    };
    return QStringLiteral("Лист этикеток выходит %1×%2 мм, а каждая его сторона должна быть не больше 500 мм")
        .arg(mm(width), mm(height));
}

} // namespace

QString LabelTemplate::lengthText(double mm)
{
    // Whole numbers print with no decimals. Others round to one decimal and lose a ".0" the
    // rounding leaves, e.g. 52.97 gives "53".
    if (mm == std::floor(mm))
        return QString::number(mm, 'f', 0);
    return QString::number(std::round(mm * 10) / 10, 'f', 1)
        .remove(QRegularExpression(QStringLiteral("\\.0$")));
}

LabelTemplate LabelTemplate::printable() const
{
    // A default-built template supplies the value each field falls back to.
    const LabelTemplate defaults;
    LabelTemplate t = *this;
    for (const LengthField& field : lengthFields) {
        // within is false for NaN, so NaN takes the default as well.
        if (!within(t.*field.member, field.low, field.high))
            t.*field.member = defaults.*field.member;
    }
    for (const CountField& field : countFields) {
        if (t.*field.member < 1 || t.*field.member > field.high)
            t.*field.member = defaults.*field.member;
    }
    // Each value fits, yet together they may not: keep the flags and lay out one default label.
    if (!sheetError(t).isEmpty()) {
        // Every length and count is reset, even those that fit, since any mix may overflow. The
        // defaults make a 49×64 mm sheet.
        for (const LengthField& field : lengthFields)
            t.*field.member = defaults.*field.member;
        for (const CountField& field : countFields)
            t.*field.member = defaults.*field.member;
    }
    return t;
}

LabelTemplate LabelTemplate::fromFields(const QString& width, const QString& height, const QString& columns,
                                        const QString& rows, const QString& gapX, const QString& gapY,
                                        const QString& margin, const QString& startPosition,
                                        const QString& copies, bool showName, bool showPrice, bool showSku,
                                        bool showCode)
{
    LabelTemplate t;
    t.width = numberFrom(width);
    t.height = numberFrom(height);
    t.labelColumns = wholeOr1(columns);
    t.labelRows = wholeOr1(rows);
    t.gapX = numberFrom(gapX);
    t.gapY = numberFrom(gapY);
    t.margin = numberFrom(margin);
    t.startPosition = wholeOr1(startPosition);
    // Only copies are clamped here. Start position is kept as read, and dialogError checks
    // neither.
    t.copies = std::clamp(wholeOr1(copies), 1, maxCopies);
    t.showName = showName;
    t.showPrice = showPrice;
    t.showSku = showSku;
    t.showCode = showCode;
    return t;
}

QString LabelTemplate::dialogError() const
{
    // Negated comparisons send NaN into this sentence too. A side that is too small gets this
    // joint sentence before the per-field ranges.
    if (!(width >= minSideMm) || !(height >= minSideMm))
        return QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм");
    // Zero or negative counts are caught here, so the table loop below only needs the upper
    // limits.
    if (labelColumns < 1 || labelRows < 1)
        return QStringLiteral("Укажите количество строк и столбцов");
    for (const LengthField& field : lengthFields) {
        if (!within(this->*field.member, field.low, field.high))
            return QString::fromUtf8(field.refused);
    }
    for (const CountField& field : countFields) {
        if (this->*field.member > field.high)
            return QString::fromUtf8(field.refused);
    }
    return sheetError(*this);
}

double LabelTemplate::sheetWidthMm() const
{
    // E.g. 2 columns of 45 mm with gap 2 and margin 2 give 4 + 90 + 2 = 96 mm. The "- 1.0" keeps
    // the arithmetic in double.
    return 2 * margin + labelColumns * width + (labelColumns - 1.0) * gapX;
}

double LabelTemplate::sheetHeightMm() const
{
    return 2 * margin + labelRows * height + (labelRows - 1.0) * gapY;
}

int LabelTemplate::slotsPerPage() const
{
    // The product is taken in 64 bits, then clamped into int.
    return int(std::clamp<qint64>(qint64(labelColumns) * labelRows, INT_MIN, INT_MAX));
}

} // namespace vildo
