/*
 * Asks whether the shop's books are a local file or a server, prefilled from the location the view
 * model holds. render() copies the view model's problem and error into two labels, hiding each one
 * while it is empty, and enables the server fields only while the server button is checked.
 * submit() builds a BooksLocation from the form and hands it to choose(). When that succeeds it
 * clears the password and emits chosen(); otherwise the form stays as typed.
 */
#include "ui/features/startup/startup_choice_view.h"

#include "ui/core/field_rows.h"
#include "ui/view_models/startup_choice_view_model.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vildo {

StartupChoiceView::StartupChoiceView(StartupChoiceViewModel& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("startupChoice"));
    setWindowTitle(QStringLiteral("Вилдо"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(12);

    auto* title = new QLabel(QStringLiteral("Где хранится база магазина"), this);
    title->setProperty("role", QStringLiteral("title"));
    QFont titleFont = title->font();
    // The title is 1.5 times the base size in bold, so 10 pt becomes 15 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("startupProblem"));
    m_problem->setWordWrap(true);
    m_problem->setProperty("role", QStringLiteral("error"));
    layout->addWidget(m_problem);

    // Both radio buttons have the same parent, so Qt makes them exclusive and checking one
    // unchecks the other.
    m_file = new QRadioButton(QStringLiteral("Этот компьютер хранит базу"), this);
    m_file->setObjectName(QStringLiteral("startupFile"));
    layout->addWidget(m_file);
    layout->addWidget(hintLabel(QStringLiteral("Одна касса: база — файл на этом компьютере."), this));
    m_server = new QRadioButton(QStringLiteral("Подключиться к серверу магазина"), this);
    m_server->setObjectName(QStringLiteral("startupServer"));
    layout->addWidget(m_server);

    // The server fields share one container so that render() can enable or disable them all with a
    // single call.
    m_serverFields = new QWidget(this);
    auto* grid = new QGridLayout(m_serverFields);
    grid->setContentsMargins(24, 0, 0, 0);
    m_host = new QLineEdit(m_serverFields);
    m_host->setObjectName(QStringLiteral("startupHost"));
    m_host->setPlaceholderText(QStringLiteral("192.168.1.10"));
    m_port = new QSpinBox(m_serverFields);
    m_port->setObjectName(QStringLiteral("startupPort"));
    // A stored port of 0 would be clamped to 1 by setValue().
    m_port->setRange(1, 65535);
    // The port shows without digit grouping.
    m_port->setGroupSeparatorShown(false);
    m_database = new QLineEdit(m_serverFields);
    m_database->setObjectName(QStringLiteral("startupDatabase"));
    m_user = new QLineEdit(m_serverFields);
    m_user->setObjectName(QStringLiteral("startupUser"));
    m_password = new QLineEdit(m_serverFields);
    m_password->setObjectName(QStringLiteral("startupPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(labelled(QStringLiteral("Адрес сервера"), m_host, nullptr, m_serverFields), 0, 0);
    grid->addWidget(labelled(QStringLiteral("Порт"), m_port, nullptr, m_serverFields), 0, 1);
    grid->addWidget(labelled(QStringLiteral("База"), m_database, nullptr, m_serverFields), 1, 0, 1, 2);
    grid->addWidget(labelled(QStringLiteral("Пользователь"), m_user, nullptr, m_serverFields), 2, 0);
    grid->addWidget(labelled(QStringLiteral("Пароль"), m_password, nullptr, m_serverFields), 2, 1);
    grid->addWidget(
        hintLabel(QStringLiteral("Связь с сервером на другом компьютере шифруется. Выбор и пароль "
                                 "запоминаются только на этом компьютере."),
                  m_serverFields),
        3, 0, 1, 2);
    // The host and user columns get 3 parts of the extra width, the port and password columns 2.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    layout->addWidget(m_serverFields);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("startupError"));
    m_error->setWordWrap(true);
    m_error->setProperty("role", QStringLiteral("error"));
    layout->addWidget(m_error);
    layout->addStretch(1);
    m_continue = new QPushButton(QStringLiteral("Продолжить"), this);
    m_continue->setObjectName(QStringLiteral("startupContinue"));
    // Enter in any field activates «Продолжить».
    m_continue->setDefault(true);
    layout->addWidget(m_continue, 0, Qt::AlignRight);

    // The server fields are filled even when the file is chosen, so switching to the server shows
    // the remembered values.
    const BooksLocation& location = m_state.location();
    const bool onServer = location.kind == BooksLocation::Kind::server;
    (onServer ? m_server : m_file)->setChecked(true);
    m_host->setText(location.server.host);
    m_port->setValue(location.server.port);
    m_database->setText(location.server.database);
    m_user->setText(location.server.user);
    // The remembered password is never put into the field; only the placeholder tells that one
    // exists.
    if (m_state.passwordRemembered())
        m_password->setPlaceholderText(QStringLiteral("сохранён"));

    // Watching m_server alone is enough, since checking either button toggles it.
    connect(m_server, &QRadioButton::toggled, this, &StartupChoiceView::render);
    connect(m_continue, &QPushButton::clicked, this, &StartupChoiceView::submit);
    // Any change the view model announces, such as an error after choose(), updates the labels.
    connect(&m_state, &StartupChoiceViewModel::changed, this, &StartupChoiceView::render);
    render();
}

void StartupChoiceView::render()
{
    m_problem->setText(m_state.problem());
    m_problem->setVisible(!m_state.problem().isEmpty());
    m_serverFields->setEnabled(m_server->isChecked());
    m_error->setText(m_state.error());
    m_error->setVisible(!m_state.error().isEmpty());
}

void StartupChoiceView::submit()
{
    // The server fields are copied whatever the kind, so a file choice carries them as well.
    BooksLocation location;
    location.kind = m_server->isChecked() ? BooksLocation::Kind::server : BooksLocation::Kind::file;
    location.server.host = m_host->text();
    location.server.port = m_port->value();
    location.server.database = m_database->text();
    location.server.user = m_user->text();
    location.server.password = m_password->text();
    // The root certificate has no field on the form and is taken over from the held location.
    location.server.rootCertificate = m_state.location().server.rootCertificate;
    if (m_state.choose(location)) {
        // The typed password does not stay in the widget after a successful choice.
        m_password->clear();
        emit chosen();
    }
}

} // namespace vildo
