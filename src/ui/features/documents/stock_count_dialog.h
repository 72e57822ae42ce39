#pragma once
// Screens layer: a stock count over several days, zone by zone, with the scanner.

#include "ui/core/quantity_field.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/stock_count.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace vildo {

class CountedTableModel;
class UncountedTableModel;

// «Пересчёт по зонам»: the zone being counted, each scan +1 (anywhere in the window) or a typed quantity,
// what was counted against the books; saved to go on another day; at the end the goods no zone counted,
// each left as it is or counted as zero, and the whole count posted as one stock count.
class StockCountDialog : public QDialog
{
    Q_OBJECT

public:
    StockCountDialog(InventoryViewModel& inventory, const DocumentsAccess& access,
                     std::optional<qint64> draftId = std::nullopt, QWidget* parent = nullptr);

    StockCount& count() { return *m_count; }
    CountedTableModel* countedModel() const { return m_counted; }
    UncountedTableModel* uncountedModel() const { return m_uncounted; }
    // The stock count posted, once it is.
    std::optional<qint64> posted() const { return m_posted; }

    void setZone(const QString& zone);
    void scanned(const QString& code);
    // The typed quantity for the chosen product in the current zone.
    void recordTyped();
    void saveForLater();
    // To the list of what no zone counted.
    void finish();
    void post();

private:
    void refresh();
    void showError(const QString& text);

    InventoryViewModel& m_inventory;
    DocumentsAccess m_access;
    std::unique_ptr<StockCount> m_count;
    std::optional<qint64> m_posted;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_state = nullptr;
    QComboBox* m_zone = nullptr;
    QComboBox* m_product = nullptr;
    QuantityField m_quantity;
    QLabel* m_lastScan = nullptr;
    QTableView* m_countedTable = nullptr;
    CountedTableModel* m_counted = nullptr;
    UncountedTableModel* m_uncounted = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_finish = nullptr;
};

} // namespace vildo
