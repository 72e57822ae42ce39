/*
 * Lists the report sections in printing order, and converts them to stored names, display titles
 * and a comma-joined text that parse reads back. all() fixes the order in which parse returns
 * sections, whatever order the text names them in. encode keeps the list's own order instead.
 */
#include "domain/reports/report_section.h"

#include <QStringList>

namespace vildo::ReportSectionValue {

QList<ReportSection> all()
{
    return {ReportSection::summary,        ReportSection::products,    ReportSection::inventory,
            ReportSection::receipts,       ReportSection::employees,   ReportSection::cash,
            ReportSection::stockMovements, ReportSection::topProducts, ReportSection::lowStock};
}

QString name(ReportSection section)
{
    switch (section) {
    case ReportSection::summary:
        return QStringLiteral("summary");
    case ReportSection::products:
        return QStringLiteral("products");
    case ReportSection::inventory:
        return QStringLiteral("inventory");
    case ReportSection::receipts:
        return QStringLiteral("receipts");
    case ReportSection::employees:
        return QStringLiteral("employees");
    case ReportSection::cash:
        return QStringLiteral("cash");
    case ReportSection::stockMovements:
        return QStringLiteral("stockMovements");
    case ReportSection::topProducts:
        return QStringLiteral("topProducts");
    case ReportSection::lowStock:
        return QStringLiteral("lowStock");
    }
    // Reached only for a value outside the enumerators; the empty name it gives is never matched
    // by parse.
    return {};
}

QString title(ReportSection section)
{
    switch (section) {
    case ReportSection::summary:
        return QStringLiteral("Основные показатели");
    case ReportSection::products:
        return QStringLiteral("Товары и остатки");
    case ReportSection::inventory:
        return QStringLiteral("Инвентаризации");
    case ReportSection::receipts:
        return QStringLiteral("Поступления");
    case ReportSection::employees:
        return QStringLiteral("Работа сотрудников");
    case ReportSection::cash:
        return QStringLiteral("Движение денег");
    case ReportSection::stockMovements:
        return QStringLiteral("Движение товаров");
    case ReportSection::topProducts:
        return QStringLiteral("Популярные товары");
    case ReportSection::lowStock:
        return QStringLiteral("Низкие остатки");
    }
    return {};
}

QString encode(const QList<ReportSection>& sections)
{
    QStringList names;
    for (ReportSection section : sections)
        names << name(section);
    // An empty list encodes to empty text, which parse reads back as every section, not as none.
    return names.join(QLatin1Char(','));
}

QList<ReportSection> parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("all"))
        return all();
    QStringList parts;
    // Parts are trimmed so that "cash, lowStock" matches. Names are compared exactly, letter case
    // included.
    for (const QString& part : trimmed.split(QLatin1Char(',')))
        parts << part.trimmed();
    QList<ReportSection> chosen;
    for (ReportSection section : all()) {
        // Walking all() rather than the parts drops duplicates and unknown names and restores
        // printing order: "lowStock,cash,cash" gives cash, then lowStock.
        if (parts.contains(name(section)))
            chosen << section;
    }
    return chosen.isEmpty() ? all() : chosen;
}

} // namespace vildo::ReportSectionValue
