/*
 * Lays out the store-control card as one outer collapsible section holding four inner groups, each
 * filled from one list of the ControlReport. The employees group starts open and the others
 * closed. Each group shows a "no data for the period" note when it has nothing to list. Documents
 * keep only receipts and stock counts, and the cash and goods movements show at most the first
 * movementLimit entries. group() finds any of these sections by its object name.
 */
#include "ui/features/reports/store_control_card.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/features/reports/collapsible_section.h"
#include "ui/features/reports/report_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vildo {

namespace {

void emptyNote(CollapsibleSection* group)
{
    group->body()->addWidget(reports::note(QStringLiteral("За период данных нет"), group));
}

// Only positive values get an added "+": 3 shows as +3, while zero and negative values get no
// added sign.
QString signedQuantity(double value)
{
    return (value > 0 ? QStringLiteral("+") : QString()) + quantities::text(value);
}

} // namespace

StoreControlCard::StoreControlCard(const ControlReport& report, bool showCosts, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("storeControlCard"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 20, 12);
    auto* outer = new CollapsibleSection(QStringLiteral("Контроль магазина"),
                                         QStringLiteral("Поступления, инвентаризации, сотрудники, деньги и товары"),
                                         true, true, this);
    outer->setObjectName(QStringLiteral("storeControl"));
    layout->addWidget(outer);

    // Each group has no subtitle, is parented to the outer section and is placed in its body, so
    // it folds away with it; open decides whether it starts expanded.
    auto makeGroup = [outer](const QString& title, const QString& name, bool open) {
        auto* group = new CollapsibleSection(title, {}, false, open, outer);
        group->setObjectName(name);
        outer->body()->addWidget(group);
        return group;
    };

    auto* employees = makeGroup(QStringLiteral("Работа сотрудников"), QStringLiteral("controlEmployees"), true);
    for (const EmployeePerformance& row : report.employees) {
        QString right = moneyText(row.revenueMoney);
        // Without showCosts the right side is the revenue alone, so profit stays hidden from
        // whoever may not see costs.
        if (showCosts)
            right += QStringLiteral(" · прибыль ") + moneyText(row.profitMoney);
        employees->body()->addWidget(reports::listLine(
            nullptr, row.name, countText(row.salesCount) + QStringLiteral(" продаж"), right, employees));
    }
    if (report.employees.isEmpty())
        emptyNote(employees);

    auto* documents = makeGroup(QStringLiteral("Складские документы"), QStringLiteral("controlDocuments"), false);
    // Counted apart from report.documents because other document types are skipped: a period
    // holding only other types still gets the empty note.
    int documentCount = 0;
    for (const DocumentReportRow& row : report.documents) {
        const bool receipt = row.type == QLatin1String("receipt");
        if (!receipt && row.type != QLatin1String("inventory"))
            continue;
        ++documentCount;
        const QString title = (receipt ? QStringLiteral("Поступление") : QStringLiteral("Инвентаризация")) +
                              QStringLiteral(" №") + QString::number(row.id);
        const QString sub = dateTimeText(row.createdAt) + QStringLiteral(" · ") +
                            quantities::text(row.quantity, QStringLiteral("ед."));
        documents->body()->addWidget(reports::listLine(nullptr, title, sub, moneyText(row.totalMoney), documents));
    }
    if (documentCount == 0)
        emptyNote(documents);

    auto* cash = makeGroup(QStringLiteral("Движение денег"), QStringLiteral("controlCash"), false);
    // mid(0, movementLimit) keeps the first 50 entries, so a list of 120 shows 50. The empty check
    // below looks at the whole list, so the note appears only when the list itself is empty.
    for (const CashMovementReportRow& row : report.cashMovements.mid(0, movementLimit)) {
        const QString sub = dateTimeText(row.createdAt) + QStringLiteral(" · ") + row.note;
        cash->body()->addWidget(
            reports::listLine(nullptr, row.employee, sub, signedAmount(row.amount, true), cash));
    }
    if (report.cashMovements.isEmpty())
        emptyNote(cash);

    auto* goods = makeGroup(QStringLiteral("Движение товаров"), QStringLiteral("controlGoods"), false);
    for (const StockMovementReportRow& row : report.stockMovements.mid(0, movementLimit)) {
        const QString sub = dateTimeText(row.createdAt) + QStringLiteral(" · ") + row.reason;
        goods->body()->addWidget(reports::listLine(nullptr, row.product, sub, signedQuantity(row.quantity), goods));
    }
    if (report.stockMovements.isEmpty())
        emptyNote(goods);
}

// findChild searches all descendants, so it finds the inner groups as well as the outer
// "storeControl" section; an unknown name gives nullptr.
CollapsibleSection* StoreControlCard::group(const QString& objectName) const
{
    return findChild<CollapsibleSection*>(objectName);
}

} // namespace vildo
