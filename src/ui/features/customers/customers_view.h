#pragma once
// Screens layer: the customers with what each owes or has paid in advance.

#include "domain/models/models.h"
#include "domain/partners/customer_account.h"
#include "ui/features/shell/shown_page.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace vildo {

class CustomersViewModel;
class PageHeader;
class PartnerListModel;
struct PartnerRow;

// «Покупатели»: the debt total, a search by name or phone over the loaded list (after a short pause,
// without a query per key), and one card per customer leading to the account. Everything is read again
// when the page is shown and when a dialog opened from it closes.
class CustomersView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The pause after the last key before the typed text filters the list.
        int searchDelayMs = 150;
    };

    CustomersView(CustomersViewModel& customers, Hooks hooks, QWidget* parent = nullptr);

    static PartnerRow rowOf(const Customer& customer, const CustomerAccount& account);

    PartnerListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    void openNew();
    void openAccount(qint64 customerId);
    void reload();
    // Applies the typed text at once instead of after the pause.
    void applySearch();
    void pageShown() override { reload(); }

private:
    void refresh();

    CustomersViewModel& m_customers;
    Hooks m_hooks;
    PageHeader* m_header = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    PartnerListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace vildo
