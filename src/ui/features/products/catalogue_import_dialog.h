#pragma once
// Screens layer: bringing a catalogue in from a CSV file.

#include "ui/view_models/catalogue_import_job.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vildo {

// The file as read and tried: its first rows, every line that would be refused, and a button that saves
// all rows at once. Nothing is saved until then, and nothing at all while any line is refused. The check
// and the save run off the window's thread with a progress bar; «Отмена» stops either (a stopped save
// writes nothing), and closes the dialog when nothing runs.
class CatalogueImportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int previewRows = 20;

    CatalogueImportDialog(InventoryViewModel& inventory, const QString& fileName, const QByteArray& bytes,
                          bool showCosts, QWidget* parent = nullptr,
                          AsyncRunner::Mode mode = AsyncRunner::Mode::background);

    int imported() const { return int(m_job->imported()); }
    CatalogueImportJob& job() { return *m_job; }
    void import();

protected:
    void reject() override;

private:
    void render();
    void fillPreview();
    void showErrors(const QList<ImportLineError>& errors);

    InventoryViewModel& m_inventory;
    CatalogueImportJob* m_job;
    bool m_showCosts;
    bool m_previewFilled = false;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorsTitle = nullptr;
    QListWidget* m_errors = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace vildo
