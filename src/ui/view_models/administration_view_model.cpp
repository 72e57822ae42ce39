/*
 * Holds the employees, settings, stores and report-mail actions of the administration state. Each
 * saving action first calls the repository and then load(), which rereads every cached setting and
 * emits changed once. If the repository throws, load is skipped, so the cached copies and the
 * listeners stay as they were. Permission checks go against actor(), which is read from the
 * repository on every call and never cached. Mail and update actions work only through the hooks
 * given at construction, and they refuse with a sentence when a hook is absent.
 */
#include "ui/view_models/administration_view_model.h"

#include "core/errors.h"

namespace vildo {

AdministrationViewModel::AdministrationViewModel(VildoRepository& repository, AdministrationHooks hooks,
                                                 QObject* parent)
    : QObject(parent), m_repository(repository), m_hooks(std::move(hooks)),
      m_backupRun(repository, AsyncRunner::Mode::background, this),
      m_auditCheck(repository, AsyncRunner::Mode::background, this)
{
}

void AdministrationViewModel::load()
{
    m_employees = m_repository.listEmployees();
    m_shop = m_repository.shopRequisites();
    m_printer = m_repository.printerSettings();
    m_labels = m_repository.labelTemplate();
    m_scales = m_repository.scaleBarcodeSettings();
    m_reportMail = m_repository.reportMailSettings();
    m_reportMailOutcome = m_repository.reportMailBookkeeping();
    m_customersEnabled = m_repository.customersEnabled();
    // Emitted once, after every field has been reread.
    emit changed();
}

std::optional<Employee> AdministrationViewModel::actor() const
{
    return m_repository.loggedInEmployee();
}

bool AdministrationViewModel::actorIsAdministrator() const
{
    const auto employee = actor();
    return employee && employee->isAdmin();
}

Employee AdministrationViewModel::requireAdministrator() const
{
    const auto employee = actor();
    // Throws the not-permitted sentence when nobody is logged in or the employee is not an
    // administrator. Otherwise it returns the employee.
    if (!employee || !employee->isAdmin())
        throw UserError(notPermittedMessage());
    return *employee;
}

EmployeeEditRights AdministrationViewModel::editRights(const std::optional<Employee>& target) const
{
    const auto employee = actor();
    // With nobody logged in, default-constructed rights are returned.
    return employee ? EmployeeEditRights::of(*employee, target) : EmployeeEditRights{};
}

Employee AdministrationViewModel::saveEmployee(std::optional<qint64> id, const QString& name,
                                               const PermissionSet& permissions, const QString& pin,
                                               EmployeeRole role)
{
    const auto employee = actor();
    if (!employee)
        throw UserError(notPermittedMessage());
    std::optional<Employee> target;
    // The target is looked up among allEmployees. An unknown id leaves it empty, so rights are
    // worked out as for a new employee.
    if (id) {
        for (const Employee& each : m_repository.allEmployees())
            if (each.id() == *id)
                target = each;
    }
    const EmployeeEditRights rights = EmployeeEditRights::of(*employee, target);
    const bool becomesAdministrator = role == EmployeeRole::administrator;
    // Refused when the rights forbid editing, or when a non-administrator tries to give the
    // administrator role.
    if (!rights.editable || (becomesAdministrator && !employee->isAdmin()))
        throw UserError(notPermittedMessage());
    // Nobody edits his own permissions: they go back as stored.
    const PermissionSet kept = target && !rights.permissionsEditable ? target->permissions() : permissions;
    const Employee saved = m_repository.saveEmployee(id, name, kept, pin, role);
    load();
    return saved;
}

void AdministrationViewModel::archiveEmployee(qint64 id)
{
    const auto employee = actor();
    // Self-archiving is refused by comparing ids with the stored actor.
    if (employee && employee->id() == id)
        throw UserError(QStringLiteral("Нельзя удалить самого себя"));
    m_repository.archiveEmployee(id);
    load();
}

bool AdministrationViewModel::pinChangeDue() const
{
    // Never due when no initial PIN is configured. Otherwise it is due only for an administrator
    // whose login the repository confirms was made with that PIN.
    return !m_hooks.initialAdminPin.isEmpty() && actorIsAdministrator() &&
           m_repository.loggedInWithPin(m_hooks.initialAdminPin);
}

void AdministrationViewModel::changeOwnPin(const QString& pin)
{
    const auto employee = actor();
    if (!employee)
        throw UserError(notPermittedMessage());
    // Only blankness after trimming is checked here.
    if (pin.trimmed().isEmpty())
        throw UserError(QStringLiteral("PIN должен содержать 4–6 цифр"));
    // Compared after trimming, so " 1234 " counts the same as "1234".
    if (!m_hooks.initialAdminPin.isEmpty() && pin.trimmed() == m_hooks.initialAdminPin)
        throw UserError(QStringLiteral("Выберите PIN, отличный от начального"));
    // Resaves the employee's own name and permissions, with the role taken from isAdmin, so only
    // the PIN changes.
    m_repository.saveEmployee(employee->id(), employee->name(), employee->permissions(), pin,
                              employee->isAdmin() ? EmployeeRole::administrator : EmployeeRole::cashier);
    load();
}

void AdministrationViewModel::saveShopRequisites(const ShopRequisites& requisites)
{
    m_repository.saveShopRequisites(requisites);
    load();
}

void AdministrationViewModel::savePrinterSettings(const PrinterSettings& printer)
{
    m_repository.savePrinterSettings(printer);
    load();
}

CostingMethod AdministrationViewModel::costingMethod() const
{
    return m_repository.costingMethod();
}

void AdministrationViewModel::setCostingMethod(CostingMethod method)
{
    requireAdministrator();
    m_repository.setCostingMethod(method);
    load();
}

bool AdministrationViewModel::customersEnabled() const
{
    return m_customersEnabled;
}

void AdministrationViewModel::setCustomersEnabled(bool enabled)
{
    m_repository.setCustomersEnabled(enabled);
    load();
}

void AdministrationViewModel::saveLabelTemplate(const LabelTemplate& labelTemplate)
{
    const QString refused = labelTemplate.dialogError();
    // Checked before anything is stored, so a refused template leaves both the saved and the
    // cached layout untouched.
    if (!refused.isEmpty())
        throw UserError(refused);
    m_repository.saveLabelTemplate(labelTemplate);
    load();
}

void AdministrationViewModel::saveReportSchedule(const ReportScheduleForm& form)
{
    m_repository.saveReportMailSettings(form.toSettings(), form.newPassword, form.newToken);
    load();
}

void AdministrationViewModel::sendReportNow(const ReportScheduleForm& form)
{
    const ReportMailSettings mail = form.toSettings();
    // Refuses before saving, so a build without the mail service stores nothing.
    if (!m_hooks.reportMail.sendNow)
        throw UserError(QStringLiteral("Отправка отчётов недоступна в этой сборке"));
    // The schedule is stored and reloaded before sending, so it is kept even if the send then
    // fails.
    m_repository.saveReportMailSettings(mail, form.newPassword, form.newToken);
    load();
    // Yesterday on the repository clock serves as both ends, so the report covers one day.
    // Example: on 10 March both ends are 9 March.
    const QDate yesterday = m_repository.clock().now().date().addDays(-1);
    // The outcome is shown either way: reloaded before the failure passes on.
    try {
        m_hooks.reportMail.sendNow(yesterday, yesterday, form.sections);
    } catch (...) {
        load();
        throw;
    }
    // Reloading after success picks up the new bookkeeping of the send.
    load();
}

void AdministrationViewModel::testReportMail(const ReportScheduleForm& form)
{
    const ReportMailSettings mail = form.toSettings();
    if (!m_hooks.reportMail.sendTest)
        throw UserError(QStringLiteral("Отправка отчётов недоступна в этой сборке"));
    m_repository.saveReportMailSettings(mail, form.newPassword, form.newToken);
    load();
    // Follows the same save, reload, send and reload order as sendReportNow.
    try {
        m_hooks.reportMail.sendTest();
    } catch (...) {
        load();
        throw;
    }
    load();
}

void AdministrationViewModel::installUpdate()
{
    requireAdministrator();
    // Needs both hooks and a true canInstall(). Nothing is reloaded afterwards, because the update
    // state lives behind the hooks.
    if (!m_hooks.updates.install || !m_hooks.updates.canInstall || !m_hooks.updates.canInstall())
        throw UserError(QStringLiteral("Обновление сейчас установить нельзя"));
    m_hooks.updates.install();
}

QList<Store> AdministrationViewModel::stores()
{
    return m_repository.listStores();
}

qint64 AdministrationViewModel::currentStoreId()
{
    return m_repository.currentStoreId();
}

QString AdministrationViewModel::currentStoreName()
{
    return m_repository.currentStore().name();
}

QList<Warehouse> AdministrationViewModel::warehouses(qint64 storeId)
{
    return m_repository.listWarehouses(storeId);
}

void AdministrationViewModel::setCurrentStore(qint64 id)
{
    // Switching stores is for administrators only, and the reload follows so the settings of the
    // new store are read.
    requireAdministrator();
    m_repository.setCurrentStoreId(id);
    load();
}

Store AdministrationViewModel::saveStore(std::optional<qint64> id, const QString& name,
                                         const QString& address)
{
    // Administrator check comes first, so a refused call creates nothing.
    requireAdministrator();
    const Store saved = m_repository.saveStore(id, name, address);
    load();
    return saved;
}

Warehouse AdministrationViewModel::saveWarehouse(const QString& name, qint64 storeId)
{
    // Same order as saveStore: permission, save, reload.
    requireAdministrator();
    const Warehouse saved = m_repository.saveWarehouse(name, storeId);
    load();
    return saved;
}

} // namespace vildo
