/*
 * Finds the regular customer for the till's receipt and shows him once chosen. The field's Enter
 * runs a lookup through the till's customer state; several matches fill a list whose picked row
 * chooses by id. Esc in the field or list drops the search. Every change of that customer state,
 * and every cart change while a customer is chosen, rebuilds the panel through redraw. Each path
 * that ends the panel's work emits done so the till can take the keys back.
 */
#include "ui/features/pos/customer_panel.h"

#include "core/formatters.h"
#include "ui/features/pos/scan_field.h"
#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/core/snack_bar.h"
#include "ui/view_models/pos_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// Up to six significant digits with a decimal comma, so 2.5 reads "2,5 %" and 10 reads "10 %".
QString percentText(double percent)
{
    return QString::number(percent, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" %");
}

} // namespace

CustomerPanel::CustomerPanel(PosViewModel& pos, QWidget* parent)
    : QFrame(parent), m_pos(pos), m_customer(pos.customer())
{
    setObjectName(QStringLiteral("posCustomer"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    // A card scanned over a half-typed phone replaces it, as a code does in the till's search.
    auto* field = new ScanField(this);
    m_field = field;
    m_field->setObjectName(QStringLiteral("posCustomerField"));
    m_field->setPlaceholderText(QStringLiteral("Покупатель: карта, телефон или имя"));
    m_field->setClearButtonEnabled(true);
    m_field->addAction(materialIcon(QStringLiteral("person"), AppTheme::muted(), 20),
                       QLineEdit::LeadingPosition);
    m_field->setMinimumHeight(36);
    // Both the field and the list are filtered here so Esc can end the search from either.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &CustomerPanel::find);
    layout->addWidget(m_field);

    m_matches = new QListWidget(this);
    m_matches->setObjectName(QStringLiteral("posCustomerMatches"));
    m_matches->setMaximumHeight(120);
    m_matches->installEventFilter(this);
    // Enter on a row and a mouse click both go through pick with the row's index.
    connect(m_matches, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { pick(m_matches->row(item)); });
    connect(m_matches, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(m_matches->row(item)); });
    layout->addWidget(m_matches);

    m_chosen = new QWidget(this);
    auto* chosen = new QHBoxLayout(m_chosen);
    chosen->setContentsMargins(0, 0, 0, 0);
    chosen->setSpacing(10);
    auto* icon = new QLabel(m_chosen);
    icon->setPixmap(materialIcon(QStringLiteral("account_circle"), AppTheme::primary(), 24).pixmap(24, 24));
    chosen->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new QLabel(m_chosen);
    m_name->setObjectName(QStringLiteral("posCustomerName"));
    AppTheme::setTextStyle(m_name, AppTheme::TextStyle::Heading);
    m_name->setWordWrap(true);
    texts->addWidget(m_name);
    m_details = new QLabel(m_chosen);
    m_details->setObjectName(QStringLiteral("posCustomerDetails"));
    m_details->setWordWrap(true);
    AppTheme::setTextStyle(m_details, AppTheme::TextStyle::Label);
    texts->addWidget(m_details);
    chosen->addLayout(texts, 1);
    m_clear = new QToolButton(m_chosen);
    m_clear->setObjectName(QStringLiteral("posCustomerClear"));
    m_clear->setIcon(materialIcon(QStringLiteral("close"), AppTheme::muted(), 20));
    m_clear->setToolTip(QStringLiteral("Продать без покупателя"));
    m_clear->setAutoRaise(true);
    m_clear->setFocusPolicy(Qt::NoFocus);
    // Only the shared state is cleared; the panel redraws when that state reports the change.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_customer.clear(); });
    chosen->addWidget(m_clear, 0, Qt::AlignTop);
    layout->addWidget(m_chosen);

    connect(&m_customer, &TillCustomer::changed, this, &CustomerPanel::redraw);
    // The discount amount shown depends on the cart total, so a cart change redraws only while a
    // customer is chosen.
    connect(&m_pos, &PosViewModel::changed, this, [this] {
        if (m_customer.customer())
            redraw();
    });
    refresh();
}

void CustomerPanel::setKey(const QString& key)
{
    // The cast holds because m_field was created as a ScanField in the constructor.
    static_cast<ScanField*>(m_field)->setKeyHint(key);
    m_field->setToolTip(QStringLiteral("Покупатель (%1): отсканируйте карту или введите телефон").arg(key));
}

void CustomerPanel::refresh()
{
    try {
        // A failure reading the switch is taken as customers being off.
        m_enabled = m_customer.enabled();
    } catch (const std::exception&) {
        m_enabled = false;
    }
    // Switching customers off also drops any chosen customer, so none stays on the receipt.
    if (!m_enabled)
        m_customer.clear();
    redraw();
}

void CustomerPanel::focusField()
{
    if (!m_enabled)
        return;
    // Another customer may be wanted: the field comes back in place of the chosen one.
    m_chosen->hide();
    m_field->show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool CustomerPanel::takeCard(const QString& code)
{
    // Text that is not a customer card code is left for the caller to handle as a product or
    // search.
    if (!m_enabled || !customer_cards::customerIdOf(code))
        return false;
    try {
        m_customer.takeCard(code);
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Returns true even when choosing failed: the code was a card, and its error has already been
    // shown.
    return true;
}

void CustomerPanel::find()
{
    QList<Customer> found;
    try {
        found = m_customer.find(m_field->text());
    } catch (const std::exception& error) {
        showError(this, error);
        m_field->selectAll();
        return;
    }
    // With no match, done is emitted and the field keeps its text.
    if (found.isEmpty()) {
        emit done();
        return;
    }
    // A single match needs no list: the field is cleared and the till gets the keys back.
    if (found.size() == 1) {
        m_field->clear();
        emit done();
        return;
    }
    m_matches->clear();
    for (const Customer& customer : found) {
        const QString text = customer.phone().isEmpty()
                                 ? customer.name()
                                 : customer.name() + QStringLiteral(" · ") + customer.phone();
        auto* item = new QListWidgetItem(text, m_matches);
        // The customer's id rides on the row so pick can choose him without looking the text up
        // again.
        item->setData(Qt::UserRole, customer.id());
    }
    m_matches->setCurrentRow(0);
    m_matches->show();
    // The first row is current and the list has the focus, so arrows and Enter pick without the
    // mouse.
    m_matches->setFocus(Qt::OtherFocusReason);
}

void CustomerPanel::pick(int row)
{
    QListWidgetItem* item = m_matches->item(row);
    if (!item)
        return;
    try {
        // A failed choice returns before clearing the field, so the cashier still sees what was
        // typed.
        m_customer.choose(item->data(Qt::UserRole).toLongLong());
    } catch (const std::exception& error) {
        showError(this, error);
        return;
    }
    m_field->clear();
    emit done();
}

bool CustomerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == m_field || watched == m_matches)) {
        // redraw then hides the match list and shows the field, or the chosen customer if one is
        // still set.
        m_field->clear();
        redraw();
        emit done();
        // The Esc is consumed so it goes no further than the panel.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CustomerPanel::redraw()
{
    // The list is emptied on every redraw, so an open list of matches never survives one.
    setVisible(m_enabled);
    const std::optional<Customer>& customer = m_customer.customer();
    const std::optional<CustomerAccount>& account = m_customer.account();
    m_matches->hide();
    m_matches->clear();
    // The field and the chosen customer take turns: exactly one shows while the panel is on.
    m_field->setVisible(!customer);
    m_chosen->setVisible(customer.has_value());
    // Without the account, the chosen block shows whatever name and details it last had.
    if (!customer || !account)
        return;
    m_name->setText(customer->name());
    QStringList parts;
    if (customer->discountPercent() > 0) {
        const Money discount = m_customer.discountOn(m_pos.totalMoney());
        parts << QStringLiteral("скидка ") + percentText(customer->discountPercent()) +
                     (discount > Money() ? QStringLiteral(": −") + moneyText(discount) : QString());
    }
    if (account->isInDebt())
        parts << QStringLiteral("долг ") + moneyText(account->balanceMoney());
    else if (account->hasAdvance())
        parts << QStringLiteral("аванс ") + moneyText(Money() - account->balanceMoney());
    if (customer->allowsCredit())
        parts << QStringLiteral("в долг ещё до ") + moneyText(account->availableCreditMoney());
    else
        parts << QStringLiteral("без долга");
    m_details->setText(parts.join(QStringLiteral(" · ")));
    AppTheme::setTone(m_details, account->isOverLimit() ? AppTheme::errorTone : AppTheme::mutedTone);
}

} // namespace vildo
