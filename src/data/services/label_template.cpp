#include "data/services/label_template.h"

#include "core/formatters.h"
#include "core/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vildo {

namespace {

double lengthOf(const QMap<QString, QString>& settings, const char* key, double fallback)
{
    return parseDecimal(settings.value(QString::fromLatin1(key)).trimmed()).value_or(fallback);
}

int countOf(const QMap<QString, QString>& settings, const char* key, int fallback)
{
    bool ok = false;
    const int value = settings.value(QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool flagOf(const QMap<QString, QString>& settings, const char* key)
{
    return settings.value(QString::fromLatin1(key)) != QLatin1String("0");
}

// 45 stays 45, 52.5 stays 52.5, 52.27 becomes 52.3.
QString clean(double value)
{
    if (value == std::floor(value))
        return QString::number(qint64(value));
    return QString::number(std::round(value * 10) / 10, 'f', 1)
        .remove(QRegularExpression(QStringLiteral("\\.0$")));
}

int wholeOr1(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 1;
}

} // namespace

LabelTemplate LabelTemplate::fromSettings(const QMap<QString, QString>& settings)
{
    LabelTemplate t;
    t.width = lengthOf(settings, "label_width_mm", 45);
    t.height = lengthOf(settings, "label_height_mm", 60);
    t.labelColumns = countOf(settings, "label_columns", 1);
    t.labelRows = countOf(settings, "label_rows", 1);
    t.gapX = lengthOf(settings, "label_gap_x_mm", 2);
    t.gapY = lengthOf(settings, "label_gap_y_mm", 2);
    t.margin = lengthOf(settings, "label_margin_mm", 2);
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
    t.copies = std::clamp(wholeOr1(copies), 1, 100);
    t.showName = showName;
    t.showPrice = showPrice;
    t.showSku = showSku;
    t.showCode = showCode;
    return t;
}

QString LabelTemplate::dialogError() const
{
    if (width < 20 || height < 20)
        return QStringLiteral("Размер этикетки должен быть не меньше 20×20 мм");
    if (labelColumns < 1 || labelRows < 1)
        return QStringLiteral("Укажите количество строк и столбцов");
    return {};
}

} // namespace vildo
