#pragma once
// State layer: what the stock report screen shows.

#include "domain/models/models.h"
#include "domain/stock/costing.h"
#include "domain/stock/stock_control.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/page_period.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

class QThread;

namespace vildo {

class VildoRepository;

// What the logged-in employee may see and do on the stock report; nobody logged in may do nothing.
struct StockAccess
{
    bool costs = false;         // "view_costs": purchase prices, costs and stock values
    bool fix = false;           // "stock_documents" (administrators hold it): reconcile, resolve issues
    bool costingMethod = false; // administrators only

    static StockAccess of(const std::optional<Employee>& employee);
    friend bool operator==(const StockAccess&, const StockAccess&) = default;
};

// The turnover statement for a period, the stock integrity check, the open integrity issues and the
// batches about to expire. Loaded each time the stock report is shown and after each change it forwards.
// The period is this month up to now until one is chosen, and every load moves it up to the clock's now.
//
// The integrity check reads every product's whole journal, seconds on a big shop, and a month's turnover
// takes a while too: in the program the tabs are read first, then the check runs, each on a worker thread
// over a read-only connection of its own. loading() is true until the tabs are in, checking() from load()
// until the check's result is in.
// Reconciling and resolving are refused here as well as in the repository, against the employee as the
// database has him now.
class StockViewModel : public QObject
{
    Q_OBJECT

public:
    enum class CheckMode
    {
        background, // on a worker thread; the window keeps drawing
        inPlace,    // inside load(), for tests that want the result at once
    };

    explicit StockViewModel(VildoRepository& repository, CheckMode mode = CheckMode::background,
                            QObject* parent = nullptr);
    ~StockViewModel() override;

    // The logged-in employee's rights as stored now.
    StockAccess access() const;
    // The repository's clock: days to expiry are counted from it.
    QDateTime now() const;
    // An integrity check is running; the discrepancies shown are those of the last one.
    bool checking() const { return m_checking; }
    // The tabs are being read; they show what the last read found.
    bool loading() const { return m_tabs.busy(); }

    void load();
    // Only rows with any movement or stock while the flag is on; all rows otherwise. No query.
    QList<TurnoverRow> turnover() const;
    const QList<TurnoverRow>& allTurnover() const { return m_turnover; }
    const QList<StockDiscrepancy>& discrepancies() const { return m_discrepancies; }
    const QList<IntegrityIssue>& openIssues() const { return m_openIssues; }
    // Open batches whose last day of sale is within expiryDays() or already past, soonest first.
    const QList<Batch>& expiringBatches() const { return m_expiring; }
    int expiryDays() const { return m_expiryDays; }
    // Reads the expiring batches again for the new window (0 to 365 days; outside, the nearest bound).
    void setExpiryDays(int days);
    bool onlyWithMovement() const { return m_onlyWithMovement; }
    void toggleOnlyWithMovement(bool value);
    bool hasProblems() const { return !m_discrepancies.isEmpty() || !m_openIssues.isEmpty(); }
    CostingMethod costingMethod() const;
    const QDateTime& periodStart() const { return m_period.start(); }
    const QDateTime& periodEnd() const { return m_period.end(); }
    void setPeriod(const QDateTime& start, const QDateTime& end);
    // Need "stock_documents" or an administrator: "Недостаточно прав для этого действия".
    void reconcile(qint64 productId, const QString& reason);
    void resolveIssue(qint64 id);
    // Read on each call, not kept.
    QList<Batch> batchesOf(qint64 productId) const;
    QList<Product> productsWithBarcode(const QString& code) const;

signals:
    void changed();
    // The background read or check failed; its message as it stands. The last figures stay.
    void checkFailed(const QString& message);

private:
    void requireFix() const;
    void startCheck();
    void loadInBackground();

    VildoRepository& m_repository;
    CheckMode m_mode;
    bool m_checking = false;
    quint64 m_checkGeneration = 0;
    QList<QThread*> m_workers;
    AsyncReader m_tabs;
    QList<TurnoverRow> m_turnover;
    QList<StockDiscrepancy> m_discrepancies;
    QList<IntegrityIssue> m_openIssues;
    QList<Batch> m_expiring;
    int m_expiryDays = costing::expiryWindowDays;
    bool m_onlyWithMovement = true;
    PagePeriod m_period;
};

} // namespace vildo
