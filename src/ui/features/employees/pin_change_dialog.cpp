/*
 * Lets an administrator replace the PIN they logged in with by a new one typed twice, or by one
 * the administration view model proposes. The constructor wires "Предложить" to proposePin and
 * "Сохранить" to save. save hands the PIN to AdministrationViewModel::changeOwnPin and accepts
 * only on success, while "Позже" just rejects. promptPinChangeAfterLogin watches the session and,
 * on each move from logged out to logged in, opens the dialog once the event loop turns, provided
 * the view model still reports a change as due.
 */
#include "ui/features/employees/pin_change_dialog.h"

#include "core/errors.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Builds a masked field that takes up to six digits; the validator also admits an empty or partial
// entry, so no minimum length is checked here.
QLineEdit* pinEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(6);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

} // namespace

PinChangeDialog::PinChangeDialog(AdministrationViewModel& admin, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_pin(pinEdit(QStringLiteral("newPin"))),
      m_repeat(pinEdit(QStringLiteral("repeatPin")))
{
    setObjectName(QStringLiteral("pinChangeDialog"));
    setWindowTitle(QStringLiteral("Смените PIN администратора"));
    setMinimumWidth(420);

    auto* title = new QLabel(windowTitle());
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    auto* note =
        new QLabel(QStringLiteral("Вы вошли с начальным PIN, который известен всем, кто ставил программу. "
                                  "Задайте свой PIN из 4–6 цифр."));
    note->setWordWrap(true);
    AppTheme::setTone(note, AppTheme::mutedTone);

    m_propose = new QPushButton(QStringLiteral("Предложить"));
    m_propose->setObjectName(QStringLiteral("proposePin"));
    m_propose->setFlat(true);
    m_propose->setToolTip(QStringLiteral("Свободный PIN из 6 цифр"));
    connect(m_propose, &QPushButton::clicked, this, &PinChangeDialog::proposePin);
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(0, 0, 0, 0);
    pinRow->addWidget(m_pin, 1);
    pinRow->addWidget(m_propose);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Новый PIN"), pinRow);
    form->addRow(QStringLiteral("Повторите PIN"), m_repeat);

    auto* buttons = new QDialogButtonBox;
    auto* later = buttons->addButton(QStringLiteral("Позже"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("pinLaterButton"));
    later->setFlat(true);
    auto* save = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("pinSaveButton"));
    save->setDefault(true);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &PinChangeDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_pin->setFocus();
}

void PinChangeDialog::proposePin()
{
    QString pin;
    try {
        // Any exception from the view model is shown in the dialog and leaves both fields as they
        // were.
        pin = m_admin.proposePin();
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Shown, so it can be learnt before it is saved.
    for (QLineEdit* field : {m_pin, m_repeat}) {
        field->setText(pin);
        field->setEchoMode(QLineEdit::Normal);
    }
}

void PinChangeDialog::save()
{
    try {
        // The two fields are compared first, so a mismatch never reaches changeOwnPin; it is
        // raised as a UserError so it goes through the same showError path as the view model's
        // failures.
        if (m_pin->text() != m_repeat->text())
            throw UserError(QStringLiteral("PIN-коды не совпадают"));
        m_admin.changeOwnPin(m_pin->text());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    // Reached only when changeOwnPin returned without throwing; on any failure the dialog stays
    // open with what was typed.
    accept();
}

void promptPinChangeAfterLogin(SessionViewModel& session, AdministrationViewModel& admin,
                               std::function<QWidget*()> window)
{
    // Shared by every copy of the lambda and kept across signals, it records whether an employee
    // was present at the previous changed signal, so further changes while logged in do not reopen
    // the dialog.
    auto wasLoggedIn = std::make_shared<bool>(false);
    // With admin as context the connection ends when admin is destroyed; session and admin are
    // captured by reference and must outlive it.
    QObject::connect(&session, &SessionViewModel::changed, &admin, [&session, &admin, window, wasLoggedIn] {
        const bool loggedIn = session.employee().has_value();
        const bool justLoggedIn = loggedIn && !*wasLoggedIn;
        *wasLoggedIn = loggedIn;
        if (!justLoggedIn)
            return;
        // After the shell has been built and drawn.
        QTimer::singleShot(0, &admin, [&session, &admin, window] {
            // Checked again when the deferred call runs, because the session may have ended or the
            // PIN may already have changed since the signal.
            if (!session.employee() || !admin.pinChangeDue())
                return;
            // window() is asked for the parent only now, after the shell exists, and is asked
            // again for the success message.
            PinChangeDialog dialog(admin, window());
            if (Dialogs::exec(dialog) == QDialog::Accepted)
                showSuccess(window(), QStringLiteral("PIN изменён"));
        });
    });
}

} // namespace vildo
