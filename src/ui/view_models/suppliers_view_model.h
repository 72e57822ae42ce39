#pragma once
// State layer: the suppliers with their settlement position, behind the suppliers page and its dialogs.

#include "domain/documents/printable_form.h"
#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/partners/supplier_account.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <optional>

namespace vildo {

class FormPrintService;
class VildoRepository;

// The active suppliers and the accounts of those with a non-zero balance. Changes go to the repository
// first; only when they succeed are the lists read again and the listeners told, so a failure passes
// through unchanged and leaves the lists as they were. Changes and the reconciliation act need
// "manage_suppliers", checked here against the employee as stored now and again by the repository.
class SuppliersViewModel : public QObject
{
    Q_OBJECT

public:
    explicit SuppliersViewModel(VildoRepository& repository, QObject* parent = nullptr);

    const QList<Supplier>& suppliers() const { return m_suppliers; }
    const QList<SupplierAccount>& debts() const { return m_debts; }
    // The accounts of debts with an overdue part, in the order of debts.
    QList<SupplierAccount> overdue() const;
    // What the shop owes; advances do not reduce it.
    Money totalDebt() const;
    Money totalOverdue() const;

    // Two reads, however many suppliers: the list and every balance at once.
    void load();
    // The account a list row shows, from what load() read: a supplier not among the debts is settled.
    SupplierAccount listedAccount(const Supplier& supplier) const;

    // Read afresh on every call.
    SupplierAccount accountOf(qint64 supplierId);
    SupplierStatement statement(qint64 supplierId);
    std::optional<Supplier> supplierById(qint64 supplierId);

    Supplier save(std::optional<qint64> id, const QString& name, const QString& note, const QString& phone,
                  const SupplierRequisites& requisites);
    // Booked for the logged-in employee, in his open shift.
    qint64 pay(Money amount, SupplierPaymentKind kind, PaymentMethod method, const QString& note,
               const QDateTime& paidAt, qint64 supplierId);

    // The act over the supplier's whole statement, with the shop's requisites from the settings.
    PrintableForm reconciliationAct(qint64 supplierId);
    // Returns whether the job was handed over (false when the print dialog was cancelled).
    bool printReconciliationAct(FormPrintService& forms, qint64 supplierId);

    // The local day and moment on the repository's clock.
    QDate today() const;
    QDateTime now() const;

signals:
    void changed();

private:
    void requireManager() const;

    VildoRepository& m_repository;
    QList<Supplier> m_suppliers;
    QList<SupplierAccount> m_debts;
    QHash<qint64, qsizetype> m_debtIndex; // supplier id -> index in m_debts
};

} // namespace vildo
