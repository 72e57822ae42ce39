/*
 * Reads, writes and checks the layout of a sheet of labels: label size, columns and rows, gaps,
 * margin and the four show flags. Length and count fields are described once in two tables.
 * fromSettings and dialogError both walk those tables, while toSettings writes every key itself.
 * fromSettings quietly keeps defaults for anything it cannot use. fromFields takes the dialog's
 * text as it is and leaves rejecting it to dialogError. sheetWidthMm, sheetHeightMm and
 * slotsPerPage derive the sheet from whatever fields the template holds.
 */
#include "data/services/label_template.h"

#include "core/formatters.h"
#include "core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vildo {

namespace {

// A settings key tied by pointer-to-member to a double of LabelTemplate, with its allowed range. A
// new field added here is loaded and checked, but toSettings must be given its key separately.
struct LengthField
{
    const char* key;
    double LabelTemplate::*member;
    double low;
    double high;
    const char* refused; // when above the range; below it the sentences of dialogError stand
};

// The lower bound is always 1. fromSettings tests it inline, and dialogError tests it before this
// table.
struct CountField
{
    const char* key;
    int LabelTemplate::*member;
    int high;
    const char* refused;
};

const LengthField lengthFields[] = {
    {"label_width_mm", &LabelTemplate::width, LabelTemplate::minSideMm, LabelTemplate::maxSideMm,
     "Ширина этикетки должна быть от 20 до 300 мм"},
    {"label_height_mm", &LabelTemplate::height, LabelTemplate::minSideMm, LabelTemplate::maxSideMm,
     "Высота этикетки должна быть от 20 до 300 мм"},
    {"label_gap_x_mm", &LabelTemplate::gapX, 0, LabelTemplate::maxGapMm,
     "Промежуток X должен быть от 0 до 20 мм"},
    {"label_gap_y_mm", &LabelTemplate::gapY, 0, LabelTemplate::maxGapMm,
     "Промежуток Y должен быть от 0 до 20 мм"},
    {"label_margin_mm", &LabelTemplate::margin, 0, LabelTemplate::maxMarginMm,
     "Поля должны быть от 0 до 30 мм"},
};

const CountField countFields[] = {
    {"label_columns", &LabelTemplate::labelColumns, LabelTemplate::maxColumns,
     "Столбцов должно быть от 1 до 25"},
    {"label_rows", &LabelTemplate::labelRows, LabelTemplate::maxRows, "Строк должно быть от 1 до 25"},
};

// Written so that NaN is outside as well.
bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

bool flagOf(const QMap<QString, QString>& settings, const char* key)
{
    // A missing key reads as an empty string, which is not "0", so an absent flag counts as on.
    return settings.value(QString::fromLatin1(key)) != QLatin1String("0");
}

// 45 stays 45, 52.5 stays 52.5, 52.27 becomes 52.3.
QString clean(double value)
{
    // 52.96 is not whole, rounds to 53.0 and is printed "53.0", and the pattern then strips it to
    // "53".
    if (value == std::floor(value))
        return QString::number(value, 'f', 0);
    return QString::number(std::round(value * 10) / 10, 'f', 1)
        .remove(QRegularExpression(QStringLiteral("\\.0$")));
}

int wholeOr1(const QString& text)
{
    // Text that is not a whole number gives 1, so an empty columns field means one column. A
    // parsed 0 or a negative number is kept and refused later by dialogError.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 1;
}

QString sheetError(const LabelTemplate& t)
{
    const double width = t.sheetWidthMm();
    const double height = t.sheetHeightMm();
    if (width <= LabelTemplate::maxSheetMm && height <= LabelTemplate::maxSheetMm)
        return {};
    // Shown with a decimal comma, so 502.5 mm reads "502,5".
    const auto mm = [](double value) { return clean(value).replace(QLatin1Char('.'), QLatin1Char(',')); };
    return QStringLiteral("Лист этикеток выходит %1×%2 мм, а каждая его сторона должна быть не больше 500 мм")
        .arg(mm(width), mm(height));
}

} // namespace

