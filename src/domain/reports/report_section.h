#pragma once
// Domain layer: the sections a printed or mailed control report may hold.

#include <QList>
#include <QString>

namespace vildo {

// In the order the document prints them; stored by the value's own name.
enum class ReportSection
{
    summary,
    products,
    inventory,
    receipts,
    employees,
    cash,
    stockMovements,
    topProducts,
    lowStock,
};

namespace ReportSectionValue {
QList<ReportSection> all();
QString name(ReportSection section);
// "Основные показатели", "Товары и остатки", …
QString title(ReportSection section);
// The names joined by ",", in the list's order.
QString encode(const QList<ReportSection>& sections);
// Blank text or "all" gives every section; otherwise the named ones in the fixed order, unknown names
// ignored, and every section when none remains.
QList<ReportSection> parse(const QString& text);
} // namespace ReportSectionValue

} // namespace vildo
