#pragma once
// Screens layer: the field a quantity is typed into.

#include <QString>

class QLineEdit;
class QWidget;

namespace vildo {

// A quantity field and the value it was filled with. Left as shown it gives back that value exactly, not
// the value of its shorter text.
struct QuantityField
{
    QLineEdit* edit = nullptr;
    QString shown;
    double loaded = 0;

    double value() const;
};

// Digits, grouping spaces and up to three decimals after a comma or point: weighed goods are counted to
// the gram. The field starts with `shown`, the text of `loaded`.
QuantityField quantityField(const QString& objectName, double loaded, const QString& shown, QWidget* parent);

} // namespace vildo
