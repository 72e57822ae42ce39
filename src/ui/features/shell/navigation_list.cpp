/*
 * Shows the shell's destinations as a list widget that a private delegate paints, either icon and
 * label side by side or the icon alone inside a pill. Which row is open is kept in each item's
 * SelectedRole rather than in Qt's selection, so the arrow keys move only the current index (the
 * focus mark) and nothing opens until a click or Enter/Space emits opened(row). The owner answers
 * opened by calling setSelectedRow. A flag set by key presses and keyboard focus, and cleared by
 * the mouse, decides whether the delegate draws the focus ring. Every resize recomputes one shared
 * item height that the delegate's size hint reads back.
 */
#include "ui/features/shell/navigation_list.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vildo {

namespace {

// The icon is this size in both forms, and the wide form's text starts from it.
constexpr int iconSide = 24;
// The rail's pill around the icon, as in the usual navigation rail.
constexpr int pillWidth = 56;
constexpr int pillHeight = 32;

// Draws each item from its roles alone and reads the list's itemHeight() and showsFocusRing()
// through option.widget.
class NavigationDelegate : public QStyledItemDelegate
{
public:
    NavigationDelegate(NavigationList::Form form, QObject* parent) : QStyledItemDelegate(parent), m_form(form)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The least width: the list gives every item its whole width anyway, and a wider hint would make it
        // lay the items out wider than it is.
        const auto* list = qobject_cast<const NavigationList*>(option.widget);
        // In the wide form the hint is 12 + 24 = 36, the left margin plus the icon. A list that is
        // not a NavigationList gets fullItemHeight.
        return QSize(m_form == NavigationList::Form::Wide ? 12 + iconSide : pillWidth,
                     list ? list->itemHeight() : NavigationList::fullItemHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list uses NoSelection, so the open row is read from SelectedRole and not from
        // option.state.
        const bool selected = index.data(NavigationList::SelectedRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        const auto* list = qobject_cast<const NavigationList*>(option.widget);
        const bool focused = (option.state & QStyle::State_HasFocus) && list && list->showsFocusRing();
        const QColor ink = selected ? AppTheme::primary() : AppTheme::muted();
        const QIcon icon = materialIcon(index.data(NavigationList::IconRole).toString(), ink, iconSide);
        const QString text = index.data(Qt::DisplayRole).toString();

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRectF pill;
        QRect iconRect;
        if (m_form == NavigationList::Form::Wide) {
            // The wide pill fills the whole row, less 2 px at the top and at the bottom.
            pill = QRectF(option.rect.adjusted(0, 2, 0, -2));
            iconRect = QRect(option.rect.left() + 12, option.rect.center().y() - iconSide / 2 + 1, iconSide,
                             iconSide);
        } else {
            // Icons only: the label is the tooltip's. A short item keeps the pill inside it.
            const qreal height = std::min<qreal>(pillHeight, option.rect.height() - 2);
            // A 30 px item gives a pill of height min(32, 28) = 28 whose top sits at item top + 1,
            // so the pill is centred vertically.
            pill = QRectF(option.rect.center().x() + 1 - pillWidth / 2.0,
                          option.rect.top() + (option.rect.height() - height) / 2.0, pillWidth, height);
            iconRect = QRect(int(pill.center().x()) - iconSide / 2, int(pill.center().y()) - iconSide / 2,
                             iconSide, iconSide);
        }
        // Half the height as radius makes both ends fully round.
        const qreal radius = pill.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(pill, radius, radius);
        if (selected)
            painter->fillPath(shape, AppTheme::primaryContainer());
        else if (hovered)
            painter->fillPath(shape, AppTheme::surfaceVariant());
        // The 2 px ring is inset by 1 px so that its stroke stays inside the filled pill.
        if (focused) {
            painter->setPen(QPen(AppTheme::primary(), 2));
            painter->drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        icon.paint(painter, iconRect);

        if (m_form == NavigationList::Form::Wide) {
            painter->setPen(selected ? AppTheme::primary() : AppTheme::onSurface());
            QFont font = AppTheme::font(AppTheme::TextStyle::Body);
            font.setBold(selected);
            painter->setFont(font);
            // The text starts after the 12 px margin, the icon and a 12 px gap, keeps 8 px on the
            // right, and is elided to fit.
            const QRect textRect = option.rect.adjusted(12 + iconSide + 12, 0, -8, 0);
            painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
        }
        painter->restore();
    }

private:
    NavigationList::Form m_form;
};

} // namespace

NavigationList::NavigationList(Form form, const QList<Destination>& destinations, QWidget* parent)
    : QListWidget(parent), m_form(form)
{
    setProperty("navigation", true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Selection lives in SelectedRole, so Qt's own selection is switched off and moving the
    // current index never marks a row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking and WA_Hover on the viewport let State_MouseOver reach the delegate, which
    // fills the pill on hover.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setUniformItemSizes(true);
    setSpacing(0);
    setItemDelegate(new NavigationDelegate(form, this));
    setAccessibleName(QStringLiteral("Разделы"));
    for (const Destination& destination : destinations) {
        auto* item = new QListWidgetItem(destination.label, this);
        item->setData(KeyRole, destination.key);
        item->setData(IconRole, destination.icon);
        // The tooltip is the bare label until setShortcutText adds a shortcut.
        item->setToolTip(destination.label);
    }
    // A click only reports the row; it is left to the owner to mark it through setSelectedRow.
    connect(this, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit opened(index.row());
    });
}

void NavigationList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    fitItems();
}

void NavigationList::fitItems()
{
    // On a short window the items draw closer together rather than letting the last ones scroll away.
    const int available = height() - 2 * frameWidth();
    // Example: 300 px and 12 items give 25, which is clamped up to 30; with 5 items 60 is clamped
    // down to 44. An empty list keeps the full height.
    const int wanted =
        count() > 0 ? std::clamp(available / int(count()), leastItemHeight, fullItemHeight) : fullItemHeight;
    // When the height is unchanged the items are not laid out again.
    if (wanted == m_itemHeight)
        return;
    m_itemHeight = wanted;
    // Makes the view ask the delegate for size hints again, which now read the new m_itemHeight.
    doItemsLayout();
}

void NavigationList::setSelectedRow(int row)
{
    // Clears the mark on every other row; a row out of range such as -1 clears them all and leaves
    // the current index where it was.
    for (int i = 0; i < count(); ++i)
        item(i)->setData(SelectedRole, i == row);
    if (row >= 0 && row < count())
        setCurrentRow(row, QItemSelectionModel::NoUpdate);
}

int NavigationList::selectedRow() const
{
    // Returns the first marked row, or -1 when none is marked.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(SelectedRole).toBool())
            return i;
    }
    return -1;
}

