/*
 * Builds a line edit that accepts only an amount as typed: up to twelve digits or spaces, then at
 * most two decimals after a comma or point.
 */
#include "ui/core/money_field.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vildo {

QLineEdit* amountField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    static const QRegularExpression pattern(QStringLiteral("^[0-9 \\x{00A0}]{0,12}([.,][0-9]{0,2})?$"));
    field->setValidator(new QRegularExpressionValidator(pattern, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

} // namespace vildo
