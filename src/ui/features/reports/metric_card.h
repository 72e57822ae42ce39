#pragma once
// Screens layer: one key figure of the reports period.

#include <QFrame>
#include <QString>

class QLabel;

namespace vildo {

// A card with a rounded tile holding the figure's icon, and beside it the label over the value.
class MetricCard : public QFrame
{
    Q_OBJECT

public:
    // The value label is named `objectName` + "Value" for tests.
    MetricCard(const QString& icon, const QString& label, const QString& objectName, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const;
    QString label() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};

} // namespace vildo
