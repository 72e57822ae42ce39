#include "ui/features/auth/login_view.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/widgets.h"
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

namespace {

QLabel* tillTile(QWidget* parent)
{
    auto* tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("tillTile"));
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(materialIcon(QStringLiteral("point_of_sale"), AppTheme::onPrimary(), 36).pixmap(36, 36));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 16px;").arg(AppTheme::primary().name()));
    return tile;
}

} // namespace

LoginView::LoginView(SessionViewModel& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("loginView"));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(420);
    card->setMinimumWidth(320);

    auto* heading = new QLabel(QStringLiteral("Вилдо"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 2);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);

    auto* hint = new QLabel(QStringLiteral("Войдите по PIN сотрудника"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::muted().name()));

    auto* pinLabel = new QLabel(QStringLiteral("PIN"));
    m_pin = new QLineEdit;
    m_pin->setObjectName(QStringLiteral("pinField"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(6);
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pin));
    m_pin->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->addAction(materialIcon(QStringLiteral("lock"), AppTheme::muted()), QLineEdit::LeadingPosition);
    QFont pinFont = m_pin->font();
    pinFont.setPointSizeF(pinFont.pointSizeF() * 1.8);
    pinFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_pin->setFont(pinFont);
    // "•" for every typed digit, whatever the platform's default.
    m_pin->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    pinLabel->setBuddy(m_pin);

    m_button = new QPushButton(materialIcon(QStringLiteral("login"), AppTheme::onPrimary()), QStringLiteral("Войти"));
    m_button->setObjectName(QStringLiteral("loginButton"));
    m_button->setMinimumHeight(40);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(tillTile(card), 0, Qt::AlignHCenter);
    cardLayout->addWidget(heading);
    cardLayout->addWidget(hint);
    cardLayout->addSpacing(12);
    cardLayout->addWidget(pinLabel);
    cardLayout->addWidget(m_pin);
    cardLayout->addSpacing(4);
    cardLayout->addWidget(m_button);

    auto* content = new QWidget;
    auto* centring = new QVBoxLayout(content);
    centring->addStretch();
    centring->addWidget(card, 0, Qt::AlignHCenter);
    centring->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(m_pin, &QLineEdit::returnPressed, this, &LoginView::submit);
    connect(m_button, &QPushButton::clicked, this, &LoginView::submit);
}

void LoginView::reset()
{
    m_pin->clear();
    m_pin->setFocus();
}

void LoginView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, m_pin, [this] { m_pin->setFocus(); });
}

void LoginView::submit()
{
    try {
        m_session.login(m_pin->text());
        m_pin->clear();
    } catch (const std::exception& error) {
        reset();
        showError(this, error);
    }
}

} // namespace vildo
