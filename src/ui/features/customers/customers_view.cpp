/*
 * Shows the customers page: a header with the debt total and an add button, a search field, a list
 * of PartnerRow cards and a label for an empty list. Typing restarts a single-shot timer, and its
 * timeout (or an emptied field) calls applySearch, which runs refresh. refresh filters the already
 * loaded customers with filtered() and rebuilds every row through rowOf. refresh also runs on the
 * view model's changed signal, while reload asks the model to load and reports failures. Both
 * dialogs opened from the page are modal and are followed by reload.
 */
#include "ui/features/customers/customers_view.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/customers/customer_account_dialog.h"
#include "ui/features/customers/customer_dialog.h"
#include "ui/features/partners/partner_list.h"
#include "ui/view_models/customers_view_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vildo {

CustomersView::CustomersView(CustomersViewModel& customers, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_customers(customers), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("customersView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_add = filledButton(QStringLiteral("Покупатель"), QStringLiteral("person_add"),
                         QStringLiteral("customersAdd"), this);
    connect(m_add, &QPushButton::clicked, this, &CustomersView::openNew);
    m_header = new PageHeader(QStringLiteral("Покупатели"), QString(), {m_add}, this);
    layout->addWidget(m_header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("customersSearch"));
    m_search->setPlaceholderText(QStringLiteral("Поиск по имени или телефону"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(materialIcon(QStringLiteral("search"), AppTheme::muted()),
                        QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    // Single-shot and restarted on each key, so only a pause as long as searchDelayMs after the
    // last key filters the list.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(m_hooks.searchDelayMs);
    connect(m_searchTimer, &QTimer::timeout, this, &CustomersView::applySearch);
    // A delay of zero or less filters on every key without the timer.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Emptying the field shows everybody again at once.
        if (text.isEmpty() || m_hooks.searchDelayMs <= 0)
            applySearch();
        else
            m_searchTimer->start();
    });

    m_model = new PartnerListModel(this);
    m_list = partnerListView(QStringLiteral("customersList"), m_model, this);
    // The row's customer id comes from IdRole; clicks outside any row give an invalid index and
    // are ignored.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            openAccount(index.data(PartnerListModel::IdRole).toLongLong());
    });
    // The list and the empty label share the same stretch; refresh shows exactly one of them.
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("customersEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(m_empty, AppTheme::mutedTone);
    layout->addWidget(m_empty, 1);

    // Any changed signal rebuilds the header and rows from the model with the current search text.
    connect(&m_customers, &CustomersViewModel::changed, this, &CustomersView::refresh);
    refresh();
}

// Builds one card: the subtitle joins the phone, a nonzero discount and, only when credit is
// allowed, the limit. The position shows debt as the balance, a negative balance as an advance
// with the sign flipped, and everything else as settled. For example, a balance of −500 reads
// "аванс 500".
PartnerRow CustomersView::rowOf(const Customer& customer, const CustomerAccount& account)
{
    PartnerRow row;
    row.id = customer.id();
    row.title = customer.name();
    QStringList parts;
    if (!customer.phone().isEmpty())
        parts << customer.phone();
    if (customer.discountPercent() > 0)
        parts << QStringLiteral("скидка ") + QString::number(customer.discountPercent(), 'f', 0) +
                     QStringLiteral(" %");
    if (customer.allowsCredit())
        parts << QStringLiteral("лимит ") + customer.creditLimitMoney().format();
    row.subtitle = parts.join(QStringLiteral(" · "));
    const Money balance = account.balanceMoney();
    if (account.isInDebt())
        row.position = QStringLiteral("долг ") + moneyText(balance);
    else if (balance < Money::zero())
        row.position = QStringLiteral("аванс ") + moneyText(-balance);
    else
        row.position = QStringLiteral("расчёты закрыты");
    // Over-limit customers are flagged independently of the position text.
    row.alert = account.isOverLimit();
    return row;
}

void CustomersView::refresh()
{
    const Money total = m_customers.debtTotal();
    // Any nonzero total, including a negative one, is shown as owed; only exactly zero reads as no
    // debts.
    m_header->setSubtitle(total != Money::zero() ? QStringLiteral("Покупатели должны ") + moneyText(total)
                                                 : QStringLiteral("Долгов нет"));
    QList<PartnerRow> rows;
    // Filters with the raw text, while the empty message below checks the trimmed text.
    for (const Customer& customer : m_customers.filtered(m_search->text()))
        rows.append(rowOf(customer, m_customers.listedAccount(customer)));
    m_model->setRows(std::move(rows));
    // A query of only spaces counts as no query here, so an empty result then shows the "no
    // customers yet" text.
    m_empty->setText(!m_search->text().trimmed().isEmpty()
                         ? QStringLiteral("Ничего не найдено")
                         : QStringLiteral("Покупателей пока нет.\nДобавьте тех, кому продаёте в долг или с "
                                          "постоянной скидкой."));
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

void CustomersView::applySearch()
{
    // Stops a pending timeout so a direct call, or an emptied field, does not refresh a second
    // time later.
    m_searchTimer->stop();
    refresh();
}

void CustomersView::reload()
{
    try {
        // On failure the error is shown and the rows already on screen stay as they were.
        m_customers.load();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void CustomersView::openNew()
{
    // The dialog's saved result is not read; the page reloads afterwards whether the user saved or
    // cancelled.
    CustomerDialog card(m_customers, std::nullopt, this);
    Dialogs::exec(card);
    reload();
}

void CustomersView::openAccount(qint64 customerId)
{
    try {
        const std::optional<Customer> customer = m_customers.customerById(customerId);
        // An unknown id returns from the method, so this path skips the reload below.
        if (!customer)
            return;
        CustomerAccountDialog dialog(m_customers, *customer, this);
        Dialogs::exec(dialog);
    } catch (const std::exception& error) {
        showError(this, error);
    }
    // Runs after the dialog closes and also after a caught error.
    reload();
}

} // namespace vildo
