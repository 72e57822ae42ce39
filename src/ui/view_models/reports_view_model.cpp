/*
 * Loads the reports period's figures through one static read shared by the blocking load() and the
 * background loadInSteps(), so both paths fill the same Data and emit changed() once the whole set
 * is in. Before every read the period is moved up to the repository clock's now. setRange and
 * setRangeInSteps fix a chosen span first and then reload. Exporting, printing and sending check
 * the logged-in employee's rights afresh through requireRight, which throws a UserError, rather
 * than trusting an earlier access() result.
 */
#include "ui/view_models/reports_view_model.h"

#include "core/errors.h"
#include "data/services/report_document_service.h"
#include "ui/view_models/inventory_view_model.h"

namespace vildo {

ReportsAccess ReportsAccess::of(const std::optional<Employee>& employee)
{
    // With nobody logged in every flag keeps its default false, so requireRight refuses every
    // action.
    if (!employee)
        return {};
    return {.costs = employee->can(Permission::viewCosts),
            .send = employee->can(Permission::sendReports),
            .returns = employee->can(Permission::returns)};
}

ReportsViewModel::ReportsViewModel(VildoRepository& repository, InventoryViewModel& inventory,
                                   AsyncRunner::Mode mode, QObject* parent)
    : QObject(parent), m_repository(repository), m_inventory(inventory),
      m_period(PagePeriod::Span::last30Days, repository.clock().now()), m_reader(repository, mode, this)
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
    // An empty slow-mover list leaves the default-constructed Money as the total.
    for (const SlowMover& mover : m_data.slowMovers)
        total = total + mover.value;
    return total;
}

ReportsAccess ReportsViewModel::access() const
{
    return ReportsAccess::of(m_repository.loggedInEmployee());
}

ReportsViewModel::Data ReportsViewModel::read(VildoRepository& repo, const QDateTime& start,
                                              const QDateTime& end)
{
    Data d;
    // The control report holds the period's summary: it is read once, not twice.
    d.control = repo.controlReport(start, end);
    // The summary is copied out of the control report just read, so the two always describe the
    // same read.
    d.summary = d.control->summary;
    // Capped at recentLimit (200), so recentSales() can hold fewer sales than salesCount()
    // reports.
    d.sales = repo.listSales(start, end, recentLimit);
    d.abc = repo.abcAnalysis(start, end);
    d.slowMovers = repo.slowMovers();
    d.daily = repo.dailySales(start, end);
    return d;
}

bool ReportsViewModel::loading() const
{
    return m_reader.busy();
}

void ReportsViewModel::load()
{
    // Dropping first keeps a background read started earlier from overwriting these figures when
    // it comes in later.
    m_reader.drop(); // a load still running is superseded
    m_period.follow(m_repository.clock().now());
    m_data = read(m_repository, m_period.start(), m_period.end());
    emit changed();
}

void ReportsViewModel::loadInSteps()
{
    m_period.follow(m_repository.clock().now());
    // Start and end are copied so the background read works on fixed values even if the period is
    // chosen again meanwhile.
    const QDateTime start = m_period.start();
    const QDateTime end = m_period.end();
    // read() is static and uses the repository the reader hands it, never m_repository, so the
    // background path touches no member state until the result arrives.
    m_reader.read<Data>([start, end](VildoRepository& repo) { return read(repo, start, end); },
                        [this](Data data) {
                            m_data = std::move(data);
                            emit changed();
                        },
                        [this](const QString& message) {
                            // m_data stays as it was; changed() still follows so the page reads
                            // loading() again.
                            emit loadFailed(message);
                            emit changed();
                        });
    // Emitted right after the read is started, so the page sees loading() turn true.
    emit changed();
}

void ReportsViewModel::leave()
{
    // With nothing running there is nothing to drop, and no notification is sent.
    if (!m_reader.busy())
        return;
    m_reader.drop();
    emit changed();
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
    // The member pointer selects which flag is tested, for example &ReportsAccess::costs for
    // exportCsv().
    if (!employee || !(ReportsAccess::of(employee).*right))
        throw UserError(notPermittedMessage());
    return *employee;
}

QString ReportsViewModel::exportCsv()
{
    requireRight(&ReportsAccess::costs);
    return m_repository.exportSalesCsv(start(), end());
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
    // An empty std::function stands for a build without a sender.
    if (!send)
        throw UserError(QStringLiteral("Отправка отчётов недоступна в этой сборке"));
    send(start().date(), end().date(), sections);
}

} // namespace vildo
