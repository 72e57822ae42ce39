#pragma once
// Screens layer: creating a stock document, which is posted at once.

#include "domain/documents/document_records.h"
#include "domain/documents/document_type.h"
#include "ui/core/quantity_field.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vildo {

// «Новый складской документ»: the type, for a transfer the target warehouse, the lines entered one by
// one, the supplier for goods bought or sent back, a comment, and the total as the lines stand. Without
// "view_costs" there is no purchase field, no cost in the lines and no total: the products' purchase
// prices are used as they stand.
class DocumentDialog : public QDialog
{
    Q_OBJECT

public:
    DocumentDialog(InventoryViewModel& inventory, const DocumentsAccess& access, QWidget* parent = nullptr);

    DocumentType type() const { return m_type; }
    const QList<DocumentLine>& lines() const { return m_lines; }
    // What the document would be posted with now.
    Money total() const;
    // The id of the document made, once it has been posted.
    std::optional<qint64> created() const { return m_created; }

    void setType(DocumentType type);
    void chooseProduct(qint64 productId);
    void addLine();
    void removeLine(qint64 productId);
    void post();

    // Types whose lines carry a purchase cost typed by the user, and a supplier.
    static bool bought(DocumentType type);

private:
    void productChosen(int index);
    std::optional<Product> chosenProduct() const;
    void refreshType();
    void refreshLines();
    void showError(const QString& text);

    InventoryViewModel& m_inventory;
    DocumentsAccess m_access;
    DocumentType m_type = DocumentType::receipt;
    QList<Product> m_products;
    QList<DocumentLine> m_lines;
    std::optional<qint64> m_created;

    QComboBox* m_typeBox = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_targetBlock = nullptr;
    QComboBox* m_target = nullptr;
    QComboBox* m_product = nullptr;
    QLabel* m_quantityCaption = nullptr;
    // A count starts at the stock the books hold; taken as it stands, it is that stock exactly.
    QuantityField m_quantity;
    QWidget* m_costBlock = nullptr;
    QLineEdit* m_cost = nullptr;
    QWidget* m_linesBox = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QWidget* m_supplierBlock = nullptr;
    QComboBox* m_supplier = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_post = nullptr;
};

} // namespace vildo
