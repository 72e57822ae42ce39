/*
 * Builds the PIN card and sends a typed PIN to the session view model on Enter or on the button.
 * While the session reports a lock-out, a one-second timer calls refreshLockout, which shows the
 * wait message and disables the button. refreshLockout also starts that timer and stops it once
 * the seconds run out. submit checks the lock-out itself first, and any login failure clears the
 * field and shows the error.
 */
#include "ui/features/auth/login_view.h"

#include "domain/org/login_lockout.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/session_view_model.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

LoginView::LoginView(SessionViewModel& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("loginView"));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(420);
    card->setMinimumWidth(320);

    auto* heading = new QLabel(QStringLiteral("Вилдо"));
    heading->setObjectName(QStringLiteral("loginHeading"));
    AppTheme::setTextStyle(heading, AppTheme::TextStyle::Title);
    heading->setAlignment(Qt::AlignCenter);

    auto* hint = new QLabel(QStringLiteral("Войдите по PIN сотрудника"));
    hint->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(hint, AppTheme::mutedTone);

    auto* pinLabel = new QLabel(QStringLiteral("PIN"));
    m_pin = new QLineEdit;
    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(6);
    // Up to six digits: the validator refuses anything else, and setMaxLength caps the length as
    // well.
    m_pin->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pin));
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->addAction(materialIcon(QStringLiteral("lock"), AppTheme::muted()), QLineEdit::LeadingPosition);
    // Large digits with wide spacing; the theme's sheet draws every typed digit as "•".
    QFont pinFont = AppTheme::font(AppTheme::TextStyle::Title);
    pinFont.setBold(false);
    pinFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_pin->setFont(pinFont);
    pinLabel->setBuddy(m_pin);

    m_lockout = new QLabel;
    m_lockout->setObjectName(QStringLiteral("lockoutMessage"));
    m_lockout->setWordWrap(true);
    m_lockout->setAlignment(Qt::AlignCenter);
    m_lockout->setTextFormat(Qt::PlainText);
    AppTheme::setTone(m_lockout, AppTheme::errorTone);
    m_lockout->hide();

    m_button = new QPushButton(materialIcon(QStringLiteral("login"), AppTheme::onPrimary()),
                               QStringLiteral("Войти"));
    m_button->setObjectName(QStringLiteral("loginButton"));
    m_button->setMinimumHeight(40);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(brandTile(64, card), 0, Qt::AlignHCenter);
    cardLayout->addWidget(heading);
    cardLayout->addWidget(hint);
    cardLayout->addSpacing(12);
    cardLayout->addWidget(pinLabel);
    cardLayout->addWidget(m_pin);
    cardLayout->addWidget(m_lockout);
    cardLayout->addSpacing(4);
    cardLayout->addWidget(m_button);

    // Centred between stretches rather than by alignment: an aligned widget gets only its size hint,
    // and the card should have its full 420 px wherever there is room.
    auto* content = new QWidget;
    auto* centring = new QVBoxLayout(content);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Stretch factors 1, 1000, 1: spare width goes almost entirely to the card until its 420 px
    // maximum, then the rest splits evenly between the two side stretches, centring it. Below 320
    // px the scroll area scrolls instead.
    row->addWidget(card, 1000);
    row->addStretch(1);
    centring->addStretch();
    centring->addLayout(row);
    centring->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Owned by the view and not started here; only refreshLockout starts it.
    m_countdown = new QTimer(this);
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &LoginView::refreshLockout);

    connect(m_pin, &QLineEdit::returnPressed, this, &LoginView::submit);
    connect(m_button, &QPushButton::clicked, this, &LoginView::submit);
}

void LoginView::reset()
{
    m_pin->clear();
    m_pin->setFocus();
    refreshLockout();
}

void LoginView::refreshLockout()
{
    const qint64 seconds = m_session.lockoutSecondsLeft();
    // Zero or a negative count means no lock-out.
    const bool locked = seconds > 0;
    if (locked)
        m_lockout->setText(LoginLockout::waitMessage(seconds));
    m_lockout->setVisible(locked);
    m_button->setEnabled(!locked);
    // Started only when not already running, so a tick does not restart the interval; stopped as
    // soon as the session reports no time left.
    if (locked && !m_countdown->isActive())
        m_countdown->start();
    else if (!locked)
        m_countdown->stop();
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A lock-out may still run from before the program was started.
    refreshLockout();
    // Deferred to the event loop so the focus is set after showing has finished; the call is tied
    // to m_pin and is dropped if the field is gone.
    QTimer::singleShot(0, m_pin, [this] { m_pin->setFocus(); });
}

void LoginView::submit()
{
    // Enter in the field must not get round the disabled button.
    if (m_session.lockoutSecondsLeft() > 0) {
        // The typed PIN is thrown away rather than kept for when the lock-out ends.
        m_pin->clear();
        refreshLockout();
        return;
    }
    try {
        m_session.login(m_pin->text());
        m_pin->clear();
        // A mistake made on the way in is no news once the employee is in.
        dismissMessages(this);
    } catch (const std::exception& error) {
        // reset also refreshes the lock-out, so a failure that started one disables the button and
        // starts the countdown at once.
        reset();
        showError(this, error);
    }
}

} // namespace vildo
