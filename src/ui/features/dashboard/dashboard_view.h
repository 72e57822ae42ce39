#pragma once
// Screens layer: «Сводка».

#include "ui/features/shell/shown_page.h"

#include <QWidget>

class QBoxLayout;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vildo {

class PageHeader;
class ReportsViewModel;
class SalesChart;

// The key figures of the reports period, its sales by day, the best sellers and the goods running out.
// Read again each time the page is shown, so the till's sales are on it.
class DashboardView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    static constexpr int sideBySideFrom = 850;
    static constexpr int lowStockLimit = 10;

    explicit DashboardView(ReportsViewModel& reports, QWidget* parent = nullptr);

    bool busy() const;
    SalesChart* chart() const { return m_chart; }

    void pageShown() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    QWidget* bestSellers();
    QWidget* runningOut();
    void placeLists(int width);

    ReportsViewModel& m_reports;
    QProgressBar* m_busy;
    QScrollArea* m_scroll;
    SalesChart* m_chart = nullptr;
    QBoxLayout* m_lists = nullptr;
};

} // namespace vildo
