// Employees, PIN login and the lock-out after repeated wrong PINs.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/pin_digest.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace vildo {

namespace {

const QString notFound = QStringLiteral("Сотрудник не найден");

bool isPinFormat(const QString& pin)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,6}$"));
    return pattern.match(pin).hasMatch();
}

PermissionSet everyPermission()
{
    const QList<Permission>& all = allPermissions();
    return PermissionSet(all.begin(), all.end());
}

} // namespace

QList<qint64> VildoRepository::_employeesWithPin(const QString& pin, std::optional<qint64> except)
{
    // Digests are salted, so every active employee's digest is checked; none is skipped on a match,
    // which also keeps the time the same whoever the PIN belongs to.
    QList<qint64> matches;
    for (const auto& row :
         _db().select(QStringLiteral("SELECT id, pin FROM employees WHERE archived = 0 ORDER BY id"))) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        if (pin_digest::verify(pin, row.value(QStringLiteral("pin")).toString()) &&
            (!except || *except != id))
            matches.append(id);
    }
    return matches;
}

LoginLockout VildoRepository::_readLockout(const QDateTime& now)
{
    return m_settings.loginLockout(now);
}

void VildoRepository::_writeLockout(const LoginLockout& lockout)
{
    m_settings.saveLoginLockout(lockout);
}

QDateTime VildoRepository::loginLockedUntil()
{
    return _readLockout(m_clock->now()).lockedUntil();
}

Employee VildoRepository::login(const QString& pin)
{
    const QDateTime now = m_clock->now();
    struct Outcome
    {
        std::optional<Employee> employee = {};
        QString refusal = {};
    };
    // Read, checked and counted under the write lock, so copies of the program on one file share the count
    // and none of them checks a PIN while another is locked out.
    const Outcome outcome = m_databaseService.transaction([&]() -> Outcome {
        LoginLockout lockout = _readLockout(now);
        if (const qint64 wait = lockout.secondsLeft(now); wait > 0)
            return {.refusal = LoginLockout::waitMessage(wait)};
        const QList<qint64> matches = _employeesWithPin(pin);
        if (matches.isEmpty()) {
            lockout.registerFailure(now);
            _writeLockout(lockout);
            return {.refusal = QStringLiteral("Неверный PIN")};
        }
        // Nobody may enter under another person's name.
        if (matches.size() > 1)
            return {.refusal = QStringLiteral(
                        "Этот PIN совпадает у нескольких сотрудников — обратитесь к администратору")};
        const Employee employee = *_employeeOrNull(matches.first());
        m_auditService.setActor(employee.id(), employee.name());
        m_auditService.record(AuditAction::login, QStringLiteral("employee"), {.entityId = employee.id()});
        return {.employee = employee};
    });
    // Thrown after the commit, so that the failure stays counted.
    if (!outcome.employee)
        throw UserError(outcome.refusal);
    return *outcome.employee;
}

void VildoRepository::_chargePinTry()
{
    const QDateTime now = m_clock->now();
    const QString refusal = m_databaseService.transaction([&]() -> QString {
        LoginLockout lockout = _readLockout(now);
        if (const qint64 wait = lockout.secondsLeft(now); wait > 0)
            return LoginLockout::waitMessage(wait);
        lockout.registerFailure(now);
        _writeLockout(lockout);
        return {};
    });
    if (!refusal.isEmpty())
        throw UserError(refusal);
}

QString VildoRepository::proposePin()
{
    _requirePermission(Permission::manageEmployees);
    // A proposal tells only that one random PIN is free; six digits make a million of them.
    for (;;) {
        const QString pin = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
        if (!_employeesWithPin(pin).isEmpty())
            continue;
        m_proposedPins.removeAll(pin);
        m_proposedPins.append(pin);
        while (m_proposedPins.size() > 8)
            m_proposedPins.removeFirst();
        return pin;
    }
}

QList<Employee> VildoRepository::listEmployees()
{
    return db::selectRecords<Employee>(
        _db(), QStringLiteral("SELECT ") + columns::employee +
                   QStringLiteral(" FROM employees WHERE archived = 0 ORDER BY role, name COLLATE CASEFOLD"));
}

std::optional<Employee> VildoRepository::_employeeOrNull(qint64 id)
{
    return db::selectRecord<Employee>(
        _db(), QStringLiteral("SELECT ") + columns::employee + QStringLiteral(" FROM employees WHERE id = ?"),
        {id});
}

void VildoRepository::_ensureAnotherAdmin(qint64 id)
{
    const qint64 others = _db()
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM employees "
                                                     "WHERE role = 'admin' AND archived = 0 AND id <> ?"),
                                      {id})
                              .toLongLong();
    if (others == 0)
        throw UserError(QStringLiteral("Нельзя удалить или понизить последнего администратора"));
}

