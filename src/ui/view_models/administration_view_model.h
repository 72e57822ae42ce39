#pragma once
// State layer: the state behind the employees and settings pages and the administration dialogs.

#include "data/repositories/vildo_repository.h"
#include "ui/view_models/administration_hooks.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/employee_edit_rights.h"
#include "ui/view_models/report_schedule_form.h"

#include <QHash>
#include <QObject>

namespace vildo {

// One backup as the backups dialog lists it, with what the last check of it found.
struct BackupEntry
{
    enum class Check
    {
        notChecked,
        passed,
        failed,
    };
    BackupFile file = {};
    Check check = Check::notChecked;
    QString checkMessage = {}; // the failure's sentence
};

// Keeps the active employees and a copy of the settings, passes changes to the repository, reloads after
// each one and notifies once. A failure passes through unchanged before anything is reloaded, so the state
// keeps what it had and nobody is notified.
//
// The administrator-only actions (restore, update install, stores and warehouses, the current store, the
// costing method) are refused here as well as in the repository, against the employee as stored now.
class AdministrationViewModel : public QObject
{
    Q_OBJECT

public:
    explicit AdministrationViewModel(VildoRepository& repository, AdministrationHooks hooks = {},
                                     QObject* parent = nullptr);

    void load();
    const QList<Employee>& employees() const { return m_employees; }
    const ShopRequisites& shopRequisites() const { return m_shop; }
    const PrinterSettings& printerSettings() const { return m_printer; }
    // When the report mail last went and what stopped it last.
    const ReportMailBookkeeping& reportMailOutcome() const { return m_reportMailOutcome; }

    // The logged-in employee as the database has him now.
    std::optional<Employee> actor() const;
    bool actorIsAdministrator() const;

    // --- Employees
    EmployeeEditRights editRights(const std::optional<Employee>& target) const;
    // The own permissions stay as stored whatever is passed; an administrator's role and anyone's rights
    // as the repository allows.
    Employee saveEmployee(std::optional<qint64> id, const QString& name, const PermissionSet& permissions,
                          const QString& pin, EmployeeRole role);
    void archiveEmployee(qint64 id);
    // The administrator still logs in with the PIN every new shop starts with.
    bool pinChangeDue() const;
    // Gives the logged-in employee a new PIN and keeps everything else.
    void changeOwnPin(const QString& pin);
    // A free random PIN for the PIN fields; saving it costs no try of the login lock-out.
    QString proposePin() { return m_repository.proposePin(); }

    // --- Settings
    void saveShopRequisites(const ShopRequisites& requisites);
    void savePrinterSettings(const PrinterSettings& printer);
    CostingMethod costingMethod() const;
    void setCostingMethod(CostingMethod method);
    bool customersEnabled() const;
    void setCustomersEnabled(bool enabled);
    // The label layout as the label print service will read it.
    const LabelTemplate& labelTemplate() const { return m_labels; }
    // Stores the eleven label keys; refuses what the label dialog refuses ("Размер этикетки должен быть не
    // меньше 20×20 мм", "Укажите количество строк и столбцов") and then saves nothing.
    void saveLabelTemplate(const LabelTemplate& labelTemplate);
    // (administration_scales.cpp) The templates shop scales print their barcodes by. Saving refuses what
    // scale_templates::check refuses and then saves nothing.
    const ScaleBarcodeSettings& scaleBarcodes() const { return m_scales; }
    void saveScaleBarcodes(const ScaleBarcodeSettings& scales);
    // What the till makes of a scanned code under these templates, as one sentence: the product and the
    // weight or amount, or why it would be refused.
    QString tryScaleBarcode(const QString& code, const QList<ScaleTemplate>& templates);
    ReportScheduleForm reportSchedule() const { return ReportScheduleForm::fromSettings(m_reportMail); }
    void saveReportSchedule(const ReportScheduleForm& form);
    // Saves the schedule, then sends yesterday's report with its sections. "Отправка отчётов недоступна в
    // этой сборке" until the mail service is plugged in.
    void sendReportNow(const ReportScheduleForm& form);
    // Saves the schedule, then sends a trial letter the chosen way; the same sentences as sendReportNow.
    void testReportMail(const ReportScheduleForm& form);
    const AdministrationHooks& hooks() const { return m_hooks; }
    // Runs the update installation; administrators only.
    void installUpdate();

