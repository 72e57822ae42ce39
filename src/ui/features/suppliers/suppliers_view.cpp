/*
 * Shows the suppliers page: a header whose subtitle totals the debt, an alert naming overdue
 * suppliers, and a card list built from each supplier and its account. refresh rebuilds all of
 * this from the suppliers state whenever the state emits changed. reload asks the state to load
 * again, and the page's pageShown hook calls it. Clicking a card opens that supplier's account
 * dialog, and the add button opens a supplier dialog with no existing supplier.
 */
#include "ui/features/suppliers/suppliers_view.h"

#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/dialog_buttons.h"
#include "ui/core/dialogs.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/partners/partner_list.h"
#include "ui/features/suppliers/supplier_account_dialog.h"
#include "ui/features/suppliers/supplier_dialog.h"
#include "ui/view_models/suppliers_view_model.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

SuppliersView::SuppliersView(SuppliersViewModel& suppliers, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_suppliers(suppliers), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("suppliersView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_add = filledButton(QStringLiteral("Поставщик"), QStringLiteral("add"), QStringLiteral("suppliersAdd"),
                         this);
    connect(m_add, &QPushButton::clicked, this, &SuppliersView::openNew);
    m_header = new PageHeader(QStringLiteral("Поставщики"), QString(), {m_add}, this);
    layout->addWidget(m_header);

    m_overdue = new AlertCard(QStringLiteral("schedule"), QStringLiteral("suppliersOverdue"), this);
    layout->addWidget(m_overdue);

    m_model = new PartnerListModel(this);
    m_list = partnerListView(QStringLiteral("suppliersList"), m_model, this);
    // Only a valid index opens an account; the supplier id is read from the row's IdRole.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            openAccount(index.data(PartnerListModel::IdRole).toLongLong());
    });
    layout->addWidget(m_list, 1);
    // The empty label and the list share the remaining space, and refresh shows exactly one of the
    // two.
    m_empty = new QLabel(QStringLiteral("Поставщиков пока нет"), this);
    m_empty->setObjectName(QStringLiteral("suppliersEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    AppTheme::setTone(m_empty, AppTheme::mutedTone);
    layout->addWidget(m_empty, 1);

    connect(&m_suppliers, &SuppliersViewModel::changed, this, &SuppliersView::refresh);
    refresh();
}

PartnerRow SuppliersView::rowOf(const Supplier& supplier, const SupplierAccount& account)
{
    // The subtitle joins only the filled parts. For example, INN "7700" and 30 days of deferral
    // with no phone give "ИНН 7700 · отсрочка 30 дн.".
    PartnerRow row;
    row.id = supplier.id();
    row.title = supplier.name();
    QStringList parts;
    const SupplierRequisites& requisites = supplier.requisites();
    if (!requisites.inn().isEmpty())
        parts << QStringLiteral("ИНН ") + requisites.inn();
    if (!supplier.phone().isEmpty())
        parts << supplier.phone();
    if (requisites.paymentDays() > 0)
        parts << QStringLiteral("отсрочка %1 дн.").arg(requisites.paymentDays());
    row.subtitle = parts.join(QStringLiteral(" · "));
    // The sign of the balance chooses the wording. Zero means settled, positive is a debt, and
    // negative is an advance shown as the moneyText of its negation, so it carries no minus.
    const Money balance = account.balanceMoney();
    if (balance == Money::zero())
        row.position = QStringLiteral("расчёты закрыты");
    else if (balance > Money::zero())
        row.position = QStringLiteral("долг ") + moneyText(balance);
    else
        row.position = QStringLiteral("аванс ") + moneyText(-balance);
    // The alert flag and the limit warning are set independently, so a card can carry both at
    // once.
    row.alert = account.hasOverdue();
    if (account.exceedsCreditLimit())
        row.warning = QStringLiteral("превышен лимит");
    return row;
}

QString SuppliersView::subtitleFor(const Money& totalDebt, const Money& totalOverdue)
{
    // With no debt the overdue total is not shown at all. Otherwise it is appended only when it is
    // non-zero.
    if (totalDebt == Money::zero())
        return QStringLiteral("Задолженности нет");
    QString text = QStringLiteral("Долг ") + moneyText(totalDebt);
    if (totalOverdue != Money::zero())
        text += QStringLiteral(", просрочено ") + moneyText(totalOverdue);
    return text;
}

void SuppliersView::refresh()
{
    m_header->setSubtitle(subtitleFor(m_suppliers.totalDebt(), m_suppliers.totalOverdue()));
    // The alert lists the overdue suppliers' names separated by commas and hides when there are
    // none. Its text is set even while it is hidden.
    QStringList late;
    for (const SupplierAccount& account : m_suppliers.overdue())
        late << account.name;
    m_overdue->setText(QStringLiteral("Просрочены платежи: ") + late.join(QStringLiteral(", ")));
    m_overdue->setVisible(!late.isEmpty());

    QList<PartnerRow> rows;
    for (const Supplier& supplier : m_suppliers.suppliers())
        rows.append(rowOf(supplier, m_suppliers.listedAccount(supplier)));
    // The model receives a whole new list, and the rowCount that follows decides whether the list
    // or the placeholder is visible.
    m_model->setRows(std::move(rows));
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

void SuppliersView::reload()
{
    // A failed load is reported with showError and not rethrown. The page redraws only through the
    // state's changed signal.
    try {
        m_suppliers.load();
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void SuppliersView::openNew()
{
    // No existing supplier is passed, because this is the add button's path.
    SupplierDialog dialog(m_suppliers, std::nullopt, this);
    Dialogs::exec(dialog);
}

void SuppliersView::openAccount(qint64 supplierId)
{
    // The dialog is built and run inside the try, so an exception from either is shown on the page
    // rather than escaping the click handler.
    try {
        SupplierAccountDialog dialog(m_suppliers, supplierId, m_hooks.forms, this);
        Dialogs::exec(dialog);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

} // namespace vildo
