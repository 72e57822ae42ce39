// Changes to the tax data: the profile, contributions paid and patents. The figures are read through
// taxService(), which needs no right.
#include "data/repositories/vildo_repository.h"

namespace vildo {

void VildoRepository::saveTaxProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    _requirePermission(Permission::viewTaxes);
    m_databaseService.transaction([&] { m_taxService.saveProfile(businessForm, hasEmployees, taxRegime); });
}

qint64 VildoRepository::recordTaxContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    _requirePermission(Permission::viewTaxes);
    return m_databaseService.transaction(
        [&] { return m_taxService.recordContribution(amount, note, paidAt); });
}

qint64 VildoRepository::saveTaxPatent(Money cost, const QString& name, const QString& number,
                                      const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return m_databaseService.transaction(
        [&] { return m_taxService.savePatent(cost, name, number, first, last); });
}

QString VildoRepository::exportKudirCsv(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    const QString text = m_taxService.kudirCsv(first, last);
    const QString path = _writeExport(TaxService::kudirFileName(first), text);
    m_databaseService.transaction([&] {
        m_auditService.record(AuditAction::dataExported, QStringLiteral("kudir"), {.newValue = path});
    });
    return path;
}

} // namespace vildo
