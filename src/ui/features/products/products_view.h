#pragma once
// Screens layer: the catalogue.

#include "domain/models/models.h"
#include "ui/view_models/inventory_view_model.h"

#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace vildo {

class LabelPrintService;
class PageHeader;
class ProductsTableModel;
class SessionViewModel;

// «Товары»: the active goods or the archive, a search over what is loaded, and the product card,
// label and confirmation dialogs. What the employee may do is read from his rights when the page is
// built; the state holder and the repository check them again on every change.
class ProductsView : public QWidget
{
    Q_OBJECT

public:
    struct Hooks
    {
        LabelPrintService* labels = nullptr;
        // How a row's menu is shown: exec() at the point in the program; tests pick an action.
        std::function<void(QMenu&, QPoint)> runMenu;
        // The pause after the last key before the typed text filters the list.
        int searchDelayMs = 150;
    };

    static constexpr int namesListed = 8;
    // Narrower pages show each product as a two-line card without the category, code and cost columns.
    static constexpr int tableFrom = 760;

    ProductsView(SessionViewModel& session, InventoryViewModel& inventory, Hooks hooks,
                 QWidget* parent = nullptr);

    const ProductsAccess& access() const { return m_access; }
    bool archiveShown() const { return m_archive; }
    QLineEdit* searchField() const { return m_search; }
    QTableView* table() const { return m_table; }
    ProductsTableModel* model() const { return m_model; }

    void showArchive(bool archive);
    void openCard(const std::optional<Product>& product);
    void openLabels(const QList<Product>& products);
    void openRowMenu(int row);
    void archiveProduct(const Product& product);
    void restoreProduct(const Product& product);
    void deleteProducts(const QList<Product>& products);
    // A CSV file chosen through the hook, tried, previewed and saved all at once or not at all.
    void importCatalogue();
    // Applies the typed text at once instead of after the pause.
    void applySearch();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWidth();
    void fitColumns();
    void refresh();
    void refreshHeader();
    void cellClicked(const QModelIndex& index);
    bool confirm(const QString& objectName, const QString& title, const QString& text,
                 const QString& acceptText);

    SessionViewModel& m_session;
    InventoryViewModel& m_inventory;
    Hooks m_hooks;
    ProductsAccess m_access;
    bool m_archive = false;

    PageHeader* m_header = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_labels = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_import = nullptr;
    QWidget* m_switch = nullptr;
    QToolButton* m_activeSegment = nullptr;
    QToolButton* m_archiveSegment = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    QTableView* m_table = nullptr;
    ProductsTableModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace vildo
