#pragma once
// Screens layer: a supplier's account with the statement behind it, and the reconciliation act.

#include "domain/models/models.h"
#include "domain/partners/supplier_account.h"

#include <QDialog>

class QScrollArea;
class QVBoxLayout;

namespace vildo {

class FormPrintService;
class SuppliersViewModel;

// Totals of the account, its overdue part and the newest statement lines, read when the dialog opens
// and again after a payment or a change of requisites made from it.
class SupplierAccountDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int linesShown = 20;

    SupplierAccountDialog(SuppliersViewModel& suppliers, qint64 supplierId, FormPrintService* forms,
                          QWidget* parent = nullptr);

    void printAct();
    void openRequisites();
    void openPayment();
    // Reads the supplier, its account and statement again.
    void reload();

private:
    SuppliersViewModel& m_suppliers;
    qint64 m_supplierId;
    FormPrintService* m_forms;
    Supplier m_supplier;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};

} // namespace vildo
