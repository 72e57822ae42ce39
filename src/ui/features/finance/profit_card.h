#pragma once
// Screens layer: the management profit of a period as one card.

#include "domain/finance/profit_report.h"

#include <QFrame>

class QVBoxLayout;

namespace vildo {

// Revenue down to the net management profit, and the cash flow, for one ProfitReport.
class ProfitCard : public QFrame
{
    Q_OBJECT

public:
    explicit ProfitCard(QWidget* parent = nullptr);

    void setReport(const ProfitReport& report);

private:
    QVBoxLayout* m_lines;
};

} // namespace vildo
