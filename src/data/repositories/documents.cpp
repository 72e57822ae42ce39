// Stock documents: creation with numbering, the readers, and the movement journal they write.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <cmath>

namespace vildo {

namespace {

constexpr int documentListLimit = 500;

} // namespace

// -------------------------------------------------------------------------------------------- Creation

qint64 VildoRepository::createDocument(const QList<DocumentLine>& items, const QString& note,
                                       std::optional<qint64> supplierId,
                                       std::optional<qint64> targetWarehouseId, DocumentType type)
{
    _requirePermission(Permission::stockDocuments);
    if (!allDocumentTypes().contains(type))
        throw UserError(QStringLiteral("Неверный тип документа"));
    if (items.isEmpty())
        throw UserError(QStringLiteral("Добавьте хотя бы один товар"));
    const QString trimmedNote = note.trimmed();

    return m_databaseService.transaction([&] {
        QList<Product> products;
        Money total;
        for (const DocumentLine& line : items) {
            const auto current =
                db::selectRecord<Product>(_db(),
                                          QStringLiteral("SELECT ") + columns::product +
                                              QStringLiteral(" FROM products WHERE id = ? AND archived = 0"),
                                          {line.product.id()});
            if (!current)
                throw UserError(QStringLiteral("Товар «%1» не найден").arg(line.product.name()));
            const Product& product = *current;
            // A count may hold zero: the goods are gone. A quantity that is not a number is no quantity.
            const double quantity = line.quantity;
            if (!std::isfinite(quantity) || quantity < 0 ||
                (quantity == 0 && type != DocumentType::inventory))
                throw UserError(QStringLiteral("Укажите корректное количество"));
            if (line.cost < Money::zero())
                throw UserError(QStringLiteral("Закупка не может быть отрицательной"));
            total = total + documentLineValue(type, product, line.cost).multiply(std::abs(quantity));
            products.append(product);
        }

        const QString number = _nextDocumentNumber(type);
        const QDateTime now = m_clock->now();
        const QString nowText = Period::formatForSql(now);
        QVariant dueDate;
        if (type == DocumentType::receipt && supplierId)
            dueDate = Period::formatForSql(_paymentDueDate(*supplierId, now));
        _db().run(
            QStringLiteral(
                "INSERT INTO documents (type, note, total_minor, supplier_id, status, number, "
                "external_number, document_date, author_id, due_date, store_id, warehouse_id, "
                "target_warehouse_id, created_at) VALUES (?, ?, ?, ?, 'draft', ?, '', ?, ?, ?, ?, ?, ?, ?)"),
            {documentTypeCode(type), trimmedNote, total.minor(), db::nullable(supplierId), number, nowText,
             db::nullable(m_auditService.actorId()), dueDate, currentStoreId(), currentWarehouseId(),
             db::nullable(targetWarehouseId), nowText});
        const qint64 id = _db().lastInsertId();
        m_auditService.record(
            AuditAction::documentCreated, QStringLiteral("document"),
            {.entityId = id,
             .newValue = QStringLiteral("%1 на %2, %3 поз.").arg(number, total.toString()).arg(items.size()),
             .reason = trimmedNote,
             .documentId = id});
        for (qsizetype i = 0; i < items.size(); ++i) {
            _db().run(
                QStringLiteral("INSERT INTO document_items (document_id, product_id, name, qty, cost_minor, "
                               "price_minor) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, products[i].id(), products[i].name(), items[i].quantity, items[i].cost.minor(),
                 products[i].priceMoney().minor()});
        }
        // Inside the same transaction: a refused posting takes the draft and its number with it.
        postDocument(id);
        return id;
    });
}

QString VildoRepository::_nextDocumentNumber(const QString& typeCode)
{
    const QString prefix = documentNumberPrefix(typeCode);
    const int year = m_clock->now().date().year();
    _db().run(QStringLiteral("INSERT INTO document_numbers (prefix, year, last_number) VALUES (?, ?, 1) "
                             "ON CONFLICT(prefix, year) DO UPDATE SET last_number = last_number + 1"),
              {prefix, year});
    const qint64 counter =
        _db()
            .scalar(QStringLiteral("SELECT last_number FROM document_numbers WHERE prefix = ? AND year = ?"),
                    {prefix, year})
            .toLongLong();
    return formatDocumentNumber(prefix, year, counter);
}

QDateTime VildoRepository::_paymentDueDate(qint64 supplierId, const QDateTime& documentDate)
{
    const qint64 days =
        _db()
            .scalar(QStringLiteral("SELECT payment_days FROM suppliers WHERE id = ?"), {supplierId})
            .toLongLong();
    return documentDate.addSecs(days * 24 * 60 * 60);
}

// ---------------------------------------------------------------------------------------------- Journal

void VildoRepository::_recordMovement(qint64 productId, MovementType type, const QString& reason,
                                      const QString& refType, std::optional<qint64> refId, double quantity,
                                      std::optional<qint64> warehouseId)
{
    _db().run(QStringLiteral(
                  "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, "
                  "ref_id, warehouse_id, created_at) "
                  "VALUES (?, COALESCE((SELECT name FROM products WHERE id = ?), ''), ?, ?, ?, ?, ?, ?, ?)"),
              {productId, productId, movementTypeCode(type), quantity, reason, refType, db::nullable(refId),
               warehouseId ? *warehouseId : currentWarehouseId(), _nowStamp()});
}

double VildoRepository::_warehouseQuantity(qint64 productId, qint64 warehouseId)
{
    const double quantity =
        _db()
            .scalar(QStringLiteral("SELECT COALESCE(SUM(m.qty), 0) FROM stock_movements m "
                                   "JOIN warehouses w ON w.id = m.warehouse_id AND w.archived = 0 "
                                   "WHERE m.product_id = ? AND m.warehouse_id = ?"),
                    {productId, warehouseId})
            .toDouble();
    return quantities::isZero(quantity) ? 0.0 : quantity;
}

double VildoRepository::_bookedQuantity(qint64 productId, qint64 warehouseId, double stock)
{
    // The journal's sum in this warehouse whenever the books agree; with one warehouse it is the balance
    // itself, even for stock an older program kept without journal lines.
    const double elsewhere = _db()
                                 .scalar(QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM stock_movements "
                                                        "WHERE product_id = ? AND warehouse_id <> ?"),
                                         {productId, warehouseId})
                                 .toDouble();
    return stock - elsewhere;
}

