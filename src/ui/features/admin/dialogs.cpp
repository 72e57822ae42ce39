/*
 * Tests can answer confirm() and drive exec() in place of a person, through a one-shot confirm
 * answer and a standing exec handler kept in function-local statics. With neither set, a real
 * message box or modal loop runs.
 */
#include "ui/features/admin/dialogs.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vildo::Dialogs {

namespace {

std::optional<bool>& nextAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

std::function<int(QDialog*)>& execHandler()
{
    static std::function<int(QDialog*)> handler;
    return handler;
}

} // namespace

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    if (auto answer = nextAnswer()) {
        // Cleared before returning, so a set answer serves exactly one confirm() and the next one
        // asks again.
        nextAnswer().reset();
        return *answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("confirmBox"));
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    accept->setProperty("danger", true);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.exec();
    // True only for the accept button; Отмена or Escape gives false.
    return box.clickedButton() == accept;
}

int exec(QDialog* dialog)
{
    if (execHandler())
        return execHandler()(dialog);
    return dialog->exec();
}

void setNextConfirmAnswer(std::optional<bool> answer)
{
    nextAnswer() = answer;
}

void setExecHandler(std::function<int(QDialog*)> handler)
{
    // Stays in force for every later exec() until an empty function is passed.
    execHandler() = std::move(handler);
}

} // namespace vildo::Dialogs
