#pragma once
// Screens layer: the suppliers with their settlement position.

#include "domain/models/models.h"
#include "domain/partners/supplier_account.h"
#include "ui/features/shell/shown_page.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace vildo {

class AlertCard;
class FormPrintService;
class PageHeader;
class PartnerListModel;
struct PartnerRow;
class SuppliersViewModel;

// «Поставщики»: the debt in the header, a warning about overdue payments, and one card per supplier
// leading to its account. Every balance comes from the state's one read, never one query per row.
class SuppliersView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    struct Hooks
    {
        FormPrintService* forms = nullptr;
    };

    SuppliersView(SuppliersViewModel& suppliers, Hooks hooks, QWidget* parent = nullptr);

    // The card's texts for one supplier and its account.
    static PartnerRow rowOf(const Supplier& supplier, const SupplierAccount& account);
    // The header's subtitle for the totals.
    static QString subtitleFor(const Money& totalDebt, const Money& totalOverdue);

    PartnerListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    void openNew();
    void openAccount(qint64 supplierId);
    void reload();
    // Receipts and payments may have been recorded elsewhere meanwhile.
    void pageShown() override { reload(); }

private:
    void refresh();

    SuppliersViewModel& m_suppliers;
    Hooks m_hooks;
    PageHeader* m_header = nullptr;
    QPushButton* m_add = nullptr;
    AlertCard* m_overdue = nullptr;
    PartnerListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace vildo