void NavigationList::setShortcutText(int row, const QString& shortcut)
{
    // item() gives null for a row out of range, which then changes nothing. An empty shortcut
    // brings back the bare label.
    if (QListWidgetItem* it = item(row))
        it->setToolTip(shortcut.isEmpty() ? it->text() : QStringLiteral("%1 (%2)").arg(it->text(), shortcut));
}

void NavigationList::keyPressEvent(QKeyEvent* event)
{
    // Any key press counts as keyboard use and repaints, so the ring appears.
    m_keyboardFocus = true;
    viewport()->update();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Only the bare key opens, with the keypad flag ignored so keypad Enter counts;
        // combinations with modifiers go on to QListWidget.
        if (currentIndex().isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit opened(currentIndex().row());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // The arrows and every other key go to QListWidget, which moves the current index.
    QListWidget::keyPressEvent(event);
}

void NavigationList::mousePressEvent(QMouseEvent* event)
{
    // A mouse press hides the ring until the keyboard is used again.
    m_keyboardFocus = false;
    QListWidget::mousePressEvent(event);
}

void NavigationList::focusInEvent(QFocusEvent* event)
{
    // Only focus brought by Tab, Backtab, a shortcut or a popup counts as keyboard focus; a click
    // does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::PopupFocusReason;
    // Coming in by Tab, the focus mark starts on the page that is showing.
    if (!currentIndex().isValid() && selectedRow() >= 0)
        setCurrentRow(selectedRow(), QItemSelectionModel::NoUpdate);
    QListWidget::focusInEvent(event);
}

} // namespace vildo
