#pragma once
// Screens layer: the line a dialog shows its refusal in.

#include <QString>

#include <exception>

class QLabel;
class QWidget;

namespace vildo {

// Wrapped, in the error colour, hidden until there is a sentence to show.
QLabel* errorLabel(const QString& objectName, QWidget* parent);
// Shows the refusal's sentence as it stands in the error line.
void showRefusal(QLabel* errorLine, const std::exception& error);

} // namespace vildo
