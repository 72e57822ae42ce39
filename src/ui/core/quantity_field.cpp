#include "ui/core/quantity_field.h"

#include "core/formatters.h"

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
    return {edit, shown, loaded};
}

double QuantityField::value() const
{
    return edit->text() == shown ? loaded : numberFrom(edit->text());
}

} // namespace vildo
