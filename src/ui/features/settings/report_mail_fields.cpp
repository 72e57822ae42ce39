/*
 * A widget for choosing how report letters are sent: one combo chooses between a box holding the
 * service's access key and a grid holding a mailbox's SMTP settings. showForm loads a
 * ReportScheduleForm into the fields and keeps it in m_shown. applyTo writes the fields back onto
 * a form. Every edit reaches showState, which overlays the fields on a copy of m_shown to decide
 * the status line and icon, then emits edited. setLastFailed turns a complete setup into a warning
 * until it is cleared.
 */
#include "ui/features/settings/report_mail_fields.h"

#include "ui/core/app_theme.h"
#include "ui/core/field_rows.h"
#include "ui/core/icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vildo {

namespace {

// The field shows typed characters as password bullets, so a key or password never appears on
// screen.
QLineEdit* secretField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

ReportMailFields::ReportMailFields(QWidget* parent) : QWidget(parent)
{
    m_way = new QComboBox;
    m_way->setObjectName(QStringLiteral("reportWay"));
    // Each item carries its enum value as data. showForm and applyTo find and read items by that
    // data, not by position.
    m_way->addItem(QStringLiteral("Сервис отчётов «Вилдо»"), int(ReportMailWay::service));
    m_way->addItem(QStringLiteral("Свой почтовый ящик (SMTP)"), int(ReportMailWay::smtp));

    m_serviceBox = new QWidget;
    m_token = secretField(QStringLiteral("reportToken"));
    auto* serviceLayout = new QVBoxLayout(m_serviceBox);
    serviceLayout->setContentsMargins(0, 0, 0, 0);
    serviceLayout->addWidget(
        labelled(QStringLiteral("Ключ доступа к сервису"), m_token, nullptr, m_serviceBox));

    m_smtpBox = new QWidget;
    m_host = new QLineEdit;
    m_host->setObjectName(QStringLiteral("smtpHost"));
    m_host->setPlaceholderText(QStringLiteral("smtp.yandex.ru"));
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("smtpPort"));
    // The full TCP port range. QSpinBox clamps anything outside it, so a stored port of 0 would
    // show as 1.
    m_port->setRange(1, 65535);
    m_port->setMinimumWidth(96);
    m_security = new QComboBox;
    m_security->setObjectName(QStringLiteral("smtpSecurity"));
    m_security->addItem(QStringLiteral("SSL/TLS"), int(MailSecurity::sslTls));
    m_security->addItem(QStringLiteral("STARTTLS"), int(MailSecurity::startTls));
    m_security->addItem(QStringLiteral("Без шифрования (только этот компьютер)"), int(MailSecurity::none));
    m_login = new QLineEdit;
    m_login->setObjectName(QStringLiteral("smtpLogin"));
    m_login->setPlaceholderText(QStringLiteral("owner@example.ru"));
    m_password = secretField(QStringLiteral("smtpPassword"));
    m_sender = new QLineEdit;
    m_sender->setObjectName(QStringLiteral("smtpSender"));
    m_sender->setPlaceholderText(QStringLiteral("Как логин"));
    // Host, port and security share row 0. Login and password share row 1, with the password
    // spanning columns 1–2. The sender takes row 2.
    auto* grid = new QGridLayout(m_smtpBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    const auto top = Qt::AlignTop;
    grid->addWidget(labelled(QStringLiteral("Почтовый сервер"), m_host, nullptr, m_smtpBox), 0, 0, top);
    grid->addWidget(labelled(QStringLiteral("Порт"), m_port, nullptr, m_smtpBox), 0, 1, top);
    grid->addWidget(labelled(QStringLiteral("Защита"), m_security, nullptr, m_smtpBox), 0, 2, top);
    grid->addWidget(labelled(QStringLiteral("Логин"), m_login, nullptr, m_smtpBox), 1, 0, top);
    grid->addWidget(labelled(QStringLiteral("Пароль"), m_password, nullptr, m_smtpBox), 1, 1, 1, 2, top);
    grid->addWidget(labelled(QStringLiteral("Адрес отправителя"), m_sender, nullptr, m_smtpBox), 2, 0, top);
    // Columns 0 and 2 share spare width 3:2. Column 1 has no stretch, so the port keeps about its
    // minimum width of 96.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 2);

    m_stateIcon = new QLabel;
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("reportMailState"));
    m_state->setWordWrap(true);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(6);
    stateRow->addWidget(m_stateIcon);
    stateRow->addWidget(m_state, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(labelled(QStringLiteral("Способ отправки"), m_way, nullptr, this));
    layout->addWidget(m_serviceBox);
    layout->addWidget(m_smtpBox);
    layout->addLayout(stateRow);

    // Both boxes stay alive whichever way is shown. applyTo reads the hidden box too, so its
    // values are carried into the form unchanged.
    connect(m_way, &QComboBox::currentIndexChanged, this, [this] {
        const bool smtp = ReportMailWay(m_way->currentData().toInt()) == ReportMailWay::smtp;
        m_serviceBox->setVisible(!smtp);
        m_smtpBox->setVisible(smtp);
        showState();
    });
    // The port follows the security while it is the usual one.
    connect(m_security, &QComboBox::currentIndexChanged, this, [this] {
        // The port is replaced only when it still equals the default of the previous security,
        // which is kept in m_shown.smtp.security. A port the user typed by hand is left alone.
        // m_shown is then updated so the next change compares against this choice.
        const auto security = MailSecurity(m_security->currentData().toInt());
        if (m_port->value() == SmtpServerSettings::defaultPort(m_shown.smtp.security))
            m_port->setValue(SmtpServerSettings::defaultPort(security));
        m_shown.smtp.security = security;
        showState();
    });
    // textEdited fires only on typing, not on setText, so showForm's loading does not reach
    // showState through these connections.
    for (QLineEdit* field : {m_token, m_host, m_login, m_password, m_sender})
        connect(field, &QLineEdit::textEdited, this, &ReportMailFields::showState);
    // Unlike textEdited, valueChanged also fires on setValue. showForm's port assignment therefore
    // calls showState before every field is loaded. The final call at the end of showForm sets the
    // real state.
    connect(m_port, &QSpinBox::valueChanged, this, &ReportMailFields::showState);
}

void ReportMailFields::showForm(const ReportScheduleForm& form)
{
    // m_shown is set first, so any handler triggered while the fields load already compares
    // against the new form.
    m_shown = form;
    // While the blocker lives, setting the security does not run the port-following handler, so
    // the saved port is not replaced by a default. The block ends when the function returns.
    const QSignalBlocker blockSecurity(m_security);
    m_host->setText(form.smtp.host);
    m_port->setValue(form.smtp.port);
    // findData gives -1 for a value not in the combo. qMax falls back to the first item.
    m_security->setCurrentIndex(qMax(0, m_security->findData(int(form.smtp.security))));
    m_login->setText(form.smtp.login);
    m_sender->setText(form.smtp.sender);
    // What is kept is never shown back: an empty field keeps it.
    m_password->clear();
    // The hint is the only place that tells whether a password is stored: passwordSet picks
    // between "saved, type a new one to replace it" and the plain prompt.
    m_password->setPlaceholderText(form.passwordSet
                                       ? QStringLiteral("Сохранён — введите новый, чтобы заменить")
                                       : QStringLiteral("Пароль приложения от почты"));
    m_token->clear();
    m_token->setPlaceholderText(form.tokenSet ? QStringLiteral("Сохранён — введите новый, чтобы заменить")
                                              : QStringLiteral("Ключ из письма о подключении"));
    // This setCurrentIndex is not blocked, so a changed way also runs the way handler.
    m_way->setCurrentIndex(qMax(0, m_way->findData(int(form.way))));
    // Visibility is set here as well, because currentIndexChanged does not fire when the index is
    // already the same.
    const bool smtp = form.way == ReportMailWay::smtp;
    m_serviceBox->setVisible(!smtp);
    m_smtpBox->setVisible(smtp);
    showState();
}

void ReportMailFields::applyTo(ReportScheduleForm& form) const
{
    form.way = ReportMailWay(m_way->currentData().toInt());
    // Host, login and sender are trimmed. The password below is taken exactly as typed, while the
    // token is trimmed.
    form.smtp = {.host = m_host->text().trimmed(),
                 .port = m_port->value(),
                 .security = MailSecurity(m_security->currentData().toInt()),
                 .login = m_login->text().trimmed(),
                 .sender = m_sender->text().trimmed()};
    // The "secret is kept" flags come from the last loaded form, not from the fields. An empty
    // newPassword or newToken alongside a set flag therefore means "keep the stored one".
    form.passwordSet = m_shown.passwordSet;
    form.tokenSet = m_shown.tokenSet;
    form.newPassword = m_password->text();
    form.newToken = m_token->text().trimmed();
}

void ReportMailFields::setLastFailed(bool failed)
{
    // showState is called so the status and icon change at once, without waiting for an edit.
    m_lastFailed = failed;
    showState();
}

void ReportMailFields::showState()
{
    // The status is judged on what is on screen: m_shown supplies what the fields do not hold,
    // such as the kept-secret flags. For example, a form that counts as connected with
    // m_lastFailed true shows "configured, but the last send failed" in the warning tone with the
    // error icon.
    ReportScheduleForm form = m_shown;
    applyTo(form);
    const bool connected = form.connected() && !m_lastFailed;
    m_state->setText(form.connected() && m_lastFailed
                         ? QStringLiteral("Настроено, но последняя отправка не удалась")
                         : form.connectionState());
    // An empty tone clears the warning, so only the connected state loses it.
    AppTheme::setTone(m_state, connected ? "" : AppTheme::warningTone);
    const QColor color = connected ? AppTheme::primary() : AppTheme::warning();
    m_stateIcon->setPixmap(
        materialIcon(connected ? QStringLiteral("check_circle") : QStringLiteral("error_outline"), color, 18)
            .pixmap(18, 18));
    // edited is emitted on every status refresh, including those made by showForm and
    // setLastFailed, not only on user edits.
    emit edited();
}

} // namespace vildo
