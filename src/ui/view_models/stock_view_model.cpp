#include "ui/view_models/stock_view_model.h"

#include "data/repositories/vildo_repository.h"

namespace vildo {

StockViewModel::StockViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
    m_end = m_repository.clock().now();
    const QDate today = m_end.toLocalTime().date();
    m_start = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
}

void StockViewModel::load()
{
    QList<TurnoverRow> turnover = m_repository.turnoverReport(m_start, m_end);
    QList<StockDiscrepancy> discrepancies = m_repository.checkStockIntegrity();
    QList<IntegrityIssue> issues = m_repository.integrityIssues();
    QList<Batch> expiring = m_repository.costingService().expiring();
    m_turnover = std::move(turnover);
    m_discrepancies = std::move(discrepancies);
    m_openIssues = std::move(issues);
    m_expiring = std::move(expiring);
    emit changed();
}

QList<TurnoverRow> StockViewModel::turnover() const
{
    if (!m_onlyWithMovement)
        return m_turnover;
    QList<TurnoverRow> shown;
    for (const TurnoverRow& row : m_turnover) {
        if (!row.isEmpty())
            shown.append(row);
    }
    return shown;
}

void StockViewModel::toggleOnlyWithMovement(bool value)
{
    m_onlyWithMovement = value;
    emit changed();
}

CostingMethod StockViewModel::costingMethod() const
{
    return m_repository.costingService().method();
}

void StockViewModel::setPeriod(const QDateTime& start, const QDateTime& end)
{
    m_start = start;
    m_end = end;
    load();
}

void StockViewModel::reconcile(qint64 productId, const QString& reason)
{
    m_repository.reconcileStock(productId, reason);
    load();
}

void StockViewModel::resolveIssue(qint64 id)
{
    m_repository.resolveIntegrityIssue(id);
    load();
}

QList<Batch> StockViewModel::batchesOf(qint64 productId) const
{
    return m_repository.costingService().batchesOf(productId);
}

QList<Product> StockViewModel::productsWithBarcode(const QString& code) const
{
    return m_repository.productsByBarcode(code);
}

} // namespace vildo