    // --- Stores and warehouses
    QList<Store> stores();
    qint64 currentStoreId();
    QString currentStoreName();
    QList<Warehouse> warehouses(qint64 storeId);
    void setCurrentStore(qint64 id);
    Store saveStore(std::optional<qint64> id, const QString& name, const QString& address);
    Warehouse saveWarehouse(const QString& name, qint64 storeId);

    // --- Backups
    QList<BackupEntry> backups() const;
    std::optional<QDateTime> lastBackupAt() const { return m_repository.lastBackupAt(); }
    QString databasePath() const;
    QString createBackup();
    // The same copy off the window's thread: the engine's online copy on a connection of the worker's own,
    // whose snapshot lets the window's writes go on; its audit row on that connection too. The list is
    // reloaded, then `done` hears the path; `failed` hears the failure as it stands. While one copy runs a
    // second is refused ("Резервная копия уже создаётся").
    void createBackupInBackground(std::function<void(const QString& path)> done,
                                  std::function<void(const QString& message)> failed);
    bool backingUp() const { return m_backupRun.busy(); }
    // Tests: where the copy in the background runs.
    AsyncRunner& backupRunner() { return m_backupRun.runner(); }
    // Remembers the outcome for the list; the failure still propagates.
    void verifyBackup(const QString& path);
    // The copy is checked in full first, so a damaged one is refused before the live data is touched.
    RestoreReport restoreBackup(const QString& path);
    // "Работает копия «…» от …, восстановлена …", or empty when nothing was ever restored here.
    QString liveCopyLine();
    // The automatic copies' second folder and state. Saving reloads and notifies; the copies go to the new
    // folder from the next one.
    BackupSettings backupSettings() const { return m_repository.backupSettings(); }
    void saveBackupSettings(const BackupSettings& backups);
    BackupStatus backupStatus() const { return m_repository.backupStatus(); }
    QDateTime now() const { return m_repository.clock().now(); }
    // The whole audit chain walked; needs the settings right.
    db::AuditChainOutcome checkAuditChain() { return m_repository.checkAuditChain(); }
    // The same walk on a read-only connection of a worker's own (a second for two busy years of the log);
    // `done` hears it on the window's thread unless the check was dropped, as a closed dialog drops it.
    void checkAuditChainInBackground(std::function<void(db::AuditChainOutcome)> done,
                                     std::function<void(const QString& message)> failed);
    bool checkingAuditChain() const { return m_auditCheck.busy(); }
    void dropAuditChainCheck() { m_auditCheck.drop(); }

    // --- Audit log
    QList<AuditEntry> auditPage(const AuditQuery& query);
    QList<Employee> auditEmployees() { return m_repository.allEmployees(); }
    // The local day on the repository's clock.
    QDate today() const { return m_repository.clock().now().date(); }

signals:
    void changed();

private:
    Employee requireAdministrator() const;

    VildoRepository& m_repository;
    AdministrationHooks m_hooks;
    QList<Employee> m_employees;
    ShopRequisites m_shop;
    PrinterSettings m_printer;
    LabelTemplate m_labels;
    ScaleBarcodeSettings m_scales;
    ReportMailSettings m_reportMail;
    ReportMailBookkeeping m_reportMailOutcome;
    bool m_customersEnabled = false;
    struct CheckResult
    {
        QDateTime modified;
        qint64 size = 0;
        BackupEntry::Check check = BackupEntry::Check::notChecked;
        QString message;
    };
    QHash<QString, CheckResult> m_checks;
    AsyncReader m_backupRun;
    AsyncReader m_auditCheck;
};

} // namespace vildo
