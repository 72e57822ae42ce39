#pragma once
// Screens layer: «Остатки и движение», the stock report.

#include "domain/stock/stock_control.h"
#include "ui/features/shell/shown_page.h"
#include "ui/view_models/stock_view_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace vildo {

class AdministrationViewModel;
class BatchListModel;
class PageHeader;
class TurnoverTableModel;

// The turnover statement for a period, the batches running out of shelf life and the stock problems, with
// the batches of each product, the products sharing a barcode and the reconciliation of a journal. Costs
// and values are built only for "view_costs"; fixing only for "stock_documents" or an administrator, so
// "view_reports" alone reads. The rights are read again whenever the state changes; the state holder and
// the repository refuse what the page would not offer. Everything is read each time the page is shown.
class StockReportView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The costing-method dialog saves through it; without it the page offers no such dialog.
        AdministrationViewModel* admin = nullptr;
    };

    enum Tab
    {
        turnoverTab = 0,
        shelfLifeTab = 1,
        problemsTab = 2,
    };

    StockReportView(StockViewModel& stock, Hooks hooks, QWidget* parent = nullptr);

    void pageShown() override;

    const StockAccess& access() const { return m_access; }
    QTabWidget* tabs() const { return m_tabs; }
    TurnoverTableModel* turnoverModel() const { return m_turnoverModel; }
    BatchListModel* expiringModel() const { return m_expiringModel; }

    void openPeriod();
    void openBatches(int turnoverRow);
    void openDuplicates(const QString& details);
    void openReconcile(const StockDiscrepancy& product);
    void resolveIssue(qint64 id);
    void openCostingMethod();

private:
    void load();
    void refresh();
    void rebuildProblems();
    QWidget* buildTurnoverTab();
    QWidget* buildShelfLifeTab();
    QWidget* buildProblemsTab();

    StockViewModel& m_stock;
    Hooks m_hooks;
    StockAccess m_access;

    PageHeader* m_header = nullptr;
    QPushButton* m_period = nullptr;
    QPushButton* m_costing = nullptr;
    QTabWidget* m_tabs = nullptr;

    QLabel* m_stockValue = nullptr;
    QCheckBox* m_onlyWithMovement = nullptr;
    TurnoverTableModel* m_turnoverModel = nullptr;
    QTableView* m_turnoverTable = nullptr;
    QLabel* m_turnoverEmpty = nullptr;

    BatchListModel* m_expiringModel = nullptr;
    QTableView* m_expiringTable = nullptr;
    QLabel* m_expiringEmpty = nullptr;
    QSpinBox* m_expiryDays = nullptr;

    QWidget* m_checking = nullptr;
    QWidget* m_problemsBody = nullptr;
    QVBoxLayout* m_problemsLayout = nullptr;
};

} // namespace vildo
