#pragma once
// State layer: the shop's expenses of a period and its management profit.

#include "data/repositories/vildo_repository.h"
#include "ui/view_models/page_period.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

namespace vildo {

// What the money page shows for its period: the expenses, the categories to choose from and the profit
// report. It reloads everything after each change and notifies once; a failure passes through unchanged
// before anything is reloaded, so the state keeps what it had and nobody is notified.
//
// Rights are re-read on every call against the employee as stored now: reading needs "manage_expenses"
// or "view_profit", changes need "manage_expenses", and the profit report is read only with "view_profit".
class FinanceViewModel : public QObject
{
    Q_OBJECT

public:
    explicit FinanceViewModel(VildoRepository& repository, QObject* parent = nullptr);

    // This month up to now until setPeriod; every load moves it up to the clock's now.
    const QDateTime& start() const { return m_period.start(); }
    const QDateTime& end() const { return m_period.end(); }
    const QList<Expense>& expenses() const { return m_expenses; }
    const QList<ExpenseCategory>& categories() const { return m_categories; }
    // Absent until loaded, and for an employee without "view_profit".
    const std::optional<ProfitReport>& profitReport() const { return m_profit; }
    bool loaded() const { return m_loaded; }

    Money expensesTotal() const;
    // Expenses with neither a document number nor an attachment.
    int withoutDocument() const;

    bool canManageExpenses() const;
    bool canViewProfit() const;
    QDateTime now() const { return m_repository.clock().now(); }

    // Categories, then the expenses, then the profit report of start…end.
    void load();
    void setPeriod(const QDateTime& first, const QDateTime& last);
    // Recorded for the logged-in employee; see VildoRepository::addExpense for the sentences it fails with.
    qint64 addExpense(Money amount, qint64 categoryId, const QString& counterparty,
                      const QString& documentNumber, const QString& note, PaymentMethod paymentMethod,
                      const QDateTime& spentAt);
    // Fails with "Укажите причину удаления" or "Расход не найден".
    void deleteExpense(qint64 id, const QString& reason);

signals:
    void changed();

private:
    std::optional<Employee> actor() const { return m_repository.loggedInEmployee(); }
    void requireManage() const;

    VildoRepository& m_repository;
    PagePeriod m_period;
    QList<Expense> m_expenses;
    QList<ExpenseCategory> m_categories;
    std::optional<ProfitReport> m_profit;
    bool m_loaded = false;
};

} // namespace vildo
