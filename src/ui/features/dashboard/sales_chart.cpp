/*
 * Draws the dashboard's sales chart. setSales folds the given daily figures into one point per
 * day, or one per month once the period spans byMonthAfterDays days or more, and fills days
 * without data with empty points. It then builds a fresh QChart with revenue bars on the left axis
 * and an average-receipt line on a right axis of its own. The stored points stay after the build,
 * so barLabel, revenueAt, tooltipText and the hover tooltip all answer by bar index from the same
 * list. Each call to setSales replaces the previous chart.
 */
#include "ui/features/dashboard/sales_chart.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/features/reports/report_widgets.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLineSeries>
#include <QLocale>
#include <QMap>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vildo {

namespace {

// The top of an axis: a round figure just above the largest value.
double niceTop(double value)
{
    // With no revenue at all, or only zero, the axis still gets a fixed top of 1000, so its range
    // is never 0 to 0.
    if (value <= 0)
        return 1000;
    // step is the power of ten at or below the value. For 3700 the step is 1000; 1000, 2000 and
    // 2500 are too small, so the top is 5000.
    const double step = std::pow(10.0, std::floor(std::log10(value)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (value <= factor * step)
            return factor * step;
    }
    return 10 * step;
}

} // namespace

SalesChart::SalesChart(QWidget* parent) : QWidget(parent), m_view(new QChartView(this))
{
    setObjectName(QStringLiteral("salesChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(280);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setBackgroundBrush(Qt::transparent);
    layout->addWidget(m_view);
}

QString SalesChart::barLabel(int index) const
{
    // QList::value gives a default Point for an index outside the list, so a bad index yields an
    // empty label rather than a crash.
    return m_points.value(index).label;
}

Money SalesChart::revenueAt(int index) const
{
    // As with barLabel, an index outside the list gives the default Money of a default DailySales.
    return m_points.value(index).sales.revenueMoney;
}

QString SalesChart::tooltipText(int index) const
{
    // An explicit range check, so a hover index that is out of range shows no tooltip text.
    if (index < 0 || index >= m_points.size())
        return {};
    const Point& point = m_points[index];
    return point.title + QStringLiteral("\nВыручка: ") + moneyText(point.sales.revenueMoney) +
           QStringLiteral("\nПродаж: ") + countText(point.sales.salesCount) +
           QStringLiteral("\nСредний чек: ") + moneyText(point.sales.avgCheckMoney());
}

void SalesChart::setSales(const QList<DailySales>& days, const QDate& first, const QDate& last)
{
    // The points are rebuilt from scratch. With an invalid or reversed period none are added, and
    // the chart below is still rebuilt, empty.
    m_points.clear();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // For 1 January to 3 April, daysTo is 92, which reaches byMonthAfterDays, so the chart
    // switches to months; one day less keeps daily bars.
    const bool byMonth = first.daysTo(last) >= byMonthAfterDays;
    // Keyed by the day, or by the 1st of its month in month mode. Several records for the same key
    // add their counts and revenue together.
    QMap<QDate, DailySales> known;
    for (const DailySales& day : days) {
        const QDate key = byMonth ? QDate(day.day.year(), day.day.month(), 1) : day.day;
        DailySales& bucket = known[key];
        bucket.day = key;
        bucket.salesCount += day.salesCount;
        bucket.revenueMoney = bucket.revenueMoney + day.revenueMoney;
    }
    if (first.isValid() && last.isValid() && first <= last) {
        // In month mode the walk starts on the 1st of the first month, so each step lands on a key
        // used by the buckets above.
        QDate day = byMonth ? QDate(first.year(), first.month(), 1) : first;
        while (day <= last) {
            // A day or month with no record gets a zeroed DailySales, so the gap still shows as an
            // empty bar.
            DailySales sales = known.value(day);
            sales.day = day;
            if (byMonth) {
                const QString month = russian.standaloneMonthName(day.month(), QLocale::ShortFormat);
                // The axis label is the short month and a two-digit year; the title keeps the full
                // month name and year for the tooltip.
                m_points.append({month + QStringLiteral(" ") + QString::number(day.year() % 100),
                                 russian.standaloneMonthName(day.month()) + QStringLiteral(" ") +
                                     QString::number(day.year()),
                                 sales});
                day = day.addMonths(1);
            } else {
                m_points.append({day.toString(QStringLiteral("dd.MM")), reports::dateText(day), sales});
                day = day.addDays(1);
            }
        }
    }

    // Each call builds a new chart. The old one is swapped out and deleted at the end.
    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(AppTheme::font(AppTheme::TextStyle::Label));
    chart->setAnimationOptions(QChart::NoAnimation);
    // The axes' figures grouped like every other number on screen: "1 000 000", not "1000000".
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setLocalizeNumbers(true);

    // The axes cannot carry the rouble sign in their number format; the legend says it once.
    auto* revenue = new QBarSet(byMonth ? QStringLiteral("Выручка за месяц, ₽") : QStringLiteral("Выручка за день, ₽"));
    revenue->setColor(AppTheme::primary());
    revenue->setBorderColor(AppTheme::primary());
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Средний чек, ₽"));
    QPen pen(reports::amber());
    pen.setWidthF(2.2);
    average->setPen(pen);
    average->setPointsVisible(true);
    QStringList labels;
    double topRevenue = 0;
    double topAverage = 0;
    // The point index doubles as the line's x value, so each average sits over the bar of the same
    // category.
    for (int i = 0; i < m_points.size(); ++i) {
        const DailySales& sales = m_points[i].sales;
        // Roubles as plain numbers: the chart only draws them.
        revenue->append(sales.revenueMoney.toDouble());
        // A day without sales has no average receipt; the line passes over it.
        if (sales.salesCount > 0)
            average->append(i, sales.avgCheckMoney().toDouble());
        topRevenue = std::max(topRevenue, sales.revenueMoney.toDouble());
        topAverage = std::max(topAverage, sales.avgCheckMoney().toDouble());
        labels << m_points[i].label;
    }
    auto* bars = new QBarSeries;
    bars->append(revenue);
    bars->setBarWidth(0.7);
    chart->addSeries(bars);
    chart->addSeries(average);

    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(labels);
    dayAxis->setLabelsFont(AppTheme::font(AppTheme::TextStyle::Label));
    // Beyond 16 categories the labels are turned vertical so that neighbouring labels do not
    // overlap.
    if (labels.size() > 16)
        dayAxis->setLabelsAngle(-90);
    dayAxis->setGridLineVisible(false);
    chart->addAxis(dayAxis, Qt::AlignBottom);
    bars->attachAxis(dayAxis);
    average->attachAxis(dayAxis);

    auto* money = new QValueAxis;
    // Both value axes are topped by niceTop, so each scale ends on a round figure just above its
    // own largest value.
    money->setRange(0, niceTop(topRevenue));
    money->setTickCount(5);
    money->setLabelFormat(QStringLiteral("%.0f"));
    money->setLabelsFont(AppTheme::font(AppTheme::TextStyle::Label));
    money->setGridLineColor(AppTheme::outlineVariant());
    chart->addAxis(money, Qt::AlignLeft);
    bars->attachAxis(money);

    auto* check = new QValueAxis;
    check->setRange(0, niceTop(topAverage));
    check->setTickCount(5);
    check->setLabelFormat(QStringLiteral("%.0f"));
    check->setLabelsFont(AppTheme::font(AppTheme::TextStyle::Label));
    check->setLabelsColor(reports::amber());
    check->setGridLineVisible(false);
    chart->addAxis(check, Qt::AlignRight);
    average->attachAxis(check);

    // The hovered index is the bar's position in the set. Exactly one value was appended per
    // point, so it is also the index into m_points.
    connect(revenue, &QBarSet::hovered, this, [this](bool status, int index) {
        if (status)
            QToolTip::showText(QCursor::pos(), tooltipText(index), m_view);
        else
            QToolTip::hideText();
    });
    // QChartView::setChart gives up ownership of the previous chart without deleting it. The old
    // chart, including the view's initial one, is deleted here.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    if (old && old != chart)
        delete old;
}

} // namespace vildo
