#include "ui/core/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vildo {

SnackBar::SnackBar(QWidget* window, const QString& text, Kind kind, const QString& actionText,
                   std::function<void()> action)
    : QFrame(window), m_kind(kind), m_label(new QLabel(text)), m_timer(new QTimer(this)),
      m_action(std::move(action))
{
    setObjectName(QStringLiteral("snackBar"));
    setProperty("kind", kind == Kind::Error ? QStringLiteral("error") : QStringLiteral("success"));
    // The colours come from the theme's sheet, by object name and the kind property.
    setAttribute(Qt::WA_StyledBackground);

    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);

    auto* row = new QHBoxLayout(this);
    // The button brings its own padding, so the right margin is smaller beside it.
    row->setContentsMargins(16, 10, actionText.isEmpty() ? 16 : 8, 10);
    row->setSpacing(12);
    row->addWidget(m_label, 1);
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
    }

    m_timer->setSingleShot(true);
    m_timer->setInterval(kShowMs);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    m_timer->start();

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
    setParent(nullptr);
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            reposition();
            // The page is laid out for the new size only after the window has seen it.
            QTimer::singleShot(0, this, &SnackBar::reposition);
        } else if (event->type() == QEvent::ChildAdded)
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
    // The theme's sheet sets fonts and paddings at polish time; measure what will be drawn.
    ensurePolished();
    m_label->ensurePolished();
    if (m_actionButton)
        m_actionButton->ensurePolished();
    constexpr int margin = 16;
    const int available = std::max(120, window->width() - 2 * margin);
    // A word-wrapping label asks for less width than its text needs, so measure the line itself and
    // add everything the layout puts beside it.
    const QMargins margins = layout()->contentsMargins() + contentsMargins() + m_label->contentsMargins();
    const QRect line = m_label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::TextSingleLine,
                                                           m_label->text());
    int natural = margins.left() + margins.right() + 2 * m_label->margin() + line.width() + 2;
    if (m_actionButton)
        natural += layout()->spacing() + m_actionButton->sizeHint().width();
    const int width = std::clamp(natural, std::min(kMinWidth, available), std::min(kMaxWidth, available));
    layout()->activate();
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setGeometry(freePlace(*window, QSize(width, height), this));
}

namespace {

// Where the window's buttons show, in its coordinates: a button hidden, on a page not showing or scrolled
// out of its area takes no room.
QList<QRect> shownButtons(const QWidget& window, const QWidget* except)
{
    QList<QRect> shown;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || except->isAncestorOf(button))
            continue;
        QRect rect(button->mapTo(&window, QPoint(0, 0)), button->size());
        for (const QWidget* outer = button->parentWidget(); outer && outer != &window;
             outer = outer->parentWidget())
            rect &= QRect(outer->mapTo(&window, QPoint(0, 0)), outer->size());
        if (!rect.isEmpty())
            shown.append(rect);
    }
    return shown;
}

} // namespace

QRect SnackBar::freePlace(const QWidget& window, const QSize& size, const QWidget* bar)
{
    constexpr int bottomGap = 24;
    constexpr int clearance = 8;
    const QList<QRect> buttons = shownButtons(window, bar);
    const QRect bottom((window.width() - size.width()) / 2, window.height() - size.height() - bottomGap,
                       size.width(), size.height());
    // Up from the bottom centre, over each row of buttons in the way, to the first place that covers none.
    QRect place = bottom;
    while (place.top() >= clearance) {
        const QRect wanted = place.adjusted(-clearance, -clearance, clearance, clearance);
        const auto blocking = std::find_if(buttons.cbegin(), buttons.cend(),
                                           [&](const QRect& button) { return button.intersects(wanted); });
        if (blocking == buttons.cend())
            return place;
        place.moveBottom(blocking->top() - clearance - 1);
    }
    // A window with buttons everywhere: the usual place.
    return bottom;
}

namespace {

void dismissIn(QWidget* window)
{
    for (SnackBar* shown : window->findChildren<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        shown->dismiss();
}

SnackBar* showBar(QWidget* context, const QString& text, SnackBar::Kind kind, const QString& actionText,
                  std::function<void()> action)
{
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        qWarning("No window to show a message in: %s", qPrintable(text));
        return nullptr;
    }
    dismissIn(window);
    return new SnackBar(window, text, kind, actionText, std::move(action));
}

} // namespace

void dismissMessages(QWidget* context)
{
    if (context && context->window())
        dismissIn(context->window());
}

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
    showError(context, QString::fromUtf8(error.what()));
}

SnackBar* showSnack(QWidget* context, const QString& text, const QString& actionText,
                    std::function<void()> action)
{
    return showBar(context, text, SnackBar::Kind::Success, actionText, std::move(action));
}

} // namespace vildo
