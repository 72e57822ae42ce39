/*
 * Runs the till page: a search and scan field over a grid of product tiles, with the customer
 * panel and cart beside it. Typing goes through a single-shot timer into a page search, while
 * Enter tries, in turn, a receipt code, a customer card, a barcode and then a search. While the
 * page shows, an application-wide event filter sends printable keys from anywhere in its window to
 * the search field. The unfiltered product list is read once and cached, and stock updates from
 * sales and returns patch it, the shown page and the visible tiles by product id. Function keys
 * open the dialogs for cash, returns, paying and the shift, each returning focus to the search.
 */
#include "ui/features/pos/pos_view.h"

#include "core/quantity.h"
#include "domain/sales/sale_quantity.h"
#include "domain/sales/sale_return_records.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/key_button.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/pos/cart_panel.h"
#include "ui/features/pos/cash_dialog.h"
#include "ui/features/pos/checkout_dialog.h"
#include "ui/features/pos/close_shift_dialog.h"
#include "ui/features/pos/customer_panel.h"
#include "ui/features/pos/product_tile.h"
#include "ui/features/pos/receipt_dialog.h"
#include "ui/features/pos/return_dialog.h"
#include "ui/features/pos/scan_field.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/session_view_model.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Used both as the grid's gap and in placeTiles' column count, so the two stay in step.
constexpr int kTileSpacing = 10;

// The till's keys. Each is shown on what it presses, in the words the keyboard has.
constexpr Qt::Key kSearchKey = Qt::Key_F2;
constexpr Qt::Key kShiftKey = Qt::Key_F4;
constexpr Qt::Key kCashKey = Qt::Key_F6;
constexpr Qt::Key kCustomerKey = Qt::Key_F7;
constexpr Qt::Key kReturnKey = Qt::Key_F8;
constexpr Qt::Key kPayKey = Qt::Key_F9;

