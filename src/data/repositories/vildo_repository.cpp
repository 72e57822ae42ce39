#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "domain/models/models.h"

namespace vildo {

namespace {

const QString notPermitted = QStringLiteral("Недостаточно прав для этого действия");

} // namespace

VildoRepository::VildoRepository(DatabaseService& databaseService, std::shared_ptr<const AppClock> clock)
    : m_databaseService(databaseService), m_clock(std::move(clock)),
      m_auditService([this]() -> db::Connection& { return m_databaseService.connection(); }),
      m_costingService([this]() -> db::Connection& { return m_databaseService.connection(); }, m_clock)
{
}

void VildoRepository::clearActor()
{
    m_auditService.setActor();
}

void VildoRepository::_requirePermission(const QString& code)
{
    const auto actor = m_auditService.actorId();
    if (!actor)
        throw UserError(notPermitted);
    const auto rows = _db().select(QStringLiteral("SELECT * FROM employees WHERE id = ?"), {*actor});
    if (rows.isEmpty() || models::readNumber(rows.first().value(QStringLiteral("archived"))) == 1)
        throw UserError(notPermitted);
    const Employee employee = Employee::fromMap(rows.first());
    if (!employee.can(code))
        throw UserError(notPermitted);
}

void VildoRepository::_requireAdministrator()
{
    const auto actor = m_auditService.actorId();
    if (!actor)
        throw UserError(notPermitted);
    const QVariant role = _db().scalar(QStringLiteral("SELECT role FROM employees WHERE id = ? AND archived = 0"),
                                       {*actor});
    if (role.toString() != QLatin1String("admin"))
        throw UserError(notPermitted);
}

QDateTime VildoRepository::_dateTime(const QVariant& value) const
{
    return Period::parseSql(value).value_or(m_clock->now());
}

QString VildoRepository::_todayStamp() const
{
    return m_clock->today().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace vildo
