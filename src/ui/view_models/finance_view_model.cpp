/*
 * Keeps the money page's expenses, categories and profit report for the chosen period and reads
 * all three again through load after each change. Every permission check asks the repository for
 * the logged-in employee again, so rights granted or taken away elsewhere count on the next call.
 * addExpense and deleteExpense check the right, write through the repository, then call load,
 * which emits changed once.
 */
#include "ui/view_models/finance_view_model.h"

#include "core/errors.h"

namespace vildo {

FinanceViewModel::FinanceViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository),
      m_period(PagePeriod::Span::thisMonth, repository.clock().now())
{
}

Money FinanceViewModel::expensesTotal() const
{
    // An empty period totals to a default-constructed Money.
    Money total;
    for (const Expense& expense : m_expenses)
        total = total + expense.amountMoney();
    return total;
}

int FinanceViewModel::withoutDocument() const
{
    int count = 0;
    for (const Expense& expense : m_expenses)
        count += expense.hasSupportingDocument() ? 0 : 1;
    return count;
}

bool FinanceViewModel::canManageExpenses() const
{
    const auto employee = actor();
    return employee && employee->can(Permission::manageExpenses);
}

bool FinanceViewModel::canViewProfit() const
{
    const auto employee = actor();
    return employee && employee->can(Permission::viewProfit);
}

void FinanceViewModel::requireManage() const
{
    if (!canManageExpenses())
        throw UserError(notPermittedMessage());
}

void FinanceViewModel::load()
{
    const auto employee = actor();
    const bool profit = employee && employee->can(Permission::viewProfit);
    // Either right lets the page load: an employee with only manage_expenses gets expenses and
    // categories while m_profit is set empty.
    if (!employee || (!profit && !employee->can(Permission::manageExpenses)))
        throw UserError(notPermittedMessage());
    // The period is moved before start() and end() are read below, so all three reads use the same
    // moved period.
    m_period.follow(m_repository.clock().now());
    // Read into locals first, so a failure half-way leaves the state as it was.
    QList<ExpenseCategory> categories = m_repository.expenseCategories();
    QList<Expense> expenses = m_repository.listExpenses(start(), end());
    std::optional<ProfitReport> report;
    if (profit)
        report = m_repository.profitReport(start(), end());
    m_categories = std::move(categories);
    m_expenses = std::move(expenses);
    m_profit = report;
    m_loaded = true;
    emit changed();
}

void FinanceViewModel::setPeriod(const QDateTime& first, const QDateTime& last)
{
    // The period is chosen before load runs, so if load throws the new period stays chosen while
    // the lists keep the old period's contents.
    m_period.choose(first, last);
    load();
}

qint64 FinanceViewModel::addExpense(Money amount, qint64 categoryId, const QString& counterparty,
                                    const QString& documentNumber, const QString& note,
                                    PaymentMethod paymentMethod, const QDateTime& spentAt)
{
    requireManage();
    const qint64 id = m_repository.addExpense(amount, categoryId, counterparty, documentNumber, note,
                                              paymentMethod, spentAt);
    load();
    return id;
}

void FinanceViewModel::deleteExpense(qint64 id, const QString& reason)
{
    requireManage();
    m_repository.deleteExpense(id, reason);
    load();
}

} // namespace vildo