// The key's name as the keyboard labels it, such as "F2", for buttons and tooltips.
QString keyText(Qt::Key key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// Widgets that take typed text themselves; redirectToSearch leaves their keys alone.
bool takesText(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

} // namespace

PosView::PosView(SessionViewModel& session, PosViewModel& pos, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_session(session), m_pos(pos), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("posView"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);

    m_cashButton = new KeyButton(QStringLiteral("Касса"), keyText(kCashKey), this);
    m_cashButton->setObjectName(QStringLiteral("cashButton"));
    m_cashButton->setFlat(true);
    m_cashButton->setAutoDefault(false);
    // The header buttons never take focus, so a click leaves the search field holding the keys.
    m_cashButton->setFocusPolicy(Qt::NoFocus);
    m_cashButton->setIcon(materialIcon(QStringLiteral("account_balance_wallet"), AppTheme::primary(), 20));
    m_cashButton->setToolTip(QStringLiteral("Наличные в кассе (%1)").arg(keyText(kCashKey)));
    connect(m_cashButton, &QPushButton::clicked, this, &PosView::openCashDialog);
    m_returnButton = new KeyButton(QStringLiteral("Возврат"), keyText(kReturnKey), this);
    m_returnButton->setObjectName(QStringLiteral("returnButton"));
    m_returnButton->setFlat(true);
    m_returnButton->setAutoDefault(false);
    m_returnButton->setFocusPolicy(Qt::NoFocus);
    m_returnButton->setIcon(materialIcon(QStringLiteral("undo"), AppTheme::primary(), 20));
    m_returnButton->setToolTip(QStringLiteral("Возврат по чеку (%1)").arg(keyText(kReturnKey)));
    connect(m_returnButton, &QPushButton::clicked, this, &PosView::openReturnDialog);
    // No text yet: refreshHeader names it after the shift's state.
    m_shiftButton = new KeyButton({}, keyText(kShiftKey), this);
    m_shiftButton->setObjectName(QStringLiteral("shiftButton"));
    m_shiftButton->setAutoDefault(false);
    m_shiftButton->setFocusPolicy(Qt::NoFocus);
    connect(m_shiftButton, &QPushButton::clicked, this, &PosView::toggleShift);
    m_header = new PageHeader(QStringLiteral("Касса"), {}, {m_returnButton, m_cashButton, m_shiftButton}, this);
    outer->addWidget(m_header);

    auto* body = new QWidget(this);
    // A QBoxLayout rather than a fixed direction, because applyWidth turns it between side by side
    // and stacked.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(16);
    outer->addWidget(body, 1);

    m_productPane = new QWidget(body);
    auto* pane = new QVBoxLayout(m_productPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(12);
    auto* scanField = new ScanField(m_productPane);
    m_search = scanField;
    m_search->setObjectName(QStringLiteral("posSearch"));
    m_search->setPlaceholderText(QStringLiteral("Сканируйте штрихкод или найдите товар"));
    m_search->setToolTip(QStringLiteral("Поиск и сканер (%1)").arg(keyText(kSearchKey)));
    scanField->setKeyHint(keyText(kSearchKey));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("qr_code_scanner"), AppTheme::muted(), 20),
                        QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    pane->addWidget(m_search);
    // "3*" typed before a scan: shown until a product takes it or Esc drops it.
    m_pending = new QLabel(m_productPane);
    m_pending->setObjectName(QStringLiteral("posPendingQuantity"));
    AppTheme::setTone(m_pending, AppTheme::warningTone);
    m_pending->hide();
    pane->addWidget(m_pending);
    // Any change in the till may set or drop the pending quantity, so its label follows every
    // change.
    connect(&m_pos, &PosViewModel::changed, this, &PosView::refreshPending);

    m_searchTimer = new QTimer(this);
    // Each keystroke restarts the timer, so only a pause in typing runs the search.
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &QTimer::timeout, this, &PosView::runSearch);
    connect(m_search, &QLineEdit::textChanged, this, &PosView::searchTyped);
    connect(m_search, &QLineEdit::returnPressed, this, &PosView::enterPressed);

    m_scroll = new QScrollArea(m_productPane);
    m_scroll->setObjectName(QStringLiteral("productScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(m_scroll);
    auto* gridOuter = new QVBoxLayout(m_grid);
    gridOuter->setContentsMargins(0, 0, 0, 0);
    gridOuter->setSpacing(12);
    m_gridLayout = new QGridLayout;
    m_gridLayout->setSpacing(kTileSpacing);
    gridOuter->addLayout(m_gridLayout);
    m_more = new QLabel(m_grid);
    m_more->setObjectName(QStringLiteral("moreProducts"));
    AppTheme::setTone(m_more, AppTheme::mutedTone);
    gridOuter->addWidget(m_more);
    gridOuter->addStretch();
    m_scroll->setWidget(m_grid);
    // A resize of the viewport changes how many tile columns fit, so eventFilter re-places the
    // tiles on it.
    m_scroll->viewport()->installEventFilter(this);
    pane->addWidget(m_scroll, 1);

    // The empty-result label shares the pane with the scroll area; showPage keeps exactly one of
    // the two visible.
    m_nothing = new QLabel(QStringLiteral("Ничего не найдено"), m_productPane);
    m_nothing->setObjectName(QStringLiteral("nothingFound"));
    m_nothing->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(m_nothing, AppTheme::mutedTone);
    pane->addWidget(m_nothing, 1);

    // The customer the receipt is made to sits above it.
    auto* side = new QWidget(body);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(12);
    m_customerPanel = new CustomerPanel(m_pos, side);
    m_customerPanel->setKey(keyText(kCustomerKey));
    connect(m_customerPanel, &CustomerPanel::done, this, &PosView::focusSearch);
    sideLayout->addWidget(m_customerPanel);
    m_cart = new CartPanel(m_pos, side);
    sideLayout->addWidget(m_cart, 1);
    m_cart->payButton()->setKey(keyText(kPayKey));
    m_cart->payButton()->setToolTip(QStringLiteral("Оплата (%1)").arg(keyText(kPayKey)));
    connect(m_cart, &CartPanel::payRequested, this, &PosView::pay);
    connect(m_cart, &CartPanel::quantityEditDone, this, &PosView::focusSearch);
    m_body->addWidget(m_productPane, 1);
    m_body->addWidget(side);

    connect(&m_session, &SessionViewModel::changed, this, &PosView::refreshHeader);
    connect(&m_pos, &PosViewModel::stockRead, this, &PosView::stockRead);
    connect(&m_pos, &PosViewModel::expiredGoods, this,
            [this](const QString& warning) { showError(this, warning); });
    // Returns change stock as sales do, so both feed the same patching.
    connect(&m_pos.returns(), &ReturnViewModel::stockRead, this, &PosView::stockRead);
    // The header needs the buttons, and showAll the grid, so these run after everything is built.
    buildShortcuts();
    refreshHeader();
    applyWidth(width());
    showAll();
}

void PosView::buildShortcuts()
{
    const auto add = [this](Qt::Key key, auto slot) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Window context makes the keys work from any widget of the till's window; slot may be a
        // member pointer or a lambda.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add(kSearchKey, &PosView::focusSearch);
    add(kPayKey, &PosView::pay);
    add(kShiftKey, &PosView::toggleShift);
    add(kCashKey, &PosView::openCashDialog);
    add(kCustomerKey, [this] { m_customerPanel->focusField(); });
    add(kReturnKey, &PosView::openReturnDialog);
    add(CartPanel::quantityKey, &PosView::editLineQuantity);
}

void PosView::editLineQuantity()
{
    m_cart->editSelectedQuantity();
}

void PosView::refreshPending()
{
    // The quantity the next added product will take, if one was typed as "3*".
    const std::optional<double>& pending = m_pos.pendingQuantity();
    m_pending->setVisible(pending.has_value());
    if (pending)
        m_pending->setText(QStringLiteral("Количество для следующего товара: %1 · Esc — отменить")
                               .arg(quantities::editable(*pending)));
}

// Tiles are reused across pages, so only those not hidden belong to the current one.
QList<ProductTile*> PosView::visibleTiles() const
{
    QList<ProductTile*> shown;
    for (ProductTile* tile : m_tiles) {
        if (!tile->isHidden())
            shown.append(tile);
    }
    return shown;
}

void PosView::refreshHeader()
{
    const std::optional<Employee>& employee = m_session.employee();
    const bool open = m_session.shiftOpen();
    m_header->setSubtitle(open && employee ? QStringLiteral("Смена открыта · ") + employee->name()
                                           : QStringLiteral("Откройте смену перед первой продажей"));
    // Cash and returns buttons show only for an employee with that permission; the dialogs check
    // it again, since their keys work either way.
    m_cashButton->setVisible(employee && employee->can(Permission::cash));
    m_returnButton->setVisible(employee && employee->can(Permission::returns));
    m_shiftButton->setText(open ? QStringLiteral("Закрыть смену") : QStringLiteral("Открыть смену"));
    m_shiftButton->setIcon(materialIcon(open ? QStringLiteral("stop") : QStringLiteral("play_arrow"),
                                        AppTheme::onPrimary(), 20));
    m_shiftButton->setToolTip(
        (open ? QStringLiteral("Закрыть смену (%1)") : QStringLiteral("Открыть смену (%1)"))
            .arg(keyText(kShiftKey)));
    m_cart->setShiftOpen(open);
}

void PosView::applyWidth(int width)
{
    // twoPanesFrom, wideCartFrom and the cart widths are class constants that set the breakpoints.
    const bool two = width >= twoPanesFrom;
    m_twoPanes = two;
    if (two) {
        m_body->setDirection(QBoxLayout::LeftToRight);
        m_body->setStretch(0, 1);
        m_body->setStretch(1, 0);
        m_cart->setFixedWidth(width >= wideCartFrom ? wideCart : narrowCart);
    } else {
        m_body->setDirection(QBoxLayout::TopToBottom);
        m_body->setStretch(0, 3);
        m_body->setStretch(1, 2);
        // setFixedWidth pinned both limits, so stacking has to release each of them for the cart
        // to fill the width.
        m_cart->setMinimumWidth(0);
        m_cart->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void PosView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth(width());
}

void PosView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back from another page, goods may have been added or received meanwhile.
    if (m_shownBefore && !event->spontaneous() && m_search->text().trimmed().isEmpty()) {
        m_allProducts.reset();
        showAll();
    }
    m_customerPanel->refresh();
    m_shownBefore = true;
    // The scanner's keys are caught before whichever widget of the page has the focus.
    qApp->installEventFilter(this);
    // Deferred to the event loop so the focus is set after the show has finished.
    QTimer::singleShot(0, this, &PosView::focusSearch);
}

void PosView::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool PosView::redirectToSearch(QWidget* receiver, QEvent* event)
{
    // Keys already in the search, and any key while a modal dialog or popup is open, are left
    // where they are.
    if (receiver == m_search || !isVisible() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    // Anywhere in the till's window, the navigation included, while the till is showing.
    if (receiver->window() != window())
        return false;
    // Other fields keep their own keys.
    if (takesText(receiver))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    // Space stays with the focused button, so a tile can still be chosen from the keyboard.
    if (text.isEmpty() || !text.at(0).isPrint() || text == QStringLiteral(" "))
        return false;
    m_search->setFocus(Qt::OtherFocusReason);
    m_search->deselect();
    // The caret goes to the end without selecting, so the key is appended to what the field holds.
    m_search->end(false);
    // Delivered at once, in order: the rest of a fast scan arrives after the focus has moved.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    copy.setTimestamp(key->timestamp()); // the field tells a scan by the pauses between keys
    QCoreApplication::sendEvent(m_search, &copy);
    // True swallows the original key, so the widget it was aimed at never sees it.
    return true;
}

bool PosView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        placeTiles();
        // False so the viewport still handles its own resize.
        return false;
    }
    // Esc in the search first drops a pending quantity, before the key reaches the field.
    if (event->type() == QEvent::KeyPress && watched == m_search && m_pos.pendingQuantity() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_pos.clearPendingQuantity();
        return true;
    }
    // With the application-wide filter, this sees key presses for every widget, not only the
    // search.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType())
        return redirectToSearch(static_cast<QWidget*>(watched), event);
    return false;
}

void PosView::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void PosView::searchTyped(const QString& text)
{
    // "3*" is a quantity for the next product, not a search.
    if (text.endsWith(QLatin1Char('*'))) {
        try {
            if (m_pos.takeQuantityPrefix(text)) {
                // Clearing the field calls this again with empty text, which shows the full list.
                m_search->clear();
                return;
            }
        } catch (const std::exception& error) {
            showError(this, error);
            m_search->clear();
            return;
        }
    }
    if (text.trimmed().isEmpty()) {
        m_searchTimer->stop();
        showAll();
        return;
    }
    // A negative delay from the hooks is treated as zero.
    m_searchTimer->start(std::max(0, m_hooks.searchDelayMs));
}

void PosView::runSearch()
{
    m_searchTimer->stop();
    // Read again at the timeout, so the search uses the text as it is after the pause.
    const QString text = m_search->text();
    if (text.trimmed().isEmpty()) {
        showAll();
        return;
    }
    try {
        showPage(m_pos.searchPage(text, tileLimit));
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void PosView::enterPressed()
{
    m_searchTimer->stop();
    const QString text = m_search->text();
    if (text.trimmed().isEmpty()) {
        focusSearch();
        return;
    }
    // A sales receipt's code opens its return.
    if (const std::optional<qint64> saleId = saleIdFromReceiptCode(text)) {
        m_search->clear();
        openReturnDialogFor(*saleId);
        return;
    }
    // A customer's card scanned while the search has the keys.
    if (m_customerPanel->takeCard(text)) {
        m_search->clear();
        focusSearch();
        return;
    }
    std::optional<Product> scanned;
    try {
        // An empty result means no product has that barcode; the text then falls through to a
        // search.
        scanned = m_pos.addScanned(text);
    } catch (const std::exception& error) {
        // A failed lookup or a product without stock: searching the text would hide why.
        showError(this, error);
        focusSearch();
        return;
    }
    if (scanned) {
        m_search->clear();
        focusSearch();
        return;
    }
    // No such barcode: the text is searched as typed, after the quantity in front of it.
    QString wanted = text;
    try {
        // A malformed prefix is ignored and the whole text is searched.
        if (const std::optional<QuantityPrefix> prefix = quantityPrefix(text.trimmed()))
            wanted = prefix->rest;
    } catch (const std::exception&) {
    }
    try {
        const ProductPage page = m_pos.searchPage(wanted, tileLimit);
        showPage(page);
        // A search with exactly one result adds that product, as a scan would.
        if (page.total == 1)
            addProduct(page.products.first());
        else if (page.total == 0)
            showError(this, QStringLiteral("Товар не найден"));
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Whatever is left is selected, so the next scan or search replaces it instead of adding to it.
    focusSearch();
}

void PosView::addProduct(const Product& product)
{
    try {
        // The search is cleared only after a successful add, so a refused product keeps its text
        // in the field.
        m_pos.add(product);
        m_search->clear();
        focusSearch();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void PosView::showAll()
{
    // The whole list is read once; a sale changes only its sold products' stock in it.
    if (!m_allProducts) {
        try {
            m_allProducts = m_pos.searchPage({}, tileLimit);
        } catch (const std::exception& error) {
            showError(this, error);
            return;
        }
    }
    showPage(*m_allProducts);
}

void PosView::showPage(const ProductPage& page)
{
    m_shown = page;
    const qsizetype count = page.products.size();
    // Tiles are created on demand and never deleted; a shorter page hides the surplus instead.
    while (m_tiles.size() < count) {
        auto* tile = new ProductTile(m_grid);
        connect(tile, &ProductTile::clicked, this, [this, tile] { addProduct(tile->product()); });
        m_tiles.append(tile);
    }
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        if (i < count)
            m_tiles[i]->setProduct(page.products[i]);
        m_tiles[i]->setVisible(i < count);
    }
    // Products beyond the page limit are counted rather than shown: a total of 250 with 100 shown
    // reads "ещё 150".
    const int more = page.total - int(count);
    m_more->setText(more > 0 ? QStringLiteral("ещё %1 — уточните поиск").arg(more) : QString());
    m_more->setVisible(more > 0);
    m_scroll->setVisible(count > 0);
    m_nothing->setVisible(count == 0);
    // Zero differs from any column count placeTiles computes, so the new set of tiles is always
    // laid out again.
    m_columns = 0; // placed afresh
    placeTiles();
}

void PosView::placeTiles()
{
    const int width = m_scroll->viewport()->width();
    // As few columns as keep every tile within its largest width.
    const int step = ProductTile::maxWidth + kTileSpacing;
    // n columns with n−1 gaps fit in a width when n·step ≥ width + gap; for a step of 210, a
    // 640-pixel viewport gives (640+10+209)/210 = 4 columns of about 152 pixels, where 3 would
    // need about 207 each.
    const int wanted = std::max(1, (width + kTileSpacing + step - 1) / step);
    if (wanted == m_columns)
        return;
    m_columns = wanted;
    for (ProductTile* tile : m_tiles)
        m_gridLayout->removeWidget(tile);
    int placed = 0;
    for (ProductTile* tile : m_tiles) {
        if (tile->isHidden())
            continue;
        m_gridLayout->addWidget(tile, placed / wanted, placed % wanted);
        ++placed;
    }
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, c < wanted ? 1 : 0);
}

void PosView::stockRead(const QList<Product>& products)
{
    // Products are indexed by id so each cached product and tile is looked up once.
    QHash<qint64, Product> fresh;
    for (const Product& product : products)
        fresh.insert(product.id(), product);
    const auto patch = [&fresh](ProductPage& page) {
        for (Product& product : page.products) {
            const auto found = fresh.constFind(product.id());
            if (found != fresh.constEnd())
                product = *found;
        }
    };
    if (m_allProducts)
        patch(*m_allProducts);
    patch(m_shown);
    for (ProductTile* tile : m_tiles) {
        const auto found = fresh.constFind(tile->product().id());
        // Hidden tiles are skipped; showPage sets their product again before they are shown.
        if (!tile->isHidden() && found != fresh.constEnd())
            tile->setProduct(*found);
    }
}

void PosView::toggleShift()
{
    // An open shift is closed only through the counting dialog.
    if (m_session.shiftOpen()) {
        openCloseShiftDialog();
        return;
    }
    try {
        m_session.openShift();
    } catch (const std::exception& error) {
        showError(this, error);
    }
    focusSearch();
}

void PosView::openCashDialog()
{
    // Checked here as well as on the button, because the shortcut works even when the button is
    // hidden.
    if (!m_session.employee() || !m_session.employee()->can(Permission::cash))
        return;
    CashDialog dialog(m_pos, this, this);
    Dialogs::exec(dialog);
    focusSearch();
}

void PosView::openReturnDialog()
{
    openReturnDialogFor(std::nullopt);
}

void PosView::openReturnDialogFor(std::optional<qint64> saleId)
{
    if (!m_session.employee() || !m_session.employee()->can(Permission::returns)) {
        // A scanned receipt code without the permission gets an explanation; the header button and
        // key, which pass no sale, fail without one.
        if (saleId)
            showError(this, QStringLiteral("Это код товарного чека №%1: вернуть покупку может сотрудник с "
                                           "правом на возвраты")
                                .arg(*saleId));
        focusSearch();
        return;
    }
    ReturnDialog dialog(m_pos.returns(), m_hooks.receipts, saleId, this);
    Dialogs::exec(dialog);
    focusSearch();
}

void PosView::openCloseShiftDialog()
{
    // The view is also passed as the widget the dialog shows its messages on.
    CloseShiftDialog dialog(m_session, m_pos, this, this);
    Dialogs::exec(dialog);
    focusSearch();
}

void PosView::pay()
{
    if (!m_session.shiftOpen()) {
        showError(this, QStringLiteral("Сначала откройте смену"));
        return;
    }
    // An empty cart makes the pay key do nothing, without any message.
    if (m_pos.cart().isEmpty())
        return;
    const bool canDiscount = m_session.employee() && m_session.employee()->can(Permission::giveDiscount);
    std::optional<Sale> sale;
    {
        CheckoutDialog checkout(m_pos, canDiscount, this, this);
        Dialogs::exec(checkout);
        sale = checkout.sale();
    }
    if (sale) {
        try {
            const SaleDetails details = m_pos.saleDetails(sale->id());
            ReceiptDialog receipt(m_pos, details, m_hooks.receipts, this, this);
            Dialogs::exec(receipt);
        } catch (const std::exception& error) {
            // The sale is recorded whatever happens to its on-screen receipt.
            showError(this, error);
        }
        m_search->clear();
        // After a sale the cached list is shown again, with stock as stockRead last patched it.
        showAll();
    }
    focusSearch();
}

} // namespace vildo
