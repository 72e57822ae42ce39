#pragma once
// Screens layer: typing, scanning and posting a stock document, or keeping it as a draft.

#include "domain/documents/document_records.h"
#include "domain/documents/document_type.h"
#include "ui/core/quantity_field.h"
#include "ui/view_models/document_editor.h"
#include "ui/view_models/inventory_view_model.h"

#include <QDialog>
#include <QList>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vildo {

class ReceiptLineFields;

// «Новый складской документ» (or a draft resumed): the type, for a transfer the target warehouse, the
// supplier's invoice number and date for goods bought or sent back, the lines entered one by one or
// scanned anywhere in the dialog (a receipt's line with its batch, sell-by date and VAT), the supplier, a
// comment, and the total as the lines stand. A code nobody knows offers the product card with the code
// filled. Without "view_costs" there is no purchase field, no cost in the lines and no total: the
// products' purchase prices are used as they stand.
class DocumentDialog : public QDialog
{
    Q_OBJECT

public:
    DocumentDialog(InventoryViewModel& inventory, const DocumentsAccess& access, QWidget* parent = nullptr,
                   std::optional<qint64> draftId = std::nullopt);
    ~DocumentDialog() override;

    DocumentType type() const { return m_editor->type(); }
    const QList<DocumentLine>& lines() const { return m_editor->lines(); }
    DocumentEditor& editor() { return *m_editor; }
    // What the document would be posted with now.
    Money total() const { return m_editor->total(); }
    // The id of the document made, once it has been posted.
    std::optional<qint64> created() const { return m_created; }
    // The draft's id once it has been saved as one (and the dialog closed by that).
    std::optional<qint64> savedDraft() const { return m_savedDraft; }

    void setType(DocumentType type);
    void chooseProduct(qint64 productId);
    void addLine();
    void removeLine(qint64 productId);
    // Loads the line into the entry fields, where «+» puts it back changed.
    void editLine(int index);
    void scanned(const QString& code);
    void post();
    void saveDraft();

    // Types whose lines carry a purchase cost typed by the user, and a supplier.
    static bool bought(DocumentType type);

private:
    void buildHeader(QVBoxLayout* layout);
    void buildEntry(QVBoxLayout* layout);
    void productChosen(int index);
    std::optional<Product> chosenProduct() const;
    void addProductChoice(const Product& product);
    void createProductFor(const QString& code);
    void refreshType();
    void refreshLines();
    // The header fields into the editor before it saves or posts.
    void takeHeader();
    void showError(const QString& text);

    InventoryViewModel& m_inventory;
    DocumentsAccess m_access;
    std::unique_ptr<DocumentEditor> m_editor;
    QList<Product> m_products;
    std::optional<qint64> m_created;
    std::optional<qint64> m_savedDraft;
    QString m_startError;

    QComboBox* m_typeBox = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_targetBlock = nullptr;
    QComboBox* m_target = nullptr;
    QWidget* m_invoiceBlock = nullptr;
    QLineEdit* m_invoiceNumber = nullptr;
    QDateEdit* m_invoiceDate = nullptr;
    QComboBox* m_product = nullptr;
    QLabel* m_quantityCaption = nullptr;
    // A count starts at the stock the books hold; taken as it stands, it is that stock exactly.
    QuantityField m_quantity;
    QWidget* m_costBlock = nullptr;
    QLineEdit* m_cost = nullptr;
    ReceiptLineFields* m_lineFields = nullptr;
    QLabel* m_scanHint = nullptr;
    QWidget* m_linesBox = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QWidget* m_supplierBlock = nullptr;
    QComboBox* m_supplier = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_draft = nullptr;
    QPushButton* m_post = nullptr;
};

} // namespace vildo
