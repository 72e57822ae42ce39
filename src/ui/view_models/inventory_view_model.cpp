/*
 * Serves the goods pages from one repository: active and archived products for the current search,
 * stock documents and suppliers. Most changes call the repository and then load, which reads all
 * four lists into locals before replacing any and emits changed once; setSearch reads only the
 * products again. The Access structs turn the logged-in employee's permissions into flags that
 * saveProductAs, printLabels, formsFor and the catalogue import use to drop purchase prices or
 * refuse an action. Document editing and stock counts are handed out as separate objects over the
 * same repository.
 */
#include "ui/view_models/inventory_view_model.h"

#include "ui/view_models/document_editor.h"
#include "ui/view_models/stock_count.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/form_print_service.h"
#include "data/services/label_print_service.h"
#include "domain/settings/label_template.h"

#include "domain/documents/form_builder.h"

#include <QHash>

#include <algorithm>

namespace vildo {

InventoryViewModel::InventoryViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void InventoryViewModel::readProducts()
{
    // Both lists are read before either is assigned, so a failed second read leaves the old pair
    // in place.
    QList<Product> active = m_repository.listProducts(m_search);
    QList<Product> archived = m_repository.listProducts(m_search, true);
    m_activeProducts = std::move(active);
    m_archivedProducts = std::move(archived);
}

void InventoryViewModel::load()
{
    // Everything is read before anything is replaced, so a failed read leaves the lists as they were.
    QList<Product> active = m_repository.listProducts(m_search);
    QList<Product> archived = m_repository.listProducts(m_search, true);
    QList<StockDocument> documents = m_repository.listDocuments();
    QList<Supplier> suppliers = m_repository.listSuppliers();
    m_activeProducts = std::move(active);
    m_archivedProducts = std::move(archived);
    m_documents = std::move(documents);
    m_suppliers = std::move(suppliers);
    emit changed();
}

void InventoryViewModel::setSearch(const QString& text)
{
    m_search = text;
    // If the read throws, m_search already holds the new text while the lists keep the old results
    // and no signal is sent.
    readProducts();
    emit changed();
}

Product InventoryViewModel::saveProduct(const ProductFields& fields)
{
    Product saved = m_repository.saveProduct(fields);
    // Returns the product from the repository's write, not from the list read again.
    load();
    return saved;
}

ProductsAccess ProductsAccess::of(const std::optional<Employee>& employee)
{
    // Nobody logged in: every flag stays false.
    if (!employee)
        return {};
    return {.edit = employee->can(Permission::editProducts),
            .print = employee->can(Permission::printLabels),
            .costs = employee->can(Permission::viewCosts)};
}

Product InventoryViewModel::saveProductAs(ProductFields fields, const ProductsAccess& access)
{
    // Without view_costs the incoming cost is discarded: a new product gets Money(), an existing
    // one its stored cost.
    if (!access.costs) {
        fields.cost = Money();
        if (fields.id) {
            // When the repository returns nothing for the id, the cost comes from the archived
            // list held here; an id in neither keeps Money().
            const QList<Product> stored = m_repository.productsByIds({*fields.id});
            if (!stored.isEmpty())
                fields.cost = stored.first().costMoney();
            else
                for (const Product& product : m_archivedProducts)
                    if (product.id() == *fields.id)
                        fields.cost = product.costMoney();
        }
    }
    return saveProduct(fields);
}

LabelTemplate InventoryViewModel::labelTemplate()
{
    return m_repository.labelTemplate();
}

bool InventoryViewModel::printLabels(LabelPrintService& labels, const ProductsAccess& access,
                                     const QList<Product>& products, const LabelTemplate& labelTemplate)
{
    // The flag comes from the caller, not from a fresh read of the employee.
    if (!access.print)
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
    // An empty string from dialogError means the template passes.
    const QString refused = labelTemplate.dialogError();
    if (!refused.isEmpty())
        throw UserError(refused);
    // Stored before printing, so the template is kept even when printing returns false or throws.
    m_repository.saveLabelTemplate(labelTemplate);
    return labels.printLabels(products, m_repository.printerSettings(), labelTemplate);
}

QString InventoryViewModel::generateProductCode()
{
    return m_repository.generateUniqueProductCode();
}

void InventoryViewModel::archiveProduct(qint64 id)
{
    m_repository.archiveProduct(id);
    load();
}

void InventoryViewModel::restoreProduct(qint64 id)
{
    m_repository.restoreProduct(id);
    load();
}

void InventoryViewModel::deleteProducts(const QList<qint64>& ids)
{
    m_repository.deleteProducts(ids);
    load();
}

ProductUsage InventoryViewModel::productUsage(qint64 id)
{
    return m_repository.productUsage(id);
}

qint64 InventoryViewModel::createDocument(const QList<DocumentLine>& items, const QString& note,
                                          std::optional<qint64> supplierId,
                                          std::optional<qint64> targetWarehouseId, DocumentType type)
{
    const qint64 id = m_repository.createDocument(items, note, supplierId, targetWarehouseId, type);
    load();
    return id;
}

Supplier InventoryViewModel::saveSupplier(const QString& name, const QString& note, const QString& phone)
{
    // Always a new supplier, since no id is passed.
    Supplier saved = m_repository.saveSupplier(std::nullopt, name, note, phone);
    load();
    return saved;
}

void InventoryViewModel::archiveSupplier(qint64 id)
{
    m_repository.archiveSupplier(id);
    load();
}

void InventoryViewModel::updateProducts(const QList<Product>& fresh)
{
    // An empty list returns at once, with no signal.
    if (fresh.isEmpty())
        return;
    // The pointers point into fresh, which is not changed while they are used.
    QHash<qint64, const Product*> byId;
    for (const Product& product : fresh)
        byId.insert(product.id(), &product);
    bool touched = false;
    // Only the active list is touched, and only products already in it: fresh ids 3 and 9 with
    // only 3 listed replaces 3 and ignores 9.
    for (Product& product : m_activeProducts) {
        if (const Product* newer = byId.value(product.id())) {
            product = *newer;
            touched = true;
        }
    }
    if (touched)
        emit changed();
}

DocumentsAccess DocumentsAccess::of(const std::optional<Employee>& employee)
{
    if (!employee)
        return {};
    return {.documents = employee->can(Permission::stockDocuments),
            .costs = employee->can(Permission::viewCosts),
            .products = employee->can(Permission::editProducts)};
}

std::unique_ptr<DocumentEditor> InventoryViewModel::documentEditor()
{
    // The editor has no parent and is owned by the caller; the repository it refers to must
    // outlive it.
    return std::make_unique<DocumentEditor>(m_repository);
}

std::unique_ptr<StockCount> InventoryViewModel::stockCount()
{
    return std::make_unique<StockCount>(m_repository);
}

void InventoryViewModel::deleteDraft(qint64 id)
{
    m_repository.deleteDocumentDraft(id);
    load();
}

void InventoryViewModel::cancelDocument(qint64 id, const QString& reason)
{
    m_repository.cancelDocument(id, reason);
    load();
}

QList<FormOffer> InventoryViewModel::formsFor(const StockDocument& document, const DocumentsAccess& access)
{
    QList<FormOffer> offered;
    if (!access.documents)
        return offered;
    // The offers come from the document's type and are then narrowed by the access flags.
    for (const FormOffer& offer : formsOfferedFor(document.type())) {
        // The stock count's forms are priced at retail; every other form lists purchase prices.
        const bool retail = offer.kind == PrintableFormKind::inventoryList ||
                            offer.kind == PrintableFormKind::matchingStatement;
        // E.g. without view_costs an inventoryList offer is kept and a deliveryNote offer dropped.
        if (retail || access.costs)
            offered << offer;
    }
    return offered;
}

bool InventoryViewModel::printDocumentForm(FormPrintService& forms, const StockDocument& document,
                                           PrintableFormKind kind)
{
    const std::optional<Employee> employee = m_repository.loggedInEmployee();
    const QList<FormOffer> offered = formsFor(document, DocumentsAccess::of(employee));
    // Rights are read afresh instead of trusting the caller's flags, and a kind not offered for
    // this document's type is refused with the same message.
    if (std::none_of(offered.cbegin(), offered.cend(), [kind](const FormOffer& o) { return o.kind == kind; }))
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));

    const FormBuilder builder;
    const FormParty organization = builder.organizationFrom(m_repository.shopRequisites());
    const QList<DocumentItem> lines = m_repository.documentItems(document.id());
    std::optional<FormParty> supplier;
    if (const std::optional<Supplier> found = m_repository.documentSupplier(document.id()))
        supplier = builder.partyFrom(*found);
    const QString employeeName = employee ? employee->name() : QString();
    PrintableForm form;
    switch (kind) {
    case PrintableFormKind::deliveryNote:
        form = builder.deliveryNote(supplier, document, lines, organization, employeeName);
        break;
    case PrintableFormKind::supplierReturnNote:
        form = builder.supplierReturnNote(supplier, document, lines, organization, employeeName);
        break;
    case PrintableFormKind::writeOffAct:
        form = builder.writeOffAct(document, lines, organization, employeeName);
        break;
    case PrintableFormKind::inventoryList:
        form = builder.inventoryList(document, lines, organization, employeeName);
        break;
    case PrintableFormKind::matchingStatement:
        // The matching statement is built from the count's differences, not from its lines.
        form = builder.matchingStatement(document, m_repository.inventoryDifferences(document.id()),
                                         organization, employeeName);
        break;
    case PrintableFormKind::purchaseOrder:
        // The order is numbered by the document's number, or by its id when the number is empty:
        // id 42 with no number prints as 42.
        form = builder.purchaseOrder(
            supplier, document.createdAt(), lines, document.note(),
            document.number().isEmpty() ? QString::number(document.id()) : document.number(), organization);
        break;
    // Any kind without a builder here is refused with the rights message.
    default:
        throw UserError(QStringLiteral("Недостаточно прав для этого действия"));
    }
    return forms.printForm(form, m_repository.printerSettings());
}