LabelTemplate LabelTemplate::fromSettings(const QMap<QString, QString>& settings)
{
    const LabelTemplate defaults;
    LabelTemplate t;
    for (const LengthField& field : lengthFields) {
        const auto value = parseDecimal(settings.value(QString::fromLatin1(field.key)).trimmed());
        // An unparsable or out-of-range value leaves the default in place rather than failing the
        // load.
        if (value && within(*value, field.low, field.high))
            t.*field.member = *value;
    }
    for (const CountField& field : countFields) {
        bool ok = false;
        const int value = settings.value(QString::fromLatin1(field.key)).trimmed().toInt(&ok);
        if (ok && value >= 1 && value <= field.high)
            t.*field.member = value;
    }
    // Each value fits, yet together they may not: keep the flags and lay out one default label.
    if (!sheetError(t).isEmpty()) {
        // Every length and count goes back to its default, not only the one that made the sheet
        // too large.
        for (const LengthField& field : lengthFields)
            t.*field.member = defaults.*field.member;
        for (const CountField& field : countFields)
            t.*field.member = defaults.*field.member;
    }
    t.showName = flagOf(settings, "label_show_name");
    t.showPrice = flagOf(settings, "label_show_price");
    t.showSku = flagOf(settings, "label_show_sku");
    t.showCode = flagOf(settings, "label_show_code");
    return t;
}

QMap<QString, QString> LabelTemplate::toSettings() const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return {
        {QStringLiteral("label_width_mm"), clean(width)},
        {QStringLiteral("label_height_mm"), clean(height)},
        {QStringLiteral("label_columns"), QString::number(labelColumns)},
        {QStringLiteral("label_rows"), QString::number(labelRows)},
        {QStringLiteral("label_gap_x_mm"), clean(gapX)},
        {QStringLiteral("label_gap_y_mm"), clean(gapY)},
        {QStringLiteral("label_margin_mm"), clean(margin)},
        {QStringLiteral("label_show_name"), flag(showName)},
        {QStringLiteral("label_show_price"), flag(showPrice)},
        {QStringLiteral("label_show_sku"), flag(showSku)},
        {QStringLiteral("label_show_code"), flag(showCode)},
    };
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
    // Copies are clamped rather than refused, so a typed 500 prints maxCopies. startPosition is
    // left as typed for printLabels to check against slotsPerPage.
    t.copies = std::clamp(wholeOr1(copies), 1, maxCopies);
    t.showName = showName;
    t.showPrice = showPrice;
    t.showSku = showSku;
    t.showCode = showCode;
    return t;
}

QString LabelTemplate::dialogError() const
{
    // Written negated so NaN fails too. It comes before the tables, so a side below the minimum
    // gets this sentence and not the field's refused text, which speaks only of the upper bound.
    if (!(width >= minSideMm) || !(height >= minSideMm))
        return QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм");
    if (labelColumns < 1 || labelRows < 1)
        return QStringLiteral("Укажите количество строк и столбцов");
    for (const LengthField& field : lengthFields) {
        if (!within(this->*field.member, field.low, field.high))
            return QString::fromUtf8(field.refused);
    }
    for (const CountField& field : countFields) {
        // Only the upper bound is tested here, because values below 1 were already caught above.
        if (this->*field.member > field.high)
            return QString::fromUtf8(field.refused);
    }
    // Every field is in range, yet their sum may still make the sheet too large.
    return sheetError(*this);
}

double LabelTemplate::sheetWidthMm() const
{
    // The "- 1.0" makes the sum double arithmetic. For example, 3 columns of 40 mm with a 2 mm gap
    // and a 5 mm margin give 10 + 120 + 4 = 134 mm.
    return 2 * margin + labelColumns * width + (labelColumns - 1.0) * gapX;
}

double LabelTemplate::sheetHeightMm() const
{
    return 2 * margin + labelRows * height + (labelRows - 1.0) * gapY;
}

int LabelTemplate::slotsPerPage() const
{
    // The product is taken in 64 bits and clamped, so it never overflows an int, even for counts
    // no dialog would allow.
    return int(std::clamp<qint64>(qint64(labelColumns) * labelRows, INT_MIN, INT_MAX));
}

} // namespace vildo
