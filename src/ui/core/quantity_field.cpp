/*
 * Creates a quantity line edit that keeps the exact value it was filled with and reads its text
 * back only after the user edits it.
 */
#include "ui/core/quantity_field.h"

#include "core/quantity.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vildo {

QuantityField quantityField(const QString& objectName, double loaded, const QString& shown, QWidget* parent)
{
    auto* edit = new QLineEdit(shown, parent);
    edit->setObjectName(objectName);
    static const QRegularExpression pattern(QStringLiteral("^[0-9 \\x{00A0}]{0,12}([.,][0-9]{0,3})?$"));
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return {edit, loaded};
}

void QuantityField::load(double value, const QString& shown)
{
    loaded = value;
    // Setting the text clears the edited mark.
    edit->setText(shown);
}

double QuantityField::value() const
{
    // isModified is set by user edits, so until one happens the loaded value returns untouched; a
    // text quantities::parse cannot read counts as 0.
    return edit->isModified() ? quantities::parse(edit->text()).value_or(0) : loaded;
}

} // namespace vildo