QList<Warehouse> InventoryViewModel::transferTargets()
{
    const qint64 current = m_repository.currentWarehouseId();
    QList<Warehouse> targets = m_repository.listWarehouses();
    // Only the current warehouse is removed; the rest keep the repository's order.
    targets.removeIf([current](const Warehouse& warehouse) { return warehouse.id() == current; });
    return targets;
}

namespace {

// As on the product card: without "view_costs" nobody sets a purchase price, from a file either.
QList<CatalogueImportRow> withCostsAllowed(QList<CatalogueImportRow> rows,
                                           const std::optional<Employee>& employee)
{
    // Without the right, the cost is cleared on every row, whatever the file held.
    if (!ProductsAccess::of(employee).costs)
        for (CatalogueImportRow& row : rows)
            row.fields.cost = Money();
    return rows;
}

} // namespace

CatalogueImportFile InventoryViewModel::previewImport(const QByteArray& bytes)
{
    CatalogueImportFile file = readCatalogueCsv(bytes);
    // A file with no readable rows is returned as read, with no trial save.
    if (file.rows.isEmpty())
        return file;
    file.rows = withCostsAllowed(file.rows, m_repository.loggedInEmployee());
    // The trial save's refusals are added after the file's own read errors.
    file.errors << m_repository.importProducts(file.rows, true);
    // Stable, so the errors come in line order and two errors of one line keep their order, read
    // errors first.
    std::stable_sort(file.errors.begin(), file.errors.end(),
                     [](const ImportLineError& a, const ImportLineError& b) { return a.line < b.line; });
    return file;
}

QList<ImportLineError> InventoryViewModel::importProducts(const QList<CatalogueImportRow>& rows)
{
    const QList<ImportLineError> refused =
        m_repository.importProducts(withCostsAllowed(rows, m_repository.loggedInEmployee()), false);
    // The lists are read again only when nothing was refused; otherwise they stay as they were and
    // no signal is sent.
    if (refused.isEmpty())
        load();
    return refused;
}

} // namespace vildo
