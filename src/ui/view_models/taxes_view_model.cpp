/*
 * Holds the taxes page's period and hands every figure and change to the repository with the
 * period's bounds, keeping no results itself. The period starts as this year up to the clock's
 * now; setPeriod chooses one and reload passes the clock's now to it again. Every change emits
 * changed so the page asks for its figures anew. The KUDIR export can run through an AsyncReader
 * with its own connection, while the KUDIR book covers the whole calendar year of the period's
 * first day.
 */
#include "ui/view_models/taxes_view_model.h"

#include "data/services/kudir_print_service.h"

namespace vildo {

TaxesViewModel::TaxesViewModel(VildoRepository& repository, AsyncRunner::Mode mode, QObject* parent)
    : QObject(parent), m_repository(repository),
      m_period(PagePeriod::Span::thisYear, repository.clock().now()), m_reader(repository, mode, this)
{
}

void TaxesViewModel::setPeriod(const QDateTime& first, const QDateTime& last)
{
    m_period.choose(first, last);
    emit changed();
}

void TaxesViewModel::reload()
{
    // The present moment goes to the period before the signal, so the figures the page then asks
    // for use the updated bounds.
    m_period.follow(m_repository.clock().now());
    emit changed();
}

bool TaxesViewModel::canView() const
{
    const auto employee = m_repository.loggedInEmployee();
    return employee && employee->can(Permission::viewTaxes);
}

TaxProfile TaxesViewModel::profile() const
{
    return m_repository.taxProfile();
}

UsnIncomeEstimate TaxesViewModel::usnIncomeEstimate() const
{
    return m_repository.usnIncomeEstimate(first(), last());
}

UsnExpenseEstimate TaxesViewModel::usnExpenseEstimate() const
{
    return m_repository.usnExpenseEstimate(first(), last());
}

QList<TaxDeadline> TaxesViewModel::calendar() const
{
    return m_repository.taxDeadlines();
}

QList<PatentStatus> TaxesViewModel::patentStatuses() const
{
    return m_repository.taxPatentStatuses();
}

QList<IncomeRegisterRow> TaxesViewModel::incomeRegister() const
{
    return m_repository.taxIncomeRegister(first(), last());
}

void TaxesViewModel::saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    m_repository.saveTaxProfile(businessForm, hasEmployees, taxRegime);
    emit changed();
}

void TaxesViewModel::recordContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    m_repository.recordTaxContribution(amount, note, paidAt);
    emit changed();
}

void TaxesViewModel::savePatent(Money cost, const QString& name, const QString& number,
                                const QDateTime& first, const QDateTime& last)
{
    m_repository.saveTaxPatent(cost, name, number, first, last);
    emit changed();
}

QString TaxesViewModel::exportKudir()
{
    return m_repository.exportKudirCsv(first(), last());
}

void TaxesViewModel::exportKudirInBackground(std::function<void(const QString&)> done,
                                             std::function<void(const QString&)> failed)
{
    // The bounds are copied by value before the work starts, so a setPeriod while the export runs
    // does not change the range it writes.
    const QDateTime from = first();
    const QDateTime to = last();
    // A year of sales is read, and the file written, on a connection of the worker's own; its one audit row
    // takes the write lock only for the moment of its commit.
    m_reader.write<QString>([from, to](VildoRepository& worker) { return worker.exportKudirCsv(from, to); },
                            [done](QString path) {
                                // An empty done is allowed; the path is then dropped.
                                if (done)
                                    done(path);
                            },
                            std::move(failed));
}

KudirBook TaxesViewModel::kudirBook() const
{
    const int year = bookYear();
    // Example: a period from March to June of year Y gives a book from 1 January to 31 December of
    // Y; last() plays no part.
    return m_repository.kudirBook(QDate(year, 1, 1).startOfDay(), QDate(year, 12, 31).startOfDay());
}

QString TaxesViewModel::saveKudirPdf(const KudirPrintService& printing)
{
    const KudirBook book = kudirBook();
    // The book is read once and handed to the print service to build; the repository saves the
    // result under the same year bookYear() gave the book.
    return m_repository.saveKudirPdf(bookYear(), printing.build(book, PageFormat::a4(units::mm(20))));
}

bool TaxesViewModel::printKudir(KudirPrintService& printing)
{
    // The book is read afresh on each print; the printer settings come from the repository at the
    // same moment.
    return printing.print(kudirBook(), m_repository.printerSettings());
}

QList<TaxParameterEntry> TaxesViewModel::taxParameters() const
{
    return m_repository.taxParameters();
}

void TaxesViewModel::addTaxParameter(const TaxParameterChange& change)
{
    m_repository.addTaxParameter(change);
    // Notifies only when the repository accepted the parameter; its refusals throw before this
    // line.
    emit changed();
}

} // namespace vildo
