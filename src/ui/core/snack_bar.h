#pragma once
// Screens layer: the short messages every page reports an outcome with.

#include <QFrame>
#include <QString>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace vildo {

// A short message at the bottom centre of a window, or above the buttons there so it never hides one
// (the till's pay button, a page's bottom row). It belongs to the top-level window, stays above the
// window's other children, follows the window's size and goes away by itself after a few seconds.
class SnackBar : public QFrame
{
    Q_OBJECT

public:
    enum class Kind
    {
        Success,
        Error,
    };

    static constexpr int kShowMs = 4000;
    static constexpr int kMinWidth = 320;
    static constexpr int kMaxWidth = 600;

    SnackBar(QWidget* window, const QString& text, Kind kind, const QString& actionText = {},
             std::function<void()> action = {});

    QString text() const;
    Kind kind() const { return m_kind; }

    // Takes the bar out of its window at once and deletes it once control returns to the event loop,
    // so this is safe from inside the bar's own action.
    void dismiss();

    // Where a bar of this size goes in the window: the bottom centre, moved up over every button that
    // shows there; the bottom centre when no place is free of them. The bar's own buttons do not count.
    static QRect freePlace(const QWidget& window, const QSize& size, const QWidget* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reposition();

    Kind m_kind;
    QLabel* m_label;
    QPushButton* m_actionButton = nullptr;
    QTimer* m_timer;
    std::function<void()> m_action;
};

// Every page reports the outcome of an action with these. Each replaces the bar already showing in
// the context's window.
void showSuccess(QWidget* context, const QString& text);
void showError(QWidget* context, const QString& text);
// The exception's message exactly as it stands: failures from the repository and services are already
// sentences for the user.
void showError(QWidget* context, const std::exception& error);
// Takes away the bar showing in the context's window, if any.
void dismissMessages(QWidget* context);
// A bar with one action button; returns nullptr when there is no window to show it in.
SnackBar* showSnack(QWidget* context, const QString& text, const QString& actionText,
                    std::function<void()> action);

} // namespace vildo
