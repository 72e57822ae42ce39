/*
 * Shows one ProfitReport as a card of rows, from revenue down to net management profit and the
 * cash flow. The constructor builds the frame, heading and disclaimer once and keeps the rows in
 * their own m_lines column. setReport empties only that column and fills it again, so it can be
 * called any number of times.
 */
#include "ui/features/finance/profit_card.h"

#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/features/finance/money_card.h"

#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace vildo {

ProfitCard::ProfitCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("profitCard"));
    setProperty("card", true);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(20, 16, 20, 16);
    body->setSpacing(8);
    body->addLayout(MoneyCard::heading(QStringLiteral("Управленческая прибыль")));
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(6);
    body->addLayout(m_lines);
    body->addWidget(MoneyCard::note(
        QStringLiteral("Управленческая прибыль по данным программы. Это не бухгалтерская прибыль и не "
                       "налоговая база — для отчётности сверьтесь с бухгалтером."),
        AppTheme::mutedTone));
    // A default report puts the rows in place before any real report arrives, so the card never
    // shows empty.
    setReport(ProfitReport());
}

void ProfitCard::setReport(const ProfitReport& report)
{
    // Each amountLine row is a nested layout holding two labels, so its widgets are deleted
    // through the inner layout; the divider is a plain widget item and is deleted directly.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        delete item;
    }
    // Cost, write-offs and expenses are shown as zero minus the amount, so a positive cost of 500
    // appears as -500 in the error colour; the three derived lines come from the report as they
    // are.
    const Money zero;
    MoneyCard::amountLine(m_lines, QStringLiteral("Выручка"), report.revenue,
                          QStringLiteral("profitRevenue"));
    MoneyCard::amountLine(m_lines, QStringLiteral("Себестоимость проданного"), zero - report.cost,
                          QStringLiteral("profitCost"));
    MoneyCard::amountLine(m_lines, QStringLiteral("Валовая прибыль"), report.grossProfitMoney(),
                          QStringLiteral("profitGross"), true);
    MoneyCard::amountLine(m_lines, QStringLiteral("Списания"), zero - report.writeOffs,
                          QStringLiteral("profitWriteOffs"));
    MoneyCard::amountLine(m_lines, QStringLiteral("Расходы магазина"), zero - report.expenses,
                          QStringLiteral("profitExpenses"));
    m_lines->addWidget(makeDivider(Qt::Horizontal));
    MoneyCard::amountLine(m_lines, QStringLiteral("Чистая управленческая прибыль"),
                          report.operatingProfitMoney(), QStringLiteral("profitNet"), true);
    MoneyCard::amountLine(m_lines, QStringLiteral("Денежный поток"), report.cashFlowMoney(),
                          QStringLiteral("profitCashFlow"));
}

} // namespace vildo
