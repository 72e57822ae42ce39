/*
 * Keeps the active suppliers and their debt accounts as read from the repository, with a hash from
 * supplier id to each account's position so a list row finds its balance without a search. load()
 * reads both lists first and only then replaces them and rebuilds the index, so the three always
 * match. save() and pay() check the right, write through the repository and only then call load();
 * a throw skips the reload and the change signal. Single accounts and statements are read afresh
 * on each call, and the reconciliation act reuses the statement with its dates narrowed to its
 * operations and today.
 */
#include "ui/view_models/suppliers_view_model.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/form_print_service.h"
#include "domain/documents/form_builder.h"

namespace vildo {

SuppliersViewModel::SuppliersViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

QList<SupplierAccount> SuppliersViewModel::overdue() const
{
    QList<SupplierAccount> found;
    for (const SupplierAccount& account : m_debts)
        if (account.hasOverdue())
            found.append(account);
    return found;
}

// Balances at or below zero, such as advances, are skipped, so they never offset what the shop
// owes other suppliers.
Money SuppliersViewModel::totalDebt() const
{
    Money total;
    for (const SupplierAccount& account : m_debts)
        if (account.balanceMoney() > Money::zero())
            total = total + account.balanceMoney();
    return total;
}

Money SuppliersViewModel::totalOverdue() const
{
    Money total;
    // Every account's overdue part is added as it stands, without the positive-balance filter that
    // totalDebt applies.
    for (const SupplierAccount& account : m_debts)
        total = total + account.overdue;
    return total;
}

void SuppliersViewModel::load()
{
    // Both are read before either is replaced, so a failed read leaves the lists as they were.
    QList<Supplier> suppliers = m_repository.listSuppliers();
    QList<SupplierAccount> debts = m_repository.supplierDebts();
    m_suppliers = std::move(suppliers);
    m_debts = std::move(debts);
    // The index holds positions in the new m_debts, so it must be rebuilt after the swap; old
    // positions would send listedAccount to the wrong account or past the end.
    m_debtIndex.clear();
    for (qsizetype i = 0; i < m_debts.size(); ++i)
        m_debtIndex.insert(m_debts.at(i).supplierId, i);
    emit changed();
}

SupplierAccount SuppliersViewModel::listedAccount(const Supplier& supplier) const
{
    const auto found = m_debtIndex.constFind(supplier.id());
    if (found != m_debtIndex.cend())
        return m_debts.at(*found);
    // Only id, name and credit limit are filled in; every other field keeps SupplierAccount's
    // defaults, which is how a supplier with no debt row shows as settled.
    SupplierAccount settled;
    settled.supplierId = supplier.id();
    settled.name = supplier.name();
    settled.creditLimit = supplier.requisites().creditLimitMoney();
    return settled;
}

SupplierAccount SuppliersViewModel::accountOf(qint64 supplierId)
{
    return m_repository.supplierAccount(supplierId);
}

SupplierStatement SuppliersViewModel::statement(qint64 supplierId)
{
    return m_repository.supplierStatement(supplierId);
}

std::optional<Supplier> SuppliersViewModel::supplierById(qint64 supplierId)
{
    return m_repository.supplierById(supplierId);
}

void SuppliersViewModel::requireManager() const
{
    const std::optional<Employee> actor = m_repository.loggedInEmployee();
    // Nobody logged in is refused the same way as an employee without the right.
    if (!actor || !actor->can(Permission::manageSuppliers))
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
}

Supplier SuppliersViewModel::save(std::optional<qint64> id, const QString& name, const QString& note,
                                  const QString& phone, const SupplierRequisites& requisites)
{
    requireManager();
    Supplier saved = m_repository.saveSupplier(id, name, note, phone, requisites);
    // Reached only when the save succeeded; the reload reads both lists again and emits changed.
    load();
    return saved;
}

qint64 SuppliersViewModel::pay(Money amount, SupplierPaymentKind kind, PaymentMethod method,
                               const QString& note, const QDateTime& paidAt, qint64 supplierId)
{
    requireManager();
    const qint64 id = m_repository.paySupplier(amount, kind, method, note, paidAt, supplierId);
    // As with save, a failed payment throws before this reload, so the lists keep what they
    // showed.
    load();
    return id;
}

PrintableForm SuppliersViewModel::reconciliationAct(qint64 supplierId)
{
    // The act shows every settlement with the supplier: the same right as the page itself.
    requireManager();
    // The supplier is read first, so an unknown id fails with its own message before the statement
    // is fetched.
    const std::optional<Supplier> supplier = m_repository.supplierById(supplierId);
    if (!supplier)
        throw UserError(QStringLiteral("Поставщик не найден"));
    SupplierStatement statement = m_repository.supplierStatement(supplierId);
    // The statement runs over all time; printed as it stands, the act would be dated 31.12.9999 "for the
    // period from 01.01.0001". It covers the days of its first and last operations and ends today.
    const QDateTime now = m_repository.clock().now();
    // Example: first operation on the 5th at 14:30, last on the 20th, now the 1st of the next
    // month: from is the 5th at 00:00 and to is now. An empty statement runs from today at 00:00
    // to now; a last line later than now ends the act at that line.
    statement.from = statement.lines.isEmpty() ? QDateTime(now.date(), QTime(0, 0))
                                               : QDateTime(statement.lines.first().at.date(), QTime(0, 0));
    statement.to =
        statement.lines.isEmpty() || statement.lines.last().at < now ? now : statement.lines.last().at;
    const FormBuilder builder;
    return builder.reconciliationAct(builder.partyFrom(*supplier),
                                     builder.organizationFrom(m_repository.shopRequisites()), statement);
}

bool SuppliersViewModel::printReconciliationAct(FormPrintService& forms, qint64 supplierId)
{
    // The act is built, and the right checked, before the printer settings are read, so a refusal
    // throws before any print dialog.
    const PrintableForm form = reconciliationAct(supplierId);
    return forms.printForm(form, m_repository.printerSettings());
}

QDate SuppliersViewModel::today() const
{
    return m_repository.clock().now().date();
}

QDateTime SuppliersViewModel::now() const
{
    return m_repository.clock().now();
}

} // namespace vildo
