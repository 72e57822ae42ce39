#pragma once
// Screens layer: the stock documents.

#include "ui/features/shell/shown_page.h"
#include "ui/view_models/inventory_view_model.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;

namespace vildo {

class DocumentsTableModel;
class FormPrintService;
class PageHeader;
class SessionViewModel;

// «Склад»: the latest stock documents, a new document (posted at once or kept as a draft), drafts resumed
// or deleted, a stock count over several days, the primary forms of each document and its cancellation. What the employee may do is read from his rights when the page is built; the state
// holder and the repository check them again on every action. The lists are read again each time the page
// is shown: sales, stock counts and suppliers change them from other pages.
class DocumentsView : public QWidget, public ShownPage
{
    Q_OBJECT

public:
    struct Hooks
    {
        FormPrintService* forms = nullptr;
        // How a row's menu is shown: exec() at the point in the program; tests pick an action.
        std::function<void(QMenu&, QPoint)> runMenu;
        // The supplier list; the «Поставщики» button is there only when this is given.
        std::function<void(QWidget* parent)> openSuppliers;
        // A supplier's УПД file read into a draft receipt; the «Импорт УПД» button is there only when given.
        std::function<void(QWidget* parent)> importUpd;
    };

    DocumentsView(SessionViewModel& session, InventoryViewModel& inventory, Hooks hooks,
                  QWidget* parent = nullptr);

    const DocumentsAccess& access() const { return m_access; }
    QTableView* table() const { return m_table; }
    DocumentsTableModel* model() const { return m_model; }

    void openNewDocument();
    // The draft in the document dialog, to go on with it, post it or keep it again.
    void resumeDraft(qint64 id);
    void deleteDraft(const StockDocument& document);
    // A stock count kept over several days, zone by zone: the newest count draft, or a new one.
    void openStockCount();
    void openRowMenu(int row);
    void printForm(const StockDocument& document, PrintableFormKind kind);
    void cancelDocument(const StockDocument& document);

    void pageShown() override;

private:
    void refresh();
    void cellClicked(const QModelIndex& index);
    void runDocumentDialog(std::optional<qint64> draftId);

    SessionViewModel& m_session;
    InventoryViewModel& m_inventory;
    Hooks m_hooks;
    DocumentsAccess m_access;

    PageHeader* m_header = nullptr;
    QTableView* m_table = nullptr;
    DocumentsTableModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace vildo
