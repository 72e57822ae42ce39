#include "ui/view_models/reports_view_model.h"

#include "core/errors.h"
#include "data/services/report_document_service.h"
#include "ui/view_models/inventory_view_model.h"

#include <QTimer>

namespace vildo {

ReportsAccess ReportsAccess::of(const std::optional<Employee>& employee)
{
    if (!employee)
        return {};
    return {.costs = employee->can(Permission::viewCosts),
            .send = employee->can(Permission::sendReports),
            .returns = employee->can(Permission::returns)};
}

ReportsViewModel::ReportsViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent)
    : QObject(parent), m_repository(repository), m_inventory(inventory),
      m_period(PagePeriod::Span::last30Days, repository.clock().now())
{
}

QDate ReportsViewModel::today() const
{
    return m_repository.clock().now().date();
}

qint64 ReportsViewModel::salesCount() const
{
    return m_data.summary ? m_data.summary->salesCount : 0;
}

Money ReportsViewModel::salesTotalMoney() const
{
    // The summary's gross revenue is the sum of every sale of the period, returned ones included.
    return m_data.summary ? m_data.summary->grossRevenue : Money();
}

Money ReportsViewModel::deadStockValueMoney() const
{
    Money total;
    for (const SlowMover& mover : m_data.slowMovers)
        total = total + mover.value;
    return total;
}

ReportsAccess ReportsViewModel::access() const
{
    return ReportsAccess::of(m_repository.loggedInEmployee());
}

QList<std::function<void(ReportsViewModel::Data&)>> ReportsViewModel::steps(const QDateTime& start,
                                                                             const QDateTime& end)
{
    VildoRepository& repo = m_repository;
    return {
        // The control report holds the period's summary: it is read once, not twice.
        [&repo, start, end](Data& d) {
            d.control = repo.controlReport(start, end);
            d.summary = d.control->summary;
        },
        [&repo, start, end](Data& d) { d.sales = repo.listSales(start, end, recentLimit); },
        [&repo, start, end](Data& d) { d.abc = repo.abcAnalysis(start, end); },
        [&repo](Data& d) { d.slowMovers = repo.slowMovers(); },
        [&repo, start, end](Data& d) { d.daily = repo.dailySales(start, end); },
    };
}

void ReportsViewModel::load()
{
    ++m_generation; // a stepwise load still running is superseded
    m_period.follow(m_repository.clock().now());
    Data data;
    for (const auto& step : steps(m_period.start(), m_period.end()))
        step(data);
    m_data = std::move(data);
    m_loading = false;
    emit changed();
}

void ReportsViewModel::loadInSteps()
{
    const quint64 generation = ++m_generation;
    m_period.follow(m_repository.clock().now());
    m_pending = steps(m_period.start(), m_period.end());
    m_loading = true;
    emit changed();
    QTimer::singleShot(0, this, [this, generation] { runStep(generation, 0, std::make_shared<Data>()); });
}

void ReportsViewModel::runStep(quint64 generation, int index, std::shared_ptr<Data> data)
{
    if (generation != m_generation)
        return;
    if (index >= m_pending.size()) {
        m_data = std::move(*data);
        m_loading = false;
        m_pending.clear();
        emit changed();
        return;
    }
    try {
        m_pending[index](*data);
    } catch (const std::exception& error) {
        m_loading = false;
        m_pending.clear();
        emit loadFailed(QString::fromUtf8(error.what()));
        emit changed();
        return;
    }
    QTimer::singleShot(0, this, [this, generation, index, data] { runStep(generation, index + 1, data); });
}

void ReportsViewModel::setRange(const QDateTime& start, const QDateTime& end)
{
    m_period.choose(start, end);
    load();
}

void ReportsViewModel::setRangeInSteps(const QDateTime& start, const QDateTime& end)
{
    m_period.choose(start, end);
    loadInSteps();
}

Employee ReportsViewModel::requireRight(bool ReportsAccess::*right) const
{
    const auto employee = m_repository.loggedInEmployee();
    if (!employee || !(ReportsAccess::of(employee).*right))
        throw UserError(notPermittedMessage());
    return *employee;
}

QString ReportsViewModel::exportCsv()
{
    requireRight(&ReportsAccess::costs);
    return m_repository.exportSalesCsv(start(), end());
}

SaleRefund ReportsViewModel::refundOf(qint64 saleId)
{
    requireRight(&ReportsAccess::returns);
    return m_repository.refundOfRest(saleId);
}

void ReportsViewModel::returnSale(qint64 saleId)
{
    requireRight(&ReportsAccess::returns);
    m_repository.returnSale(saleId);
    m_inventory.load();
    load();
}

SaleDetails ReportsViewModel::saleDetails(qint64 saleId)
{
    return m_repository.saleDetails(saleId);
}

bool ReportsViewModel::printReport(ReportDocumentService& documents, const QList<ReportSection>& sections)
{
    requireRight(&ReportsAccess::send);
    // The figures on screen are the period's; read them again only when none are loaded yet.
    const ControlReport report =
        m_data.control ? *m_data.control : m_repository.controlReport(start(), end());
    return documents.printReport(report, sections, m_repository.shopRequisites());
}

void ReportsViewModel::sendReport(const ReportSender& send, const QList<ReportSection>& sections)
{
    requireRight(&ReportsAccess::send);
    if (!send)
        throw UserError(QStringLiteral("Отправка отчётов недоступна в этой сборке"));
    send(start().date(), end().date(), sections);
}

} // namespace vildo
