#pragma once
// Screens layer: every modal dialog, question and file choice goes through here, so tests answer them
// instead of a person.

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace vildo::Dialogs {

// Runs the dialog modally and returns its result.
int exec(QDialog& dialog);
// Asks a yes/no question with "Отмена" and the accept text; true when accepted.
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText);
// A file to open, chosen in the system's dialog; empty when the choice was cancelled.
QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter);
// A folder, chosen in the system's dialog; empty when the choice was cancelled.
QString chooseFolder(QWidget* parent, const QString& title);

// Tests: exec() hands the dialog to the handler, which drives it and returns the result; the next confirm()
// returns the answer without asking; chooseOpenFile() and chooseFolder() return what the handler gives
// for the title. Each is reset by passing an empty value.
using ExecHandler = std::function<int(QDialog& dialog)>;
void setExecHandler(ExecHandler handler);
void setNextConfirmAnswer(std::optional<bool> answer);
void setFileHandler(std::function<QString(const QString& title)> handler);

} // namespace vildo::Dialogs
