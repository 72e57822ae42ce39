#pragma once
// Screens layer: bringing a catalogue in from a CSV file.

#include "domain/stock/catalogue_csv.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vildo {

// The file as read and tried: its first rows, every line that would be refused, and a button that saves
// all rows at once. Nothing is saved until then, and nothing at all while any line is refused.
class CatalogueImportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int previewRows = 20;

    CatalogueImportDialog(InventoryViewModel& inventory, const QString& fileName,
                          const CatalogueImportFile& file, bool showCosts, QWidget* parent = nullptr);

    int imported() const { return m_imported; }
    void import();

private:
    void showErrors(const QList<ImportLineError>& errors);

    InventoryViewModel& m_inventory;
    CatalogueImportFile m_file;
    int m_imported = 0;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_errorsTitle = nullptr;
    QListWidget* m_errors = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace vildo
