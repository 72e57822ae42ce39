#pragma once
// Screens layer: the dashboard's chart of revenue by day.

#include "domain/reports/dashboard_records.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class QChartView;

namespace vildo {

// Revenue per day of the period as bars, the average receipt as a line on its own scale; a day's figures
// in a tooltip over its bar. Periods longer than three months are shown by month.
class SalesChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int byMonthAfterDays = 92;

    explicit SalesChart(QWidget* parent = nullptr);

    void setSales(const QList<DailySales>& days, const QDate& first, const QDate& last);

    // One bar per day (or month) of the period, empty ones included.
    int barCount() const { return int(m_points.size()); }
    QString barLabel(int index) const;
    QString tooltipText(int index) const;
    Money revenueAt(int index) const;
    QChartView* view() const { return m_view; }

private:
    struct Point
    {
        QString label;
        QString title; // the day or month in full, for the tooltip
        DailySales sales;
    };

    QChartView* m_view;
    QList<Point> m_points;
};

} // namespace vildo
