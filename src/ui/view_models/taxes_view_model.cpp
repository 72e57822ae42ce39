#include "ui/view_models/taxes_view_model.h"

#include "core/errors.h"

namespace vildo {

TaxesViewModel::TaxesViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository),
      m_period(PagePeriod::Span::thisYear, repository.clock().now())
{
}

void TaxesViewModel::setPeriod(const QDateTime& first, const QDateTime& last)
{
    m_period.choose(first, last);
    emit changed();
}

void TaxesViewModel::reload()
{
    m_period.follow(m_repository.clock().now());
    emit changed();
}

bool TaxesViewModel::canView() const
{
    const auto employee = m_repository.loggedInEmployee();
    return employee && employee->can(Permission::viewTaxes);
}

const TaxService& TaxesViewModel::tax() const
{
    if (!canView())
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
    return m_repository.taxService();
}

TaxProfile TaxesViewModel::profile() const
{
    return tax().profile();
}

UsnIncomeEstimate TaxesViewModel::usnIncomeEstimate() const
{
    return tax().usnIncomeEstimate(first(), last());
}

UsnExpenseEstimate TaxesViewModel::usnExpenseEstimate() const
{
    return tax().usnExpenseEstimate(first(), last());
}

QList<TaxDeadline> TaxesViewModel::calendar() const
{
    return tax().calendar();
}

QList<PatentStatus> TaxesViewModel::patentStatuses() const
{
    return tax().patentStatuses();
}

QList<IncomeRegisterRow> TaxesViewModel::incomeRegister() const
{
    return tax().incomeRegister(first(), last());
}

void TaxesViewModel::saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    tax();
    m_repository.saveTaxProfile(businessForm, hasEmployees, taxRegime);
    emit changed();
}

void TaxesViewModel::recordContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    tax();
    m_repository.recordTaxContribution(amount, note, paidAt);
    emit changed();
}

void TaxesViewModel::savePatent(Money cost, const QString& name, const QString& number,
                                const QDateTime& first, const QDateTime& last)
{
    tax();
    m_repository.saveTaxPatent(cost, name, number, first, last);
    emit changed();
}

QString TaxesViewModel::exportKudir()
{
    tax();
    return m_repository.exportKudirCsv(first(), last());
}

} // namespace vildo
