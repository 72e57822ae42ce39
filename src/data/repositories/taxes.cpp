// The tax figures and changes to the tax data: the profile, contributions paid and patents. Everything here
// needs "view_taxes"; the rules are the domain's (domain/tax), the reads and writes TaxBooks'.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "data/repositories/tax_books.h"

namespace vildo {

TaxProfile VildoRepository::taxProfile()
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).profile();
}

TaxConfigValue VildoRepository::taxConfigOn(const QString& code, const QDateTime& moment)
{
    _requirePermission(Permission::viewTaxes);
    return configValueOn(code, TaxBooks(_db(), m_clock->now()).configRows(code), moment);
}

QList<IncomeRegisterRow> VildoRepository::taxIncomeRegister(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).incomeRegister(Period::days(first, last)).rows();
}

Money VildoRepository::taxIncomeTotal(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).incomeRegister(Period::days(first, last)).total();
}

QList<KudirRow> VildoRepository::kudirRows(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const Period period = Period::days(first, last);
    return kudirRowsOf(books.incomeSales(period), books.incomeReturns(period));
}

QString VildoRepository::kudirCsv(const QDateTime& first, const QDateTime& last)
{
    return kudirCsvOf(kudirRows(first, last));
}

Money VildoRepository::taxContributionsPaid(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).contributionsPaid(Period::days(first, last));
}

UsnIncomeEstimate VildoRepository::usnIncomeEstimate(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const double rate = configValueOn(QStringLiteral("usn_income_rate"),
                                      books.configRows(QStringLiteral("usn_income_rate")), last)
                            .asNumber();
    const double limitPercent =
        configValueOn(QStringLiteral("usn_employee_reduction_limit"),
                      books.configRows(QStringLiteral("usn_employee_reduction_limit")), last)
            .asNumber();
    const Period period = Period::days(first, last);
    return usnIncomeEstimateOf(books.incomeRegister(period).total(), rate, books.contributionsPaid(period),
                               books.profile().hasEmployees, limitPercent);
}

UsnExpenseEstimate VildoRepository::usnExpenseEstimate(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const double rate = configValueOn(QStringLiteral("usn_expense_rate"),
                                      books.configRows(QStringLiteral("usn_expense_rate")), last)
                            .asNumber();
    const double minimumRate = configValueOn(QStringLiteral("usn_min_tax_rate"),
                                             books.configRows(QStringLiteral("usn_min_tax_rate")), last)
                                   .asNumber();
    const Period period = Period::days(first, last);
    const Money income = books.incomeRegister(period).total();
    const GoodsRecognition goods = books.goodsRecognition(period);
    return usnExpenseEstimateOf(income, goods, books.expenses(period), rate, minimumRate,
                                isTaxYear(first, last));
}

QList<PatentStatus> VildoRepository::taxPatentStatuses()
{
    _requirePermission(Permission::viewTaxes);
    const QDateTime now = m_clock->now();
    TaxBooks books(_db(), now);
    const Money limit = configValueOn(QStringLiteral("psn_income_limit"),
                                      books.configRows(QStringLiteral("psn_income_limit")), now)
                            .asMoney();
    QList<PatentStatus> statuses = books.patents();
    // The limit is shared by every patent: each counts all sales over its days.
    for (PatentStatus& status : statuses) {
        status.income = books.incomeRegister(Period::days(status.validFrom, status.validTo)).total();
        status.limit = limit;
    }
    return statuses;
}

QList<TaxDeadline> VildoRepository::taxDeadlines()
{
    _requirePermission(Permission::viewTaxes);
    const QDateTime now = m_clock->now();
    TaxBooks books(_db(), now);
    const TaxProfile profile = books.profile();
    // Only patents' names and last days count here, not their income or the limit.
    const QList<PatentStatus> patents =
        profile.taxRegime == TaxRegime::psn ? books.patents() : QList<PatentStatus>();
    return taxCalendarOn(now.toLocalTime().date(), profile, patents);
}

void VildoRepository::saveTaxProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    _requirePermission(Permission::viewTaxes);
    m_databaseService.transaction(
        [&] { TaxBooks(_db(), m_clock->now()).saveProfile(businessForm, hasEmployees, taxRegime); });
}

qint64 VildoRepository::recordTaxContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    _requirePermission(Permission::viewTaxes);
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму взноса"));
    return m_databaseService.transaction(
        [&] { return TaxBooks(_db(), m_clock->now()).addContribution(amount, note, paidAt); });
}

qint64 VildoRepository::saveTaxPatent(Money cost, const QString& name, const QString& number,
                                      const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("Назовите патент"));
    if (!(last > first))
        throw UserError(QStringLiteral("Период патента задан неверно"));
    return m_databaseService.transaction(
        [&] { return TaxBooks(_db(), m_clock->now()).addPatent(cost, trimmed, number, first, last); });
}

QString VildoRepository::exportKudirCsv(const QDateTime& first, const QDateTime& last)
{
    const QString text = kudirCsv(first, last);
    const QString path = _writeExport(kudirFileName(first), text);
    m_databaseService.transaction([&] {
        m_auditService.record(AuditAction::dataExported, QStringLiteral("kudir"), {.newValue = path});
    });
    return path;
}

} // namespace vildo
