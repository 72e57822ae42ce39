/*
 * Keeps the logged-in employee, whether his shift is open, and the login lock-out time, all read
 * from the repository. initialize() reads the lock-out and clears the loading flag; login()
 * replaces the employee only after the repository accepts the PIN, while logout() and closeShift()
 * clear the shift flag.
 */
#include "ui/view_models/session_view_model.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "domain/org/login_lockout.h"

namespace vildo {

SessionViewModel::SessionViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void SessionViewModel::initialize()
{
    readLockout();
    m_loading = false;
    emit changed();
}

void SessionViewModel::login(const QString& pin)
{
    Employee employee;
    try {
        employee = m_repository.login(pin);
    } catch (...) {
        readLockout();
        throw;
    }
    // A successful login clears the lock-out, so lockoutSecondsLeft() then counts from a null
    // time.
    m_lockedUntil = QDateTime();
    m_employee = employee;
    // The shift flag is taken from the repository's open shift for this employee, not assumed
    // closed.
    m_shiftOpen = m_repository.openShiftFor(employee.id()).has_value();
    emit changed();
}

qint64 SessionViewModel::lockoutSecondsLeft() const
{
    return LoginLockout::secondsLeft(m_lockedUntil, m_repository.clock().now());
}

void SessionViewModel::readLockout()
{
    m_lockedUntil = m_repository.loginLockedUntil();
}

void SessionViewModel::logout()
{
    m_repository.clearActor();
    m_employee.reset();
    m_shiftOpen = false;
    emit changed();
}

void SessionViewModel::openShift()
{
    // Without an employee nothing is opened and no notification is sent.
    if (!m_employee)
        return;
    m_repository.openShift(m_employee->id());
    m_shiftOpen = true;
    emit changed();
}

ShiftReport SessionViewModel::closeShift(const QString& comment, Money countedCash)
{
    if (!m_employee)
        throw UserError(QStringLiteral("Нет текущего сотрудника"));
    const ShiftReport report = m_repository.closeShift(m_employee->id(), comment, countedCash);
    m_shiftOpen = false;
    emit changed();
    return report;
}

std::optional<ShiftReport> SessionViewModel::currentShiftReport() const
{
    if (!m_employee || !m_shiftOpen)
        return std::nullopt;
    // The cached flag can be out of date, so the open shift is looked up again.
    const auto shift = m_repository.openShiftFor(m_employee->id());
    if (!shift)
        return std::nullopt;
    return m_repository.shiftReport(shift->id);
}

} // namespace vildo
