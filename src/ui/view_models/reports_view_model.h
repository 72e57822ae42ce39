#pragma once
// State layer: the figures, lists and sales of the reports period, shared by the dashboard and the reports
// page.

#include "data/repositories/vildo_repository.h"
#include "domain/reports/report_section.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/backup_status_lines.h"
#include "ui/view_models/page_period.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

class InventoryViewModel;
class ReportDocumentService;

// Sends the report of the local days from..to with these sections at once; throws the failure's sentence.
using ReportSender =
    std::function<void(const QDate& from, const QDate& to, const QList<ReportSection>& sections)>;

// What the logged-in employee may see and do on the report pages; nobody logged in may do nothing.
struct ReportsAccess
{
    bool costs = false;   // "view_costs": profit, stock value, margins, the sales CSV
    bool send = false;    // "send_reports": print and send the report
    bool returns = false; // "returns": return a sale from the history

    static ReportsAccess of(const std::optional<Employee>& employee);
};

// The reports period and everything read for it. Reads replace the lists together and notify once; a
// failure passes through unchanged and leaves what was there. Actions re-check the employee's rights as
// the database has them now. The period is the last 30 days up to now until one is chosen, and every read
// moves it up to the clock's now.
class ReportsViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int recentLimit = 200;

    // Stepwise loads read in the background on a connection of their own, or in place for tests that step
    // the event loop themselves.
    ReportsViewModel(VildoRepository& repository, InventoryViewModel& inventory,
                     AsyncRunner::Mode mode = AsyncRunner::Mode::inPlace, QObject* parent = nullptr);

    const QDateTime& start() const { return m_period.start(); }
    const QDateTime& end() const { return m_period.end(); }
    const std::optional<ReportSummary>& summary() const { return m_data.summary; }
    const std::optional<ControlReport>& control() const { return m_data.control; }

    const QList<AbcRow>& abc() const { return m_data.abc; }
    const QList<SlowMover>& slowMovers() const { return m_data.slowMovers; }
    // Only the days that had sales, by day.
    const QList<DailySales>& daily() const { return m_data.daily; }

    // The newest 200 of the period's sales; a year of a busy shop has too many to hold them all.
    const QList<Sale>& recentSales() const { return m_data.sales; }
    // Every sale of the period, returned ones included.
    qint64 salesCount() const;
    Money salesTotalMoney() const;
    Money deadStockValueMoney() const;

    // Whether a stepwise load is running.
    bool loading() const;
    ReportsAccess access() const;
    // The local day on the repository's clock.
    QDate today() const;
    // The dashboard's line on the newest backup, amber after two days without one, and the second
    // folder's trouble. Reads the folders and one setting, on the calling thread.
    BackupAgeLine backupLine() const
    {
        return dashboardBackupLine(m_repository.backupStatus(), m_repository.clock().now());
    }

    void load();
    // The same reads off the window's thread (see the constructor), so the window keeps drawing and shows
    // its busy indicator while a long period is read. Notifies when it starts and once everything is in; a
    // failure is reported by loadFailed() and keeps the old figures. A new call supersedes the running one.
    void loadInSteps();
    // The page was left: a read still running is dropped when it comes in.
    void leave();
    void setRange(const QDateTime& start, const QDateTime& end);
    void setRangeInSteps(const QDateTime& start, const QDateTime& end);

    // The sales CSV of the period; returns its path. It carries costs: needs "view_costs".
    QString exportCsv();
    SaleDetails saleDetails(qint64 saleId);
    // The control report of the period through the print dialog; false when it was cancelled. Needs
    // "send_reports".
    bool printReport(ReportDocumentService& documents, const QList<ReportSection>& sections);
    // The report of the period by mail at once. Needs "send_reports"; "Отправка отчётов недоступна в этой
    // сборке" without a sender.
    void sendReport(const ReportSender& send, const QList<ReportSection>& sections);

signals:
    void changed();
    void loadFailed(const QString& message);

private:
    struct Data
    {
        std::optional<ReportSummary> summary;
        std::optional<ControlReport> control;
        QList<Sale> sales; // the newest recentLimit
        QList<AbcRow> abc;
        QList<SlowMover> slowMovers;
        QList<DailySales> daily;
    };

    // The reads of load(), in their order, through the given repository.
    static Data read(VildoRepository& repository, const QDateTime& start, const QDateTime& end);
    Employee requireRight(bool ReportsAccess::*right) const;

    VildoRepository& m_repository;
    InventoryViewModel& m_inventory;
    PagePeriod m_period;
    Data m_data;
    AsyncReader m_reader;
};

} // namespace vildo
