#include "ui/view_models/inventory_view_model.h"

#include "data/repositories/vildo_repository.h"

#include <QHash>

namespace vildo {

InventoryViewModel::InventoryViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void InventoryViewModel::readProducts()
{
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
    readProducts();
    emit changed();
}

Product InventoryViewModel::saveProduct(const ProductFields& fields)
{
    Product saved = m_repository.saveProduct(fields);
    load();
    return saved;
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
    if (fresh.isEmpty())
        return;
    QHash<qint64, const Product*> byId;
    for (const Product& product : fresh)
        byId.insert(product.id(), &product);
    bool touched = false;
    for (Product& product : m_activeProducts) {
        if (const Product* newer = byId.value(product.id())) {
            product = *newer;
            touched = true;
        }
    }
    if (touched)
        emit changed();
}

} // namespace vildo
