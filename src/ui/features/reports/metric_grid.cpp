/*
 * Arranges metric cards in a grid whose column count and card height follow the current width. On
 * each resize, place picks the first Step whose minWidth the width reaches and gives every card
 * the same fixed height. It re-adds the cards to the layout only when the column count changes,
 * then fixes the widget's own height to heightFor. setCards swaps the list and zeroes the
 * remembered column count, so the next place always re-lays out.
 */
#include "ui/features/reports/metric_grid.h"

#include "ui/features/reports/metric_card.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace vildo {

namespace {

constexpr int gap = 12;
// A wide window would make cards of a few words far taller than their text; they stop growing here.
constexpr int tallestCard = 112;

} // namespace

MetricGrid::MetricGrid(QList<Step> steps, QWidget* parent)
    : QWidget(parent), m_steps(std::move(steps)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(gap);
    // The vertical size is fixed because place sets an exact height after every resize.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MetricGrid::setCards(const QList<MetricCard*>& cards)
{
    for (MetricCard* card : m_cards)
        m_grid->removeWidget(card);
    m_cards = cards;
    m_columns = 0;
    place(width());
}

MetricGrid::Step MetricGrid::stepFor(int width) const
{
    // Steps are tried in the given order, so they must run widest first. A width below every
    // minWidth falls to the last step, and an empty list gives a default single column.
    for (const Step& step : m_steps) {
        if (width >= step.minWidth)
            return step;
    }
    return m_steps.isEmpty() ? Step{} : m_steps.last();
}

int MetricGrid::cardHeight(int width, const Step& step) const
{
    const int columns = std::max(1, step.columns);
    // At width 1036 with four columns: (1036 − 36) / 4 = 250 px per card, and 250 / 2.45 ≈ 102,
    // which lies inside 76..112.
    const int cardWidth = (width - gap * (columns - 1)) / columns;
    return std::clamp(int(cardWidth / step.ratio), 76, tallestCard);
}

int MetricGrid::heightFor(int width) const
{
    const Step step = stepFor(width);
    const int columns = std::max(1, step.columns);
    const int rows = (int(m_cards.size()) + columns - 1) / columns;
    return rows == 0 ? 0 : rows * cardHeight(width, step) + (rows - 1) * gap;
}

void MetricGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void MetricGrid::place(int width)
{
    const Step step = stepFor(width);
    const int height = cardHeight(width, step);
    for (MetricCard* card : m_cards)
        card->setFixedHeight(height);
    if (step.columns != m_columns) {
        m_columns = step.columns;
        for (MetricCard* card : m_cards)
            m_grid->removeWidget(card);
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards[i], i / m_columns, i % m_columns);
        for (int c = 0; c < 4; ++c)
            m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
    }
    // The column around holds the grid at the height its cards need at this width.
    setFixedHeight(heightFor(width));
}

} // namespace vildo
