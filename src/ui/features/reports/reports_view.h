#pragma once
// Screens layer: «Отчёты».

#include "ui/features/shell/shown_page.h"
#include "ui/view_models/reports_view_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vildo {

class MetricCard;
class MetricGrid;
class PageHeader;
class ReceiptService;
class ReturnViewModel;
class SaleRow;

// The figures, the store-control lists, top products, ABC, slow movers and the sales history of the
// chosen period, with print, send and the CSV export. What it offers follows the logged-in employee's
// rights as they are at each rebuild; the state holder checks them again on every action.
class ReportsView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    struct Hooks
    {
        ReceiptService* receipts = nullptr;
        ReportDocumentService* documents = nullptr;
        ReportSender sendReport;
        // The return dialog's state, shared with the till; without it the history offers no return.
        ReturnViewModel* returns = nullptr;
    };

    ReportsView(ReportsViewModel& reports, Hooks hooks, QWidget* parent = nullptr);

    // The period dialog, the sections dialogs and the return dialog go through Dialogs (ui/core/dialogs.h).
    void choosePeriod();
    void send();
    void print();
    void exportCsv();
    void printSale(qint64 saleId);
    void returnSale(qint64 saleId);

    bool busy() const;
    QList<SaleRow*> saleRows() const;

    // The till may have sold since: the period's figures are read again, the old ones stay meanwhile.
    void pageShown() override;

protected:
    // Leaving the page drops a read still running; the window being minimised does not.
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void clearContent();
    void setWorking(bool working);
    // Shows the busy indicator and lets it be drawn before the work starts.
    void runBusy(const std::function<void()>& work);
    void addMetrics(const ReportSummary& summary, const ReportsAccess& access);
    void addTopProducts(const ReportSummary& summary);
    void addAbc(const ReportsAccess& access);
    void addSlowMovers();
    void addSalesHistory(const ReportsAccess& access);

    ReportsViewModel& m_reports;
    Hooks m_hooks;
    bool m_working = false;
    PageHeader* m_header = nullptr;
    QPushButton* m_period = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    QProgressBar* m_busy = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QPointer<SaleRow>> m_rows;
};

} // namespace vildo
