#pragma once
// Screens layer: the money page («Деньги»).

#include "ui/features/shell/shown_page.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vildo {

class Expense;
class FinanceViewModel;
class ProfitCard;

// The shop's expenses of a period with their total, and the management profit for those allowed to see
// it. Loads the finance state each time it is shown and draws itself again whenever the state changes.
class FinanceView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    explicit FinanceView(FinanceViewModel& finance, QWidget* parent = nullptr);

    void load();
    void choosePeriod();
    void addExpense();
    void deleteExpense(const Expense& expense);

    void pageShown() override;

private:
    void render();
    QWidget* expenseRow(const Expense& expense, bool manage);

    FinanceViewModel& m_finance;
    QPushButton* m_period;
    QPushButton* m_add;
    ProfitCard* m_profit;
    QWidget* m_profitGap;
    QLabel* m_total;
    QLabel* m_withoutDocument;
    QVBoxLayout* m_rows;
};

} // namespace vildo
