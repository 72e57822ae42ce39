#pragma once
// Screens layer: the questions and modal dialogs of the administration pages, behind a seam that tests
// answer instead of a person.

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace vildo::Dialogs {

// Asks a yes/no question with "Отмена" and the accept text; true when accepted.
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText);
// Runs the dialog modally and returns its result.
int exec(QDialog* dialog);

// Tests: the next confirm() returns this without asking; exec() hands the dialog to the handler, which
// drives it and returns the result. Reset by passing empty values.
void setNextConfirmAnswer(std::optional<bool> answer);
void setExecHandler(std::function<int(QDialog*)> handler);

} // namespace vildo::Dialogs
