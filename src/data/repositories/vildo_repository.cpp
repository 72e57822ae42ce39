/*
 * Constructs the repository and holds the rights checks and clock-based stamps that its operations
 * share. The audit log and batch books are handed a function that returns the database service's
 * connection, together with the repository's clock. Every rights check starts from
 * _requireLoggedIn, which reads the actor's employee row again on each call.
 */
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"
#include "domain/models/models.h"

namespace vildo {

// Members initialise in declaration order, so m_clock is set before the services. They receive the
// member, because the clock parameter has already been moved from.
VildoRepository::VildoRepository(DatabaseService& databaseService, std::shared_ptr<const AppClock> clock)
    : m_databaseService(databaseService), m_clock(std::move(clock)),
      m_auditService([this]() -> db::Connection& { return m_databaseService.connection(); }, m_clock),
      m_costingService([this]() -> db::Connection& { return m_databaseService.connection(); }, m_clock)
{
}

void VildoRepository::clearActor()
{
    m_auditService.setActor();
}

// Copies only the other repository's actor id and name; its next rights check reads that employee
// from this repository's own connection.
void VildoRepository::actForSameEmployeeAs(const VildoRepository& window)
{
    m_auditService.setActor(window.auditActorId(), window.auditActorName());
}

Employee VildoRepository::_requireLoggedIn()
{
    // With no actor, or with an actor now archived or missing, the same refusal sentence is
    // thrown.
    const auto actor = m_auditService.actorId();
    if (!actor)
        throw UserError(notPermittedMessage());
    // Read afresh: an employee archived or demoted after logging in loses the right at once.
    const auto employee =
        db::selectRecord<Employee>(_db(),
                                   QStringLiteral("SELECT ") + columns::employee +
                                       QStringLiteral(" FROM employees WHERE id = ? AND archived = 0"),
                                   {*actor});
    if (!employee)
        throw UserError(notPermittedMessage());
    return *employee;
}

Employee VildoRepository::_requirePermission(Permission permission)
{
    const Employee employee = _requireLoggedIn();
    if (!employee.can(permission))
        throw UserError(notPermittedMessage());
    return employee;
}

Employee VildoRepository::_requireAdministrator()
{
    const Employee employee = _requireLoggedIn();
    if (!employee.isAdmin())
        throw UserError(notPermittedMessage());
    return employee;
}

void VildoRepository::_requireSelfOrAdministrator(qint64 employeeId)
{
    const Employee actor = _requireLoggedIn();
    // Passes when the employee acts on himself or is an administrator.
    if (actor.id() != employeeId && !actor.isAdmin())
        throw UserError(notPermittedMessage());
}

QDateTime VildoRepository::_dateTime(const QVariant& value) const
{
    // A null or unparseable value reads as the clock's current moment.
    return Period::parseSql(value).value_or(m_clock->now());
}

QString VildoRepository::_nowStamp() const
{
    return Period::formatForSql(m_clock->now());
}

QString VildoRepository::_todayStamp() const
{
    // The clock's day is formatted as yyyy-MM-dd text, with no time part.
    return m_clock->today().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace vildo
