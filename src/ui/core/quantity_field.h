#pragma once
// Screens layer: the field a quantity is typed into.

#include <QString>

class QLineEdit;
class QWidget;

namespace vildo {

// A quantity field and the value it was filled with. Until a person edits it, it gives back that value
// exactly; its own text is never read back, so a limit kept finer than the field shows stays as kept.
struct QuantityField
{
    QLineEdit* edit = nullptr;
    double loaded = 0;

    // Fills the field anew: `shown` is the text of `value`.
    void load(double value, const QString& shown);
    // The loaded value until the field is edited, then what was typed; 0 for an empty or unreadable text.
    double value() const;
};

// Digits, grouping spaces and up to three decimals after a comma or point: weighed goods are counted to
// the gram. The field starts with `shown`, the text of `loaded`.
QuantityField quantityField(const QString& objectName, double loaded, const QString& shown, QWidget* parent);

} // namespace vildo
