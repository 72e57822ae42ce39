#pragma once
// Screens layer: quick adding and archiving of suppliers from the documents screen.

#include <QDialog>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vildo {

class InventoryViewModel;

// «Поставщики»: a name, a phone and a comment to add one, and the catalogue's suppliers, each with a
// button that archives it at once.
class SuppliersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SuppliersDialog(InventoryViewModel& inventory, QWidget* parent = nullptr);

    void add();
    void archive(qint64 supplierId);

private:
    void refresh();

    InventoryViewModel& m_inventory;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

} // namespace vildo
