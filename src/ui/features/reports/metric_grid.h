#pragma once
// Screens layer: the metric cards of a report page in as many columns as its width allows.

#include <QList>
#include <QWidget>

class QGridLayout;

namespace vildo {

class MetricCard;

// Lays the visible cards out in a grid whose column count and card proportions follow the width.
class MetricGrid : public QWidget
{
    Q_OBJECT

public:
    // From `minWidth` on: that many columns, cards `ratio` times as wide as high.
    struct Step
    {
        int minWidth = 0;
        int columns = 1;
        double ratio = 3;
    };
    // Steps from the widest down; the last one should start at 0.
    MetricGrid(QList<Step> steps, QWidget* parent = nullptr);

    void setCards(const QList<MetricCard*>& cards);
    int columns() const { return m_columns; }

    // The height the cards take at this width.
    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Step stepFor(int width) const;
    int cardHeight(int width, const Step& step) const;
    void place(int width);

    QList<Step> m_steps;
    QList<MetricCard*> m_cards;
    QGridLayout* m_grid;
    int m_columns = 0;
};

} // namespace vildo
