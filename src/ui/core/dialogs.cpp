/*
 * Routes modal dialogs, confirmations and file choices through hooks held in function-local
 * statics. Each entry point checks its hook first and only opens the real Qt dialog when the hook
 * is empty. The setters fill or clear the hooks, and the confirm answer is consumed by the next
 * confirm().
 */
#include "ui/core/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vildo::Dialogs {

namespace {

ExecHandler& execHandler()
{
    // Function-local statics are built on first use, so the hooks exist before any caller reaches
    // them.
    static ExecHandler handler;
    return handler;
}

std::optional<bool>& nextAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

std::function<QString(const QString&)>& fileHandler()
{
    static std::function<QString(const QString&)> handler;
    return handler;
}

} // namespace

int exec(QDialog& dialog)
{
    if (execHandler())
        return execHandler()(dialog);
    return dialog.exec();
}

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    // The answer is one-shot: it is cleared before returning, so the following confirm() asks
    // again unless set anew.
    if (auto answer = nextAnswer()) {
        nextAnswer().reset();
        return *answer;
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("confirmBox"));
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    // danger=true turns the accept button red through the sheet's danger rules.
    accept->setProperty("danger", true);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.exec();
    // Any outcome other than pressing the accept button, such as Cancel or Esc, gives false.
    return box.clickedButton() == accept;
}

QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter)
{
    // The handler gets only the title; parent and filter are not passed on.
    if (fileHandler())
        return fileHandler()(title);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString chooseFolder(QWidget* parent, const QString& title)
{
    // The same handler answers both file and folder choices, so a test tells them apart by title.
    if (fileHandler())
        return fileHandler()(title);
    return QFileDialog::getExistingDirectory(parent, title);
}

void setExecHandler(ExecHandler handler)
{
    execHandler() = std::move(handler);
}

void setNextConfirmAnswer(std::optional<bool> answer)
{
    // std::nullopt clears a pending answer.
    nextAnswer() = answer;
}

void setFileHandler(std::function<QString(const QString& title)> handler)
{
    fileHandler() = std::move(handler);
}

} // namespace vildo::Dialogs
