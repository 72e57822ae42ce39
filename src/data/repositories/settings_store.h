#pragma once
// Repository layer: the settings table read and written as records. The only place that names a stored
// key, and the only place that turns their texts into numbers, flags and times. Rights and audit rows are
// the repository's: a save hands back what it changed.

#include "domain/org/login_lockout.h"
#include "domain/settings/label_template.h"
#include "domain/settings/settings_records.h"
#include "domain/stock/costing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

class SettingsStore
{
public:
    // One key whose stored text changed, as the audit log shows it: "shop_name: old" → "shop_name: new".
    struct Change
    {
        QString oldText;
        QString newText;
    };
    // Called once before the first write of a save that changes anything; throws to refuse it.
    using Authorize = std::function<void()>;

    explicit SettingsStore(std::function<db::Connection&()> database);

    // Readers: a missing key takes the record's default, unreadable text the default as well.
    ShopRequisites shopRequisites();
    PrinterSettings printerSettings();
    // Printable whatever is stored (LabelTemplate::printable); start position and copies at 1.
    LabelTemplate labelTemplate();
    ReportMailSettings reportMailSettings();
    // Unreadable template lines are left out.
    ScaleBarcodeSettings scaleBarcodeSettings();
    BackupSettings backupSettings();
    ReportMailBookkeeping reportMailBookkeeping();
    // Empty when the installation has none.
    QString reportMailToken();
    QString reportMailPassword();
    bool customersEnabled();
    CostingMethod costingMethod();
    // The stored id when it reads as one.
    std::optional<qint64> currentStoreId();
    LoginLockout loginLockout(const QDateTime& now);

    // Each writes the keys of its record whose stored text differs, in a fixed order, and returns those
    // changes; authorize runs before the first of them. Run inside the caller's transaction.
    QList<Change> save(const ShopRequisites& requisites, const Authorize& authorize);
    QList<Change> save(const PrinterSettings& printer, const Authorize& authorize);
    QList<Change> save(const LabelTemplate& labels, const Authorize& authorize);
    QList<Change> save(const ReportMailSettings& mail, const Authorize& authorize);
    // Fails with scale_templates::check's sentence before anything is written.
    QList<Change> save(const ScaleBarcodeSettings& scales, const Authorize& authorize);
    // The folder as typed, trimmed.
    QList<Change> save(const BackupSettings& backups, const Authorize& authorize);
    QList<Change> saveCustomersEnabled(bool enabled, const Authorize& authorize);
    QList<Change> saveCostingMethod(CostingMethod method, const Authorize& authorize);
    QList<Change> saveCurrentStoreId(qint64 id, const Authorize& authorize);
    // The token's changes name the key and hide both values ("•••").
    QList<Change> saveReportMailToken(const QString& token, const Authorize& authorize);
    // Likewise for the mailbox password.
    QList<Change> saveReportMailPassword(const QString& password, const Authorize& authorize);

    // Written as they are, with no right and no audit row.
    void saveLoginLockout(const LoginLockout& lockout);
    // The back-off of a failing scheduled period; cleared with an empty period.
    void saveReportMailRetry(const QString& period, int failures, const QDateTime& at);
    // Moments are kept as local "yyyy-MM-ddTHH:mm:ss".
    void saveReportMailAttempt(const QDateTime& at);
    void saveReportMailError(const QString& error);
    // Clears the last error; with a period, also the back-off.
    void saveReportMailSent(const QDateTime& at, const std::optional<QString>& period);

private:
    struct Value
    {
        const char* key;
        QString text;
    };

    std::optional<QString> _read(const char* key);
    void _write(const char* key, const QString& text);
    QList<Change> _save(const QList<Value>& values, const Authorize& authorize, bool secret = false);

    std::function<db::Connection&()> m_database;
};

} // namespace vildo
