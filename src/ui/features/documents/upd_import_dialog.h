#pragma once

// Screens layer: the matching step of a УПД import — the file's lines against the shop's goods, each line's
// product confirmed, picked or created, then the draft receipt saved.

#include <QDialog>
#include <QList>

#include "domain/models/models.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vildo {

class InventoryViewModel;
class UpdImportLinesModel;
class UpdImportViewModel;

class UpdImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdImportDialog(UpdImportViewModel& import, QWidget* parent = nullptr);

    // The row whose product the choice below the table sets.
    void selectLine(int line);

private:
    void refresh();
    void fillChoices();
    void choiceActivated(int index);
    void search();
    void save();

    UpdImportViewModel& m_import;
    UpdImportLinesModel* m_model = nullptr;
    QLabel* m_invoice = nullptr;
    QLabel* m_supplier = nullptr;
    QLabel* m_earlier = nullptr;
    QLabel* m_reading = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_lineTitle = nullptr;
    QComboBox* m_choice = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_confirm = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_remaining = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    int m_line = -1;
    // The products the choice offers, in its order, after any placeholder.
    QList<Product> m_offered;
    QList<Product> m_found;
};

// The «Импорт УПД» button's work: a file chosen, read and matched, the dialog run, the new draft listed.
void runUpdImport(InventoryViewModel& inventory, QWidget* parent);

} // namespace vildo
