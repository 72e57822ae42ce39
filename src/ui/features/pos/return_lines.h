#pragma once
// Screens layer: the lines of a sale in the return dialog, each with the quantity that comes back.

#include "domain/sales/sale_return_records.h"
#include "domain/sales/sale_rules.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace vildo {

// One row a line: its name with what was sold and already returned, a quantity field (grams for weighed
// goods, whole pieces for the rest; none for a line already returned) and what comes back for it.
class ReturnLines : public QWidget
{
    Q_OBJECT

public:
    explicit ReturnLines(QWidget* parent = nullptr);

    // Builds the rows afresh; the fields start empty.
    void setSale(const ReturnableSale& sale);
    QLineEdit* quantityField(qint64 lineId) const { return m_fields.value(lineId); }
    // Fields show the chosen quantities, except the one being typed in and those in `keep`.
    void showQuantities(const std::function<double(qint64)>& chosen, const QSet<qint64>& keep);
    // Each chosen line's refund from the plan; nothing without one.
    void showRefunds(const QList<ReturnRequestLine>& request, const std::optional<ReturnPlan>& plan);

signals:
    void quantityTyped(qint64 lineId, double quantity);

private:
    QGridLayout* m_grid;
    QHash<qint64, QLineEdit*> m_fields;
    QHash<qint64, QLabel*> m_refunds;
    QHash<qint64, QString> m_units;
};

} // namespace vildo
