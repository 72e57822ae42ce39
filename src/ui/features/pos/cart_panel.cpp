/*
 * Shows the till's current receipt: one row per cart item with minus, count and plus controls, the
 * total due and the pay button. Each changed signal from the PosViewModel or the till's customer
 * runs refresh, which rebuilds every row from the cart. The row buttons only call into the view
 * model. A selected product id, kept across rebuilds, tells editSelectedQuantity which row to open
 * an in-place quantity field on. Enter applies the field through applyTypedQuantity and Escape
 * closes it; each path that closes the field emits quantityEditDone.
 */
#include "ui/features/pos/cart_panel.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "core/quantity.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/till_customer.h"

#include "domain/sales/sale_quantity.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

QToolButton* stepButton(const QString& icon, const QString& objectName, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon, AppTheme::primary(), 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setFixedSize(32, 32);
    // Clicking one must not take the focus from the search field the scanner types into.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CartPanel::CartPanel(PosViewModel& pos, QWidget* parent) : QFrame(parent), m_pos(pos)
{
    setObjectName(QStringLiteral("cartPanel"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Чек"), this);
    AppTheme::setTextStyle(title, AppTheme::TextStyle::Heading);
    top->addWidget(title, 1);
    m_clear = textButton(QStringLiteral("Очистить"), QStringLiteral("cartClear"), this);
    // Like the step buttons, clear and pay take no focus, so the search field keeps the keyboard.
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_pos.clear(); });
    top->addWidget(m_clear);
    layout->addLayout(top);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The lines sit on the card itself rather than on the scroll area's own ground.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_lines = new QWidget(m_scroll);
    m_linesLayout = new QVBoxLayout(m_lines);
    m_linesLayout->setContentsMargins(0, 0, 4, 0);
    m_linesLayout->setSpacing(0);
    m_scroll->setWidget(m_lines);
    m_lines->setAutoFillBackground(false); // setWidget turned it on
    layout->addWidget(m_scroll, 1);

    // Shown instead of the scroll area when the cart is empty; refresh switches between the two.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch();
    auto* icon = new QLabel(m_empty);
    icon->setPixmap(materialIcon(QStringLiteral("shopping_cart"), AppTheme::muted(), 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(icon);
    auto* emptyText = new QLabel(QStringLiteral("Корзина пуста"), m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(emptyText, AppTheme::mutedTone);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    layout->addWidget(m_empty, 1);

    layout->addWidget(makeDivider(Qt::Horizontal, this));
    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("Итого"), this);
    AppTheme::setTextStyle(totalCaption, AppTheme::TextStyle::Heading);
    totalRow->addWidget(totalCaption, 1);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    AppTheme::setTextStyle(m_total, AppTheme::TextStyle::Title);
    totalRow->addWidget(m_total);
    layout->addLayout(totalRow);

    m_pay = filledButton(QStringLiteral("К оплате"), QStringLiteral("payments"), QStringLiteral("payButton"),
                         this);
    m_pay->setMinimumHeight(48);
    m_pay->setFocusPolicy(Qt::NoFocus);
    // The panel takes no payment itself; it only passes the click on as payRequested.
    connect(m_pay, &QPushButton::clicked, this, &CartPanel::payRequested);
    layout->addWidget(m_pay);

    connect(&m_pos, &PosViewModel::changed, this, &CartPanel::refresh);
    // The customer's discount changes what the receipt comes to.
    connect(&m_pos.customer(), &TillCustomer::changed, this, &CartPanel::refresh);
    // Draws the starting state at once rather than waiting for a change signal.
    refresh();
}

void CartPanel::setShiftOpen(bool open)
{
    // The pay button depends on the shift as well as the cart, so a change redraws at once.
    m_shiftOpen = open;
    refresh();
}

void CartPanel::changeQuantity(qint64 productId, double quantity)
{
    // Whatever the view model refuses is shown as an error; the panel changes nothing itself.
    try {
        m_pos.setQuantity(productId, quantity);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

qint64 CartPanel::selectedProductId() const
{
    // The remembered selection counts only while its product is still in the cart. Otherwise the
    // last line is taken, and an empty cart gives 0, which editSelectedQuantity treats as nothing
    // to edit.
    for (const CartItem& item : m_pos.cart()) {
        if (item.product().id() == m_selected)
            return m_selected;
    }
    return m_pos.cart().isEmpty() ? 0 : m_pos.cart().last().product().id();
}

void CartPanel::editSelectedQuantity()
{
    const qint64 id = selectedProductId();
    if (id == 0)
        return;
    // Any field already open is closed first, so at most one is ever open.
    closeQuantityEdit();
    for (QToolButton* count : m_lines->findChildren<QToolButton*>(QStringLiteral("cartQuantity"))) {
        QWidget* line = count->parentWidget();
        // Skips rows of other products, and hidden rows, which are old rows from refresh waiting
        // for deleteLater.
        if (line->property("productId").toLongLong() != id || line->isHidden())
            continue;
        // The quantity comes from the cart rather than the button text, so the field holds the
        // exact value.
        double quantity = 0;
        for (const CartItem& item : m_pos.cart()) {
            if (item.product().id() == id)
                quantity = item.quantity();
        }
        m_editing = id;
        m_quantityEdit = new QLineEdit(line);
        m_quantityEdit->setObjectName(QStringLiteral("cartQuantityEdit"));
        m_quantityEdit->setText(quantities::editable(quantity));
        m_quantityEdit->setAlignment(Qt::AlignCenter);
        // The field covers the count button and reaches 24 pixels over the minus button to its
        // left, giving room to type.
        m_quantityEdit->setGeometry(count->geometry().adjusted(-24, 0, 0, 0));
        // The filter is how Escape reaches eventFilter while the field has focus.
        m_quantityEdit->installEventFilter(this);
        connect(m_quantityEdit, &QLineEdit::returnPressed, this, &CartPanel::applyTypedQuantity);
        m_quantityEdit->show();
        m_quantityEdit->raise();
        // The text is selected, so typing replaces the old quantity.
        m_quantityEdit->setFocus(Qt::ShortcutFocusReason);
        m_quantityEdit->selectAll();
        return;
    }
}

void CartPanel::applyTypedQuantity()
{
    if (!m_quantityEdit)
        return;
    // Unreadable text and quantities that do not exceed 0, such as "abc" or "0", both throw
    // UserError and reach the catch with the field still open.
    const std::optional<double> typed = quantities::parse(m_quantityEdit->text());
    try {
        if (!typed)
            throw UserError(QStringLiteral("Введите количество числом"));
        if (!quantities::exceeds(*typed, 0))
            throw UserError(QStringLiteral("Количество должно быть больше нуля"));
        // The id is copied first because closeQuantityEdit resets m_editing to 0.
        const qint64 id = m_editing;
        closeQuantityEdit();
        m_pos.setQuantity(id, *typed);
    } catch (const std::exception& error) {
        // The field stays open with what was typed, so it can be put right.
        showError(this, error);
        // When setQuantity throws, the field is already closed, so nothing is refocused and
        // quantityEditDone still goes out below.
        if (m_quantityEdit) {
            m_quantityEdit->setFocus(Qt::OtherFocusReason);
            m_quantityEdit->selectAll();
            return;
        }
    }
    emit quantityEditDone();
}

void CartPanel::closeQuantityEdit()
{
    if (!m_quantityEdit)
        return;
    // The member is cleared before the widget goes, so a second call finds nothing to close.
    // deleteLater waits for the event loop because this can run from the field's own returnPressed
    // or key event.
    QLineEdit* edit = m_quantityEdit;
    m_quantityEdit = nullptr;
    m_editing = 0;
    edit->removeEventFilter(this);
    edit->hide();
    edit->deleteLater();
}

bool CartPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quantityEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeQuantityEdit();
        emit quantityEditDone();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CartPanel::refresh()
{
    const QList<CartItem>& cart = m_pos.cart();
    // An open field is closed because the rows it sits on are about to be replaced.
    closeQuantityEdit();
    // A line just added is the one the quantity key types into.
    if (cart.size() > m_lineCount && !cart.isEmpty())
        m_selected = cart.last().product().id();
    // The size is remembered for the next refresh: going from 2 lines to 3 selects the third
    // product, while a change of quantity alone keeps the selection.
    m_lineCount = cart.size();
    // The buttons being clicked may be among the old lines: they go once the click is over.
    while (QLayoutItem* item = m_linesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, so the old rows vanish now and editSelectedQuantity skips them.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < cart.size(); ++i) {
        const CartItem& item = cart[i];
        const qint64 id = item.product().id();
        const double quantity = item.quantity();
        auto* line = new QWidget(m_lines);
        line->setObjectName(QStringLiteral("cartLine"));
        line->setProperty("productId", id);
        auto* box = new QVBoxLayout(line);
        box->setContentsMargins(0, 8, 0, 8);
        box->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(item.product().name(), line);
        name->setObjectName(QStringLiteral("cartLineName"));
        name->setWordWrap(true);
        // The name wraps, but the height limit cuts it to two lines of text.
        name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 2);
        texts->addWidget(name);
        // A line a price barcode fixed shows what it costs, not a price that would miss it by a kopeck.
        auto* price =
            new QLabel(item.amountMoney() ? moneyText(item.totalMoney()) + QStringLiteral(" по штрихкоду")
                                          : moneyText(item.product().priceMoney()) + QStringLiteral(" × ") +
                                                quantities::text(quantity, item.product().unit()),
                       line);
        price->setObjectName(QStringLiteral("cartLinePrice"));
        AppTheme::setTextStyle(price, AppTheme::TextStyle::Label);
        AppTheme::setTone(price, AppTheme::mutedTone);
        texts->addWidget(price);
        row->addLayout(texts, 1);
        auto* minus =
            stepButton(QStringLiteral("remove"), QStringLiteral("cartMinus"), QStringLiteral("Меньше"), line);
        // Each step captures the quantity as drawn, so with 2.5 shown, plus asks for 3.5 and minus
        // for 1.5.
        connect(minus, &QToolButton::clicked, this,
                [this, id, quantity] { changeQuantity(id, quantity - 1); });
        row->addWidget(minus);
        auto* count = new QToolButton(line);
        count->setObjectName(QStringLiteral("cartQuantity"));
        count->setText(quantities::text(quantity, item.product().unit()));
        // The tooltip names the quantity key in the platform's own notation.
        count->setToolTip(QStringLiteral("Ввести количество (%1)")
                              .arg(QKeySequence(quantityKey).toString(QKeySequence::NativeText)));
        count->setAutoRaise(true);
        count->setFocusPolicy(Qt::NoFocus);
        QFont bold = AppTheme::font(AppTheme::TextStyle::Body);
        bold.setBold(true);
        count->setFont(bold);
        count->setMinimumWidth(44);
        // Marks the row that matches m_selected; when the selection has left the cart, no row is
        // marked.
        count->setProperty("selected", id == m_selected);
        connect(count, &QToolButton::clicked, this, [this, id] {
            m_selected = id;
            editSelectedQuantity();
        });
        row->addWidget(count);
        auto* plus =
            stepButton(QStringLiteral("add"), QStringLiteral("cartPlus"), QStringLiteral("Больше"), line);
        connect(plus, &QToolButton::clicked, this,
                [this, id, quantity] { changeQuantity(id, quantity + 1); });
        row->addWidget(plus);
        box->addLayout(row);
        m_linesLayout->addWidget(line);
        // Dividers go only between rows, none after the last.
        if (i + 1 < cart.size())
            m_linesLayout->addWidget(makeDivider(Qt::Horizontal, m_lines));
    }
    // The stretch keeps the rows at the top when they take less than the space.
    m_linesLayout->addStretch();

    const bool empty = cart.isEmpty();
    m_scroll->setVisible(!empty);
    m_empty->setVisible(empty);
    m_clear->setVisible(!empty);
    m_total->setText(moneyText(m_pos.dueMoney()));
    m_pay->setText(m_shiftOpen ? QStringLiteral("К оплате") : QStringLiteral("Смена закрыта"));
    // Paying needs both a non-empty cart and an open shift; with the shift closed, the label says
    // so as well.
    m_pay->setEnabled(!empty && m_shiftOpen);
}

} // namespace vildo