// ---------------------------------------------------------------------------------------------- Reading

QList<StockDocument> VildoRepository::listDocuments()
{
    const QDateTime now = m_clock->now();
    return db::selectRecords<StockDocument>(
        _db(),
        QStringLiteral("SELECT ") + columns::stockDocument +
            QStringLiteral(
                " FROM documents d LEFT JOIN suppliers s ON s.id = d.supplier_id ORDER BY d.id DESC LIMIT ?"),
        {documentListLimit}, [&](const QVariantMap& row) { return StockDocument::fromMap(row, now); });
}

StockDocument VildoRepository::documentById(qint64 id)
{
    const QDateTime now = m_clock->now();
    const QList<StockDocument> found = db::selectRecords<StockDocument>(
        _db(),
        QStringLiteral("SELECT ") + columns::stockDocument +
            QStringLiteral(" FROM documents d LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE d.id = ?"),
        {id}, [&](const QVariantMap& row) { return StockDocument::fromMap(row, now); });
    if (found.isEmpty())
        throw UserError(QStringLiteral("Документ не найден"));
    return found.first();
}

QList<DocumentItem> VildoRepository::documentItems(qint64 id)
{
    return db::selectRecords<DocumentItem>(
        _db(),
        QStringLiteral(
            "SELECT di.id, di.document_id, di.product_id, di.name, di.qty, di.cost_minor, di.price_minor, "
            "COALESCE(p.unit, 'шт') AS unit FROM document_items di "
            "LEFT JOIN products p ON p.id = di.product_id WHERE di.document_id = ? ORDER BY di.id"),
        {id});
}

std::optional<qint64> VildoRepository::_documentSupplierId(qint64 id)
{
    const QVariant value =
        _db().scalar(QStringLiteral("SELECT supplier_id FROM documents WHERE id = ?"), {id});
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

qint64 VildoRepository::_documentWarehouseId(qint64 id)
{
    const QVariant value =
        _db().scalar(QStringLiteral("SELECT warehouse_id FROM documents WHERE id = ?"), {id});
    return value.isNull() ? currentWarehouseId() : value.toLongLong();
}

std::optional<Supplier> VildoRepository::documentSupplier(qint64 id)
{
    return supplierById(_documentSupplierId(id));
}

} // namespace vildo
