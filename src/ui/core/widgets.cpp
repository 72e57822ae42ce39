/*
 * Builds two reusable parts of the screens layer: a page header and the short SnackBar message,
 * with the free functions that show it. The header is a large title, an optional muted subtitle
 * and a row of action widgets on the right. A SnackBar is a child of the top-level window and
 * filters that window's events, so a resize moves it and a newly added child cannot stay stacked
 * over it. Every public show function goes through showBar, which finds the window, dismisses any
 * bar already there and creates the new one. That bar ends later through dismiss, from its timer
 * or its action button.
 */
#include "ui/core/widgets.h"

#include "ui/core/app_theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vildo {

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel)
{
    setObjectName(QStringLiteral("pageHeader"));

    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont titleFont = m_title->font();
    // The title is scaled from the inherited font rather than set to a fixed size, so a 10 pt base
    // gives an 18 pt title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);

    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setWordWrap(true);
    QPalette subtitlePalette = m_subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, AppTheme::muted());
    m_subtitle->setPalette(subtitlePalette);
    // Goes through setSubtitle so an empty subtitle starts hidden instead of leaving a blank line
    // under the title.
    setSubtitle(subtitle);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Stretch factor 1 gives the texts all spare width, which pushes the action row to the right
    // edge.
    row->addLayout(texts, 1);
    if (!actions.isEmpty()) {
        auto* actionRow = new QHBoxLayout;
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(8);
        for (QWidget* action : actions) {
            // Null entries in the list are skipped, so callers may pass a widget that is sometimes
            // absent.
            if (action)
                actionRow->addWidget(action);
        }
        row->addLayout(actionRow);
        row->setAlignment(actionRow, Qt::AlignVCenter);
    }
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // An empty subtitle is hidden so it takes no vertical space in the header.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

SnackBar::SnackBar(QWidget* window, const QString& text, Kind kind, const QString& actionText,
                   std::function<void()> action)
    : QFrame(window), m_kind(kind), m_label(new QLabel(text)), m_timer(new QTimer(this)), m_action(std::move(action))
{
    setObjectName(QStringLiteral("snackBar"));
    // The kind is also exposed as a dynamic property, so style sheets can select error and success
    // bars.
    setProperty("kind", kind == Kind::Error ? QStringLiteral("error") : QStringLiteral("success"));
    setAttribute(Qt::WA_StyledBackground);

    const QColor background = kind == Kind::Error ? AppTheme::error() : QColor(0x2F, 0x33, 0x2D);
    // Its own sheet, so the bar looks the same whatever the window's theme.
    setStyleSheet(QStringLiteral("QFrame#snackBar { background: %1; border-radius: 6px; border: none; }"
                                 "QLabel#snackBarText { color: white; background: transparent; }"
                                 "QPushButton#snackBarAction { color: %2; background: transparent; border: none;"
                                 " font-weight: bold; padding: 6px 8px; }"
                                 "QPushButton#snackBarAction:hover { background: rgba(255, 255, 255, 30); }")
                      .arg(background.name(), kind == Kind::Error ? QStringLiteral("white")
                                                                  : AppTheme::primaryContainer().name()));

    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(m_label, 1);
    // With no action text no button is created and m_actionButton stays null, which reposition
    // relies on when it measures the width.
    if (!actionText.isEmpty()) {
        m_actionButton = new QPushButton(actionText);
        m_actionButton->setObjectName(QStringLiteral("snackBarAction"));
        m_actionButton->setCursor(Qt::PointingHandCursor);
        // A message must not take the focus from the field the user is typing in.
        m_actionButton->setFocusPolicy(Qt::NoFocus);
        row->addWidget(m_actionButton);
        connect(m_actionButton, &QPushButton::clicked, this, [this] {
            // The action may open another bar or a page; this bar is finished either way.
            auto todo = m_action;
            dismiss();
            if (todo)
                todo();
        });
    } else {
        // Without a button the right margin is only 8, so this spacing evens it with the 16 on the
        // left.
        row->addSpacing(8);
    }

    m_timer->setSingleShot(true);
    m_timer->setInterval(kShowMs);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    m_timer->start();

    // The filter must be installed before reposition runs, so resizes that follow are caught.
    // raise then puts the bar above siblings created before it.
    window->installEventFilter(this);
    reposition();
    show();
    raise();
}

QString SnackBar::text() const
{
    return m_label->text();
}

void SnackBar::dismiss()
{
    m_timer->stop();
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Detaching at once removes the bar from the window's children now, so showBar's search for
    // existing bars no longer finds it. The actual deletion waits for the event loop.
    setParent(nullptr);
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            reposition();
        else if (event->type() == QEvent::ChildAdded)
            // Widgets added to the window later must not cover the message.
            QTimer::singleShot(0, this, [this] { raise(); });
    }
    return QFrame::eventFilter(watched, event);
}

void SnackBar::reposition()
{
    const QWidget* window = parentWidget();
    if (!window)
        return;
    constexpr int margin = 16;
    // The usable width never drops below 120, even in a window narrower than the two margins.
    const int available = std::max(120, window->width() - 2 * margin);
    // A word-wrapping label asks for less width than its text needs, so measure the line itself.
    const QMargins margins = layout()->contentsMargins();
    int natural = margins.left() + margins.right() + m_label->fontMetrics().horizontalAdvance(m_label->text()) + 4;
    if (m_actionButton)
        natural += layout()->spacing() + m_actionButton->sizeHint().width();
    // The bounds shrink with the window: at 1000 px wide, available is 968 and a 450 px line stays
    // 450, placed at x = 275. At 200 px wide, available is 168, so the bar is exactly 168.
    const int width = std::clamp(natural, std::min(320, available), std::min(600, available));
    // The height follows the chosen width, so wrapped text gets the extra lines it needs.
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - 24, width, height);
}

namespace {

SnackBar* showBar(QWidget* context, const QString& text, SnackBar::Kind kind, const QString& actionText,
                  std::function<void()> action)
{
    // A null context falls back to the active window. If that is also null, the text is only
    // logged.
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        qWarning("No window to show a message in: %s", qPrintable(text));
        return nullptr;
    }
    // Only direct children are searched, because every bar is parented to the window itself.
    for (SnackBar* shown : window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        shown->dismiss();
    return new SnackBar(window, text, kind, actionText, std::move(action));
}

} // namespace

void showSuccess(QWidget* context, const QString& text)
{
    showBar(context, text, SnackBar::Kind::Success, {}, {});
}

void showError(QWidget* context, const QString& text)
{
    showBar(context, text, SnackBar::Kind::Error, {}, {});
}

void showError(QWidget* context, const std::exception& error)
{
    // The exception text is read as UTF-8, so non-ASCII messages from lower layers show correctly.
    showError(context, QString::fromUtf8(error.what()));
}

SnackBar* showSnack(QWidget* context, const QString& text, const QString& actionText, std::function<void()> action)
{
    return showBar(context, text, SnackBar::Kind::Success, actionText, std::move(action));
}

} // namespace vildo
