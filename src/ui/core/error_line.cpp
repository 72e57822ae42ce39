/*
 * Makes a hidden, word-wrapped label in the error tone and later fills it with an exception's
 * message and shows it.
 */
#include "ui/core/error_line.h"

#include "ui/core/app_theme.h"

#include <QLabel>

namespace vildo {

QLabel* errorLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    AppTheme::setTone(label, AppTheme::errorTone);
    // Hidden at the start; showRefusal() shows it, and nothing here hides it again.
    label->hide();
    return label;
}

void showRefusal(QLabel* errorLine, const std::exception& error)
{
    // The what() bytes are read as UTF-8.
    errorLine->setText(QString::fromUtf8(error.what()));
    errorLine->show();
}

} // namespace vildo
