/*
 * Holds the stock page's lists: turnover for the period, open integrity issues, expiring batches
 * and the discrepancies of a stock integrity check. load() either reads all four in place or, in
 * background mode, hands the first three to m_tabs, whose success starts the integrity check on
 * its own QThread against the database file. A generation counter lets only the newest check's
 * result land, and the destructor waits for every worker still running. Fix actions check the
 * right, call the repository and then reload.
 */
#include "ui/view_models/stock_view_model.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"

#include <QThread>

#include <algorithm>

#include <memory>

namespace vildo {

StockAccess StockAccess::of(const std::optional<Employee>& employee)
{
    // With nobody logged in every flag stays false, so requireFix refuses.
    if (!employee)
        return {};
    return {.costs = employee->can(Permission::viewCosts),
            .fix = employee->can(Permission::stockDocuments),
            .costingMethod = employee->isAdmin()};
}

StockViewModel::StockViewModel(VildoRepository& repository, CheckMode mode, QObject* parent)
    : QObject(parent), m_repository(repository), m_mode(mode),
      m_tabs(repository, AsyncRunner::Mode::background, this),
      m_period(PagePeriod::Span::thisMonth, repository.clock().now())
{
}

StockViewModel::~StockViewModel()
{
    // A check still running holds nothing of ours but must not outlive its thread object.
    for (QThread* worker : std::as_const(m_workers)) {
        // Blocks until each check's thread ends before its QThread object is deleted.
        worker->wait();
        delete worker;
    }
}

StockAccess StockViewModel::access() const
{
    return StockAccess::of(m_repository.loggedInEmployee());
}

void StockViewModel::setExpiryDays(int days)
{
    // For example 400 becomes 365 and -5 becomes 0.
    days = std::clamp(days, 0, 365);
    // Read before anything is assigned, so a failing read keeps the old days and batches.
    QList<Batch> expiring = m_repository.expiringBatches(days);
    m_expiryDays = days;
    m_expiring = std::move(expiring);
    emit changed();
}

QDateTime StockViewModel::now() const
{
    return m_repository.clock().now();
}

void StockViewModel::load()
{
    m_period.follow(m_repository.clock().now());
    if (m_mode == CheckMode::background) {
        loadInBackground();
        return;
    }
    // Each list is read into a local first; if any read throws, the page keeps all its previous
    // lists.
    QList<TurnoverRow> turnover = m_repository.turnoverReport(m_period.start(), m_period.end());
    QList<IntegrityIssue> issues = m_repository.integrityIssues();
    QList<Batch> expiring = m_repository.expiringBatches(m_expiryDays);
    m_discrepancies = m_repository.checkStockIntegrity();
    m_turnover = std::move(turnover);
    m_openIssues = std::move(issues);
    m_expiring = std::move(expiring);
    emit changed();
}

void StockViewModel::loadInBackground()
{
    struct Tabs
    {
        QList<TurnoverRow> turnover;
        QList<IntegrityIssue> issues;
        QList<Batch> expiring;
    };
    // Copied by value, since the background lambda must not read m_period or m_expiryDays.
    const QDateTime start = m_period.start();
    const QDateTime end = m_period.end();
    const int days = m_expiryDays;
    // The check follows the tabs, so the two long reads do not share the machine's cores with each other.
    ++m_checkGeneration; // a check still running from an earlier load is not taken
    // Set before the tabs arrive, so the page shows the check as running for the whole load.
    m_checking = true;
    m_tabs.read<Tabs>(
        [start, end, days](VildoRepository& reader) {
            return Tabs{reader.turnoverReport(start, end), reader.integrityIssues(),
                        reader.expiringBatches(days)};
        },
        [this](Tabs tabs) {
            m_turnover = std::move(tabs.turnover);
            m_openIssues = std::move(tabs.issues);
            m_expiring = std::move(tabs.expiring);
            startCheck();
            emit changed();
        },
        [this](const QString& message) {
            // The tabs failed, so the check never starts and the flag must be cleared here.
            m_checking = false;
            emit changed();
            emit checkFailed(message);
        });
    emit changed();
}

void StockViewModel::startCheck()
{
    struct Outcome
    {
        QList<StockDiscrepancy> differences;
        std::optional<QString> failure;
    };
    // Shared between the thread's function and the finished handler, so it lives until both are
    // done.
    auto outcome = std::make_shared<Outcome>();
    // The check opens the database file itself through a static function and never touches
    // m_repository on the worker thread.
    const QString path = m_repository.databasePath();
    QThread* worker = QThread::create([outcome, path] {
        try {
            outcome->differences = VildoRepository::checkStockIntegrityInFile(path);
        } catch (const std::exception& error) {
            outcome->failure = QString::fromUtf8(error.what());
        }
    });
    // For example, load() raises the counter to 5 and this check takes 6; if a newer load raises
    // it to 7, check 6's handler returns without applying anything.
    const quint64 generation = ++m_checkGeneration;
    m_checking = true;
    m_workers.append(worker);
    connect(worker, &QThread::finished, this, [this, worker, outcome, generation] {
        m_workers.removeOne(worker);
        // deleteLater because this handler runs from the worker's own finished signal.
        worker->deleteLater();
        // A later load started a check of its own; only the newest one counts.
        if (generation != m_checkGeneration)
            return;
        m_checking = false;
        if (outcome->failure) {
            emit changed();
            emit checkFailed(*outcome->failure);
            return;
        }
        m_discrepancies = std::move(outcome->differences);
        emit changed();
    });
    // Low priority, so the long check yields to the window's thread.
    worker->start(QThread::LowPriority);
}

QList<TurnoverRow> StockViewModel::turnover() const
{
    // Rows without movement are filtered on each call, and m_turnover itself is never trimmed.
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
    return m_repository.costingMethod();
}

void StockViewModel::setPeriod(const QDateTime& start, const QDateTime& end)
{
    m_period.choose(start, end);
    load();
}

void StockViewModel::requireFix() const
{
    // access() reads the logged-in employee again, so a right revoked since the page opened takes
    // effect.
    if (!access().fix)
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
}

void StockViewModel::reconcile(qint64 productId, const QString& reason)
{
    requireFix();
    m_repository.reconcileStock(productId, reason);
    // The journal now matches the balance: the product leaves the list before the new check is in.
    m_discrepancies.removeIf([productId](const StockDiscrepancy& d) { return d.id == productId; });
    load();
}

void StockViewModel::resolveIssue(qint64 id)
{
    requireFix();
    m_repository.resolveIntegrityIssue(id);
    load();
}

QList<Batch> StockViewModel::batchesOf(qint64 productId) const
{
    return m_repository.batchesOf(productId);
}

QList<Product> StockViewModel::productsWithBarcode(const QString& code) const
{
    return m_repository.productsByBarcode(code);
}

} // namespace vildo
