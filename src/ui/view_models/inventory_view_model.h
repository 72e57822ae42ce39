#pragma once
// State layer: the goods lists the products, documents and supplier screens show.

#include "domain/documents/document_records.h"
#include "domain/documents/document_type.h"
#include "domain/documents/printable_form.h"
#include "domain/models/models.h"
#include "domain/org/store.h"
#include "domain/stock/catalogue_csv.h"
#include "domain/stock/catalogue_records.h"

#include <QByteArray>

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vildo {

class DocumentEditor;
class StockCount;
class FormPrintService;
class LabelPrintService;
struct LabelTemplate;
class VildoRepository;

// What the logged-in employee may do on the products page; nobody logged in may do nothing.
struct ProductsAccess
{
    bool edit = false;  // "edit_products"
    bool print = false; // "print_labels"
    bool costs = false; // "view_costs"

    static ProductsAccess of(const std::optional<Employee>& employee);
    bool canSelect() const { return edit || print; }
};

// What the logged-in employee may do on the documents page; nobody logged in may do nothing.
struct DocumentsAccess
{
    bool documents = false; // "stock_documents"
    bool costs = false;     // "view_costs"
    bool products = false;  // "edit_products": a code nobody knows may become a new product

    static DocumentsAccess of(const std::optional<Employee>& employee);
};

// Active and archived products for the current search, the latest stock documents and the suppliers.
// Every change goes to the repository first; only when it succeeds are the lists read again and the
// listeners told. A failure passes through unchanged and tells nobody.
class InventoryViewModel : public QObject
{
    Q_OBJECT

public:
    explicit InventoryViewModel(VildoRepository& repository, QObject* parent = nullptr);
    // For the state holders that work beside this one on connections of their own (the catalogue import).
    VildoRepository& repository() { return m_repository; }

    const QList<Product>& activeProducts() const { return m_activeProducts; }
    const QList<Product>& archivedProducts() const { return m_archivedProducts; }
    const QList<StockDocument>& documents() const { return m_documents; }
    const QList<Supplier>& suppliers() const { return m_suppliers; }
    const QString& search() const { return m_search; }

    void load();
    // Reads only the two product lists again, with the new text.
    void setSearch(const QString& text);

    Product saveProduct(const ProductFields& fields);
    // The product card's save: without "view_costs" the card has no purchase price, so an edit keeps
    // the stored one and a new product gets none, whatever the fields say.
    Product saveProductAs(ProductFields fields, const ProductsAccess& access);
    // The label template as last stored.
    LabelTemplate labelTemplate();
    // Needs "print_labels" ("Недостаточно прав для этого действия"); checks the template, stores it, then
    // prints. Returns whether the job was handed over.
    bool printLabels(LabelPrintService& labels, const ProductsAccess& access, const QList<Product>& products,
                     const LabelTemplate& labelTemplate);
    QString generateProductCode();
    void archiveProduct(qint64 id);
    void restoreProduct(qint64 id);
    void deleteProducts(const QList<qint64>& ids);
    // How many sale and document lines name the product; read on each call, not kept.
    ProductUsage productUsage(qint64 id);
    qint64 createDocument(const QList<DocumentLine>& items, const QString& note,
                          std::optional<qint64> supplierId, std::optional<qint64> targetWarehouseId,
                          DocumentType type);
    // A document to type, scan and keep as a draft, over this holder's repository; after it is saved or
    // posted, load() shows it in the list.
    std::unique_ptr<DocumentEditor> documentEditor();
    // A stock count over several days, over this holder's repository.
    std::unique_ptr<StockCount> stockCount();
    // Deletes a draft for good, then the lists again.
    void deleteDraft(qint64 id);
    // The repository's cancellation, then the lists again.
    void cancelDocument(qint64 id, const QString& reason);
    // The forms a document's menu offers. Those whose rows show purchase prices (every form but the stock
    // count's two) only with "view_costs".
    static QList<FormOffer> formsFor(const StockDocument& document, const DocumentsAccess& access);
    // Assembles the chosen form from the document, its lines, its supplier, the shop's requisites and the
    // logged-in employee, and prints it through the print dialog; false when that dialog was cancelled.
    // Rights are read afresh: "Недостаточно прав для этого действия" for a form the employee may not see.
    bool printDocumentForm(FormPrintService& forms, const StockDocument& document, PrintableFormKind kind);
    // Where a transfer may go: every warehouse in use but the current one, the default first, then by name.
    QList<Warehouse> transferTargets();

    // Reads a catalogue file and tries every readable line with a save that is rolled back, so the
    // preview lists what saving would refuse and leaves nothing behind. Without "view_costs" the file's
    // purchase prices are dropped, as the product card drops them.
    CatalogueImportFile previewImport(const QByteArray& bytes);
    // All rows as new products in one transaction, or none; returns the refused lines when none were saved.
    QList<ImportLineError> importProducts(const QList<CatalogueImportRow>& rows);

    Supplier saveSupplier(const QString& name, const QString& note, const QString& phone);
    void archiveSupplier(qint64 id);

    // Puts products read again elsewhere (after a sale, only the sold ones) in place of their old
    // versions in the active list, without reading the catalogue again.
    void updateProducts(const QList<Product>& fresh);

signals:
    void changed();

private:
    void readProducts();

    VildoRepository& m_repository;
    QList<Product> m_activeProducts;
    QList<Product> m_archivedProducts;
    QList<StockDocument> m_documents;
    QList<Supplier> m_suppliers;
    QString m_search;
};

} // namespace vildo
