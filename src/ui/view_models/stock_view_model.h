#pragma once
// State layer: what the stock report screen shows.

#include "domain/models/models.h"
#include "domain/stock/costing.h"
#include "domain/stock/stock_control.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace vildo {

class VildoRepository;

// The turnover statement for a period, the stock integrity check, the open integrity issues and the
// batches about to expire. Loaded when the stock report is first shown and after each change it forwards.
class StockViewModel : public QObject
{
    Q_OBJECT

public:
    explicit StockViewModel(VildoRepository& repository, QObject* parent = nullptr);

    void load();
    // Only rows with any movement or stock while the flag is on; all rows otherwise. No query.
    QList<TurnoverRow> turnover() const;
    const QList<TurnoverRow>& allTurnover() const { return m_turnover; }
    const QList<StockDiscrepancy>& discrepancies() const { return m_discrepancies; }
    const QList<IntegrityIssue>& openIssues() const { return m_openIssues; }
    const QList<Batch>& expiringBatches() const { return m_expiring; }
    bool onlyWithMovement() const { return m_onlyWithMovement; }
    void toggleOnlyWithMovement(bool value);
    bool hasProblems() const { return !m_discrepancies.isEmpty() || !m_openIssues.isEmpty(); }
    CostingMethod costingMethod() const;
    const QDateTime& periodStart() const { return m_start; }
    const QDateTime& periodEnd() const { return m_end; }
    void setPeriod(const QDateTime& start, const QDateTime& end);
    void reconcile(qint64 productId, const QString& reason);
    void resolveIssue(qint64 id);
    // Read on each call, not kept.
    QList<Batch> batchesOf(qint64 productId) const;
    QList<Product> productsWithBarcode(const QString& code) const;

signals:
    void changed();

private:
    VildoRepository& m_repository;
    QList<TurnoverRow> m_turnover;
    QList<StockDiscrepancy> m_discrepancies;
    QList<IntegrityIssue> m_openIssues;
    QList<Batch> m_expiring;
    bool m_onlyWithMovement = true;
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace vildo