Employee VildoRepository::saveEmployee(std::optional<qint64> id, const QString& name,
                                       const PermissionSet& permissions, const QString& pin,
                                       EmployeeRole role)
{
    const Employee actor = _requirePermission(Permission::manageEmployees);
    const QString trimmedName = name.trimmed();
    const QString trimmedPin = pin.trimmed();
    if (trimmedName.isEmpty())
        throw UserError(QStringLiteral("Введите имя"));
    if ((!id && !isPinFormat(trimmedPin)) || (!trimmedPin.isEmpty() && !isPinFormat(trimmedPin)))
        throw UserError(QStringLiteral("PIN должен содержать 4–6 цифр"));

    const std::optional<Employee> before = id ? _employeeOrNull(*id) : std::nullopt;
    if (id && !before)
        throw UserError(notFound);
    const QString newRole = employeeRoleCode(role);
    const bool administrator = role == EmployeeRole::administrator;
    const QString encoded = EmployeePermissions::encode(administrator ? everyPermission() : permissions);

    // Only an administrator makes, unmakes or edits administrators; nobody widens his own rights.
    if (!actor.isAdmin()) {
        const bool touchesAdministrator = administrator || (before && before->isAdmin());
        const bool changesOwnRights = before && before->id() == actor.id() &&
                                      EmployeePermissions::encode(before->permissions()) != encoded;
        if (touchesAdministrator || changesOwnRights)
            throw UserError(notPermittedMessage());
        // Nobody hands out a right he does not hold, nor leaves one in place on an edit.
        for (const Permission permission : allPermissions()) {
            if (permissions.contains(permission) && !actor.can(permission))
                throw UserError(QStringLiteral("Право «%1» может выдать только тот, у кого оно есть")
                                    .arg(permissionEntry(permission).title));
        }
    }
    if (before && before->isAdmin() && !administrator)
        _ensureAnotherAdmin(*id);

    // Every refusal that does not depend on other employees' PINs comes before the PIN is compared, and
    // the try is paid before the answer is known: a free PIN tells as much as a taken one. An administrator
    // may set anyone's PIN and holds the backups anyway; a proposed PIN was not chosen by whoever types.
    if (!trimmedPin.isEmpty()) {
        const bool proposed = m_proposedPins.removeAll(trimmedPin) > 0;
        if (!actor.isAdmin() && !proposed)
            _chargePinTry();
    }

    return m_databaseService.transaction([&] {
        if (!trimmedPin.isEmpty() && !_employeesWithPin(trimmedPin, id).isEmpty())
            throw UserError(
                QStringLiteral("Этот PIN выбрать нельзя — введите другой или нажмите «Предложить»"));
        qint64 savedId = 0;
        if (!id) {
            _db().run(QStringLiteral("INSERT INTO employees (name, pin, role, permissions, created_at) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {trimmedName, pin_digest::digest(trimmedPin), newRole, encoded, _nowStamp()});
            savedId = _db().lastInsertId();
        } else {
            // Again under the write lock: another copy may have demoted the other administrator meanwhile.
            if (before->isAdmin() && !administrator)
                _ensureAnotherAdmin(*id);
            _db().run(QStringLiteral("UPDATE employees SET name = ?, role = ?, permissions = ? WHERE id = ?"),
                      {trimmedName, newRole, encoded, *id});
            if (!trimmedPin.isEmpty())
                _db().run(QStringLiteral("UPDATE employees SET pin = ? WHERE id = ?"),
                          {pin_digest::digest(trimmedPin), *id});
            savedId = *id;
        }

        const Employee saved = *_employeeOrNull(savedId);
        // An administrator holds every right whatever his row lists, so giving him the full list changes
        // nothing that the journal should show.
        const QString oldEncoded =
            before
                ? EmployeePermissions::encode(before->isAdmin() ? everyPermission() : before->permissions())
                : QString();
        const bool pinChanged = before && !trimmedPin.isEmpty();
        const bool onlyPin = pinChanged && before->name() == saved.name() && before->role() == saved.role() &&
                             oldEncoded == encoded;
        const QString pinNote = QStringLiteral("изменён PIN");
        QString changed = onlyPin ? saved.name() + QStringLiteral(": ") + pinNote
                                  : saved.name() + QStringLiteral(", ") + saved.role();
        if (pinChanged && !onlyPin)
            changed += QStringLiteral("; ") + pinNote;
        m_auditService.record(AuditAction::employeeChanged, QStringLiteral("employee"),
                              {.entityId = savedId, .newValue = changed});
        if (before && oldEncoded != encoded) {
            m_auditService.record(
                AuditAction::employeePermissions, QStringLiteral("employee"),
                {.entityId = savedId, .oldValue = oldEncoded, .newValue = encoded, .reason = saved.name()});
        }
        return saved;
    });
}

void VildoRepository::archiveEmployee(qint64 id)
{
    const Employee actor = _requirePermission(Permission::manageEmployees);
    const auto employee = _employeeOrNull(id);
    if (!employee)
        throw UserError(notFound);
    if (employee->isAdmin()) {
        if (!actor.isAdmin())
            throw UserError(notPermittedMessage());
        _ensureAnotherAdmin(id);
    }
    if (_db()
            .scalar(QStringLiteral("SELECT 1 FROM shifts WHERE employee_id = ? AND closed_at IS NULL"), {id})
            .isValid())
        throw UserError(QStringLiteral("Сначала закройте смену сотрудника"));
    m_databaseService.transaction([&] {
        _db().run(QStringLiteral("UPDATE employees SET archived = 1 WHERE id = ?"), {id});
        m_auditService.record(
            AuditAction::employeeChanged, QStringLiteral("employee"),
            {.entityId = id, .oldValue = employee->name(), .newValue = QStringLiteral("в архиве")});
    });
}

QSet<qint64> VildoRepository::employeeStores(qint64 employeeId)
{
    QSet<qint64> stores;
    for (const auto& row : _db().select(
             QStringLiteral("SELECT store_id FROM employee_stores WHERE employee_id = ?"), {employeeId}))
        stores.insert(row.value(QStringLiteral("store_id")).toLongLong());
    return stores;
}

bool VildoRepository::employeeCanWorkAt(qint64 employeeId, qint64 storeId)
{
    const QSet<qint64> stores = employeeStores(employeeId);
    return stores.isEmpty() || stores.contains(storeId);
}

} // namespace vildo
