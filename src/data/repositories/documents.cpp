// Stock documents: creation with numbering, the readers, and the movement journal they write.
#include "data/repositories/vildo_repository.h"

#include "core/checked_row.h"
#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <cmath>

namespace vildo {

namespace {

// Caps the rows listDocuments returns. The list is ordered by id, newest first, so documents older
// than the newest 500 are not shown.
constexpr int documentListLimit = 500;

// A line's product once it is gone from the catalogue: its name only, id 0, so posting refuses it by name.
Product goneProduct(const QString& name)
{
    // Each listed text column gets an empty string and each listed numeric column gets zero, so
    // fromMap receives a value for them. The unit is "шт", the same fallback documentItems uses
    // when the product row is missing.
    QVariantMap row;
    for (const char* column :
         {"barcode", "sku", "category", "manufacturer", "country", "storage_place", "scale_code"})
        row.insert(QString::fromLatin1(column), QString());
    for (const char* column : {"price_minor", "cost_minor", "stock", "min_stock", "archived",
                               "wholesale_price_minor", "min_price_minor", "max_stock", "fractional"})
        row.insert(QString::fromLatin1(column), 0);
    row.insert(QStringLiteral("id"), 0);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("unit"), QStringLiteral("шт"));
    return Product::fromMap(row);
}

} // namespace

// -------------------------------------------------------------------------------------------- Creation

qint64 VildoRepository::createDocument(const QList<DocumentLine>& items, const QString& note,
                                       std::optional<qint64> supplierId,
                                       std::optional<qint64> targetWarehouseId, DocumentType type)
{
    // Packs the positional arguments into a draft and goes through the draft overload, so both
    // entry points share the checks, numbering and posting. Draft fields not named here keep
    // DocumentDraft's defaults.
    return createDocument(DocumentDraft{.type = type,
                                        .lines = items,
                                        .note = note,
                                        .supplierId = supplierId,
                                        .targetWarehouseId = targetWarehouseId});
}

qint64 VildoRepository::createDocument(const DocumentDraft& draft)
{
    // The permission is checked before the transaction opens, so a refusal writes nothing.
    _requirePermission(Permission::stockDocuments);
    // Reserving the number, writing the draft and posting it all happen in one transaction. If
    // postDocument throws, the increment in document_numbers is undone along with the draft, so a
    // refused posting uses up no number.
    return m_databaseService.transaction([&] {
        const qint64 id = _writeDraft(std::nullopt, draft, _nextDocumentNumber(draft.type));
        // Inside the same transaction: a refused posting takes the draft with it.
        postDocument(id);
        return id;
    });
}

qint64 VildoRepository::saveDocumentDraft(const DocumentDraft& draft)
{
    _requirePermission(Permission::stockDocuments);
    // Writes a draft without posting it and without reserving a number. Its lines still pass
    // through _checkedDraftLines, so an invalid draft is refused here too.
    return m_databaseService.transaction([&] { return _writeDraft(std::nullopt, draft); });
}

void VildoRepository::updateDocumentDraft(qint64 id, const DocumentDraft& draft)
{
    _requirePermission(Permission::stockDocuments);
    m_databaseService.transaction([&] {
        // documentById throws "Документ не найден" for an unknown id before any status is looked
        // at.
        const StockDocument document = documentById(id);
        // The cancelled status is tested first to give it its own message. Every other status that
        // is not draft gets the "already posted" message.
        if (document.status() == DocumentStatus::cancelled)
            throw UserError(QStringLiteral("Отменённый документ изменить нельзя"));
        if (document.status() != DocumentStatus::draft)
            throw UserError(QStringLiteral("Документ уже проведён — изменить его нельзя"));
        // Passing the id makes _writeDraft update the header and replace the lines. Its UPDATE
        // never sets number, author, store, warehouse or created_at, so those keep their stored
        // values.
        _writeDraft(id, draft);
    });
}

void VildoRepository::deleteDocumentDraft(qint64 id)
{
    _requirePermission(Permission::stockDocuments);
    m_databaseService.transaction([&] {
        const StockDocument document = documentById(id);
        // The status check and both deletes share one transaction. The DELETE repeats status =
        // 'draft' as a condition in SQL.
        if (document.status() != DocumentStatus::draft)
            throw UserError(QStringLiteral("Удалить можно только черновик"));
        // The line count is taken before the lines are deleted, because afterwards it would be
        // zero. It goes into the audit entry's old value as "type, N поз. на total".
        const int lines =
            int(_db()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM document_items WHERE document_id = ?"), {id})
                    .toLongLong());
        // Items are removed before their header so no document_items row is left pointing at a
        // deleted document.
        _db().run(QStringLiteral("DELETE FROM document_items WHERE document_id = ?"), {id});
        _db().run(QStringLiteral("DELETE FROM documents WHERE id = ? AND status = 'draft'"), {id});
        // The entry keeps the document id after the row is gone, so the journal still identifies
        // what was deleted.
        m_auditService.record(AuditAction::documentDeleted, QStringLiteral("document"),
                              {.entityId = id,
                               .oldValue = QStringLiteral("%1, %2 поз. на %3")
                                               .arg(documentTypeTitle(requireDocumentType(document.type())))
                                               .arg(lines)
                                               .arg(document.totalMoney().toString()),
                               .documentId = id});
    });
}

// Validates a draft and returns the current catalogue products in line order, together with the
// document total. Each product is re-read from the database, so a line whose product was archived
// or deleted since the draft was filled is refused by its stored name.
QPair<QList<Product>, Money> VildoRepository::_checkedDraftLines(const DocumentDraft& draft)
{
    // The checks run in a fixed order: type, then emptiness, then each line. The first rule that
    // fails throws, so the user sees one message at a time.
    if (!allDocumentTypes().contains(draft.type))
        throw UserError(QStringLiteral("Неверный тип документа"));
    if (draft.lines.isEmpty())
        throw UserError(QStringLiteral("Добавьте хотя бы один товар"));
    QList<Product> products;
    Money total;
    for (const DocumentLine& line : draft.lines) {
        // Only products with archived = 0 are found. A line rebuilt by goneProduct carries id 0
        // and so ends in "не найден" with its name.
        const auto current =
            db::selectRecord<Product>(_db(),
                                      QStringLiteral("SELECT ") + columns::product +
                                          QStringLiteral(" FROM products WHERE id = ? AND archived = 0"),
                                      {line.product.id()});
        if (!current)
            throw UserError(QStringLiteral("Товар «%1» не найден").arg(line.product.name()));
        // A count may hold zero: the goods are gone. A quantity that is not a number is no quantity.
        const double quantity = line.quantity;
        // isfinite rejects NaN and infinity, and negative quantities are always refused. Zero is
        // refused for every type except inventory. For example, quantity 0 passes on an inventory
        // and is refused on any other type.
        if (!std::isfinite(quantity) || quantity < 0 ||
            (quantity == 0 && draft.type != DocumentType::inventory))
            throw UserError(QStringLiteral("Укажите корректное количество"));
        if (line.cost < Money::zero())
            throw UserError(QStringLiteral("Закупка не может быть отрицательной"));
        // The VAT rate is optional. When absent, no range check runs and the line later stores
        // NULL for the rate.
        if (line.vatPercent && (*line.vatPercent < 0 || *line.vatPercent > 100))
            throw UserError(QStringLiteral("Неверная ставка НДС"));
        if (line.vat < Money::zero())
            throw UserError(QStringLiteral("НДС не может быть отрицательным"));
        // Each line adds documentLineValue (which depends on the type, the product and the entered
        // cost) times the quantity. For example, a per-unit value of 12.50 with quantity 4 adds
        // 50.00 to the total.
        total = total + documentLineValue(draft.type, *current, line.cost).multiply(std::abs(quantity));
        // products stays parallel to draft.lines: entry i belongs to line i, and the insert loop
        // in _writeDraft relies on that pairing.
        products.append(*current);
    }
    return {products, total};
}

qint64 VildoRepository::_writeDraft(std::optional<qint64> existing, const DocumentDraft& draft,
                                    const QString& number)
{
    // All validation runs before the first write, so a refused draft leaves the tables as they
    // were.
    const auto [products, total] = _checkedDraftLines(draft);
    // The note is stored trimmed and is also used as the audit reason.
    const QString note = draft.note.trimmed();
    const QString externalNumber = draft.externalNumber.trimmed();
    // The supplier's date is a local calendar day: its start, stored as every moment is.
    const QVariant documentDate = draft.externalDate && draft.externalDate->isValid()
                                      ? QVariant(Period::formatForSql(draft.externalDate->startOfDay()))
                                      : QVariant();
    // One timestamp is taken up front and used as created_at for a new document.
    const QString nowText = _nowStamp();
    qint64 id = 0;
    // For an existing draft only the fields a draft can edit are rewritten; the old lines are then
    // dropped and reinserted below.
    if (existing) {
        id = *existing;
        _db().run(QStringLiteral("UPDATE documents SET type = ?, note = ?, total_minor = ?, supplier_id = ?, "
                                 "external_number = ?, document_date = ?, target_warehouse_id = ? "
                                 "WHERE id = ?"),
                  {documentTypeCode(draft.type), note, total.minor(), db::nullable(draft.supplierId),
                   externalNumber, documentDate, db::nullable(draft.targetWarehouseId), id});
        // Reinserting gives every line a new id on each save. documentItems orders by id, so the
        // lines keep the draft's order.
        _db().run(QStringLiteral("DELETE FROM document_items WHERE document_id = ?"), {id});
    } else {
        // A new document always starts as 'draft', even when createDocument posts it right after.
        // Store and warehouse are taken from the current selection at the moment of writing.
        _db().run(
            QStringLiteral(
                "INSERT INTO documents (type, note, total_minor, supplier_id, status, number, "
                "external_number, document_date, author_id, store_id, warehouse_id, target_warehouse_id, "
                "created_at) VALUES (?, ?, ?, ?, 'draft', ?, ?, ?, ?, ?, ?, ?, ?)"),
            {documentTypeCode(draft.type), note, total.minor(), db::nullable(draft.supplierId), number,
             externalNumber, documentDate, db::nullable(m_auditService.actorId()), currentStoreId(),
             currentWarehouseId(), db::nullable(draft.targetWarehouseId), nowText});
        // The id is read straight after the INSERT, before the audit record and the line inserts
        // write further rows.
        id = _db().lastInsertId();
    }
    // The audit title is the document number when one is given. Without one, it is "Черновик «type
    // title»".
    const QString title =
        number.isEmpty() ? QStringLiteral("Черновик «%1»").arg(documentTypeTitle(draft.type)) : number;
    // The first arg fills %1 and %2, and the next fills %3. For example, a title with a total of
    // 50.00 and 3 lines becomes "title на 50.00, 3 поз.".
    const QString summary =
        QStringLiteral("%1 на %2, %3 поз.").arg(title, total.toString()).arg(draft.lines.size());
    m_auditService.record(existing ? AuditAction::documentChanged : AuditAction::documentCreated,
                          QStringLiteral("document"),
                          {.entityId = id, .newValue = summary, .reason = note, .documentId = id});
    // An index loop is used so line i can be paired with products[i].
    for (qsizetype i = 0; i < draft.lines.size(); ++i) {
        const DocumentLine& line = draft.lines[i];
        // The product's name and current price are copied into the line. The line therefore keeps
        // them even if the product later changes or is removed, and goneProduct rebuilds from that
        // stored name. Batch and zone are stored trimmed, and an invalid expiry date becomes NULL.
        _db().run(
            QStringLiteral("INSERT INTO document_items (document_id, product_id, name, qty, cost_minor, "
                           "price_minor, batch_number, expires_on, vat_rate, vat_minor, zone) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, products[i].id(), products[i].name(), line.quantity, line.cost.minor(),
             products[i].priceMoney().minor(), line.batchNumber.trimmed(),
             line.expiresOn && line.expiresOn->isValid() ? QVariant(line.expiresOn->toString(Qt::ISODate))
                                                         : QVariant(),
             line.vatPercent ? QVariant(*line.vatPercent) : QVariant(), line.vat.minor(),
             line.zone.trimmed()});
    }
    return id;
}

// Rebuilds an editable draft from the stored rows, the reverse of _writeDraft.
DocumentDraft VildoRepository::documentDraft(qint64 id)
{
    const StockDocument document = documentById(id);
    DocumentDraft draft;
    draft.type = requireDocumentType(document.type());
    draft.note = document.note();
    draft.externalNumber = document.externalNumber();
    // documentById has already thrown for an unknown id, so this header row exists.
    const QVariantMap header =
        _db()
            .select(QStringLiteral("SELECT supplier_id, target_warehouse_id, document_date, status "
                                   "FROM documents WHERE id = ?"),
                    {id})
            .value(0);
    const CheckedRow row(header);
    if (const QVariant supplier = row.required(QStringLiteral("supplier_id")); !supplier.isNull())
        draft.supplierId = supplier.toLongLong();
    if (const QVariant target = row.required(QStringLiteral("target_warehouse_id")); !target.isNull())
        draft.targetWarehouseId = target.toLongLong();
    // A draft's date is there only when the supplier's date was given; a posted one always has one.
    if (const auto date = Period::parseSql(row.required(QStringLiteral("document_date"))))
        draft.externalDate = date->toLocalTime().date();
    for (const DocumentItem& item : documentItems(id)) {
        DocumentLine line;
        // When the line has no product id, or no product is found for it, the line falls back to
        // goneProduct with the stored name. The draft still opens, but it cannot be saved until
        // that line is replaced.
        if (item.productId) {
            if (const auto product = _productOrNull(*item.productId))
                line.product = *product;
        }
        if (line.product.id() == 0)
            line.product = goneProduct(item.name);
        line.quantity = item.quantity;
        line.cost = item.costMoney;
        line.batchNumber = item.batchNumber;
        line.expiresOn = item.expiresOn;
        line.vatPercent = item.vatPercent;
        line.vat = item.vatMoney;
        line.zone = item.zone;
        draft.lines.append(line);
    }
    return draft;
}

// Numbers count separately per prefix and per calendar year taken from the injected clock. The
// upsert creates the row with 1 or increments it, then the value is read back. For example, the
// first document of a prefix in a year gets 1 and the next gets 2; a new year starts again at 1.
// The increment and the read belong together inside the caller's transaction.
QString VildoRepository::_nextDocumentNumber(const QString& typeCode)
{
    const QString prefix = documentNumberPrefix(typeCode);
    const int year = m_clock->now().date().year();
    _db().run(QStringLiteral("INSERT INTO document_numbers (prefix, year, last_number) VALUES (?, ?, 1) "
                             "ON CONFLICT(prefix, year) DO UPDATE SET last_number = document_numbers.last_number + 1"),
              {prefix, year});
    const qint64 counter =
        _db()
            .scalar(QStringLiteral("SELECT last_number FROM document_numbers WHERE prefix = ? AND year = ?"),
                    {prefix, year})
            .toLongLong();
    return formatDocumentNumber(prefix, year, counter);
}

// Adds the supplier's payment days as seconds: 14 days is 14 × 86400 = 1,209,600 seconds. A NULL
// payment_days converts to 0, so the due date equals the document date.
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
    // The product name is copied into the movement so the journal stays readable after the product
    // row is gone; an unknown id gets an empty name. Without a warehouse, the current one is used.
    // The quantity is stored with the sign the caller gives.
    _db().run(QStringLiteral(
                  "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, "
                  "ref_id, warehouse_id, created_at) "
                  "VALUES (?, COALESCE((SELECT name FROM products WHERE id = ?), ''), ?, ?, ?, ?, ?, ?, ?)"),
              {productId, productId, movementTypeCode(type), quantity, reason, refType, db::nullable(refId),
               warehouseId ? *warehouseId : currentWarehouseId(), _nowStamp()});
}

// The balance is the sum of the journal in one warehouse. The join drops rows of archived
// warehouses, so an archived warehouse reports 0. isZero snaps tiny floating residue to exactly 0.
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

// For example, a stock of 10 with 3 booked in other warehouses gives 7 here.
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
    // The clock is read once, so every row is built against the same moment.
    const QDateTime now = m_clock->now();
    // The LEFT JOIN keeps documents that have no supplier.
    return db::selectRecords<StockDocument>(
        _db(),
        QStringLiteral("SELECT ") + columns::stockDocument +
            QStringLiteral(
                " FROM documents d LEFT JOIN suppliers s ON s.id = d.supplier_id ORDER BY d.id DESC LIMIT ?"),
        {documentListLimit}, [&](const QVariantMap& row) { return StockDocument::fromMap(row, now); });
}

// The same query as listDocuments, narrowed to one id. It throws when nothing matches, and the
// methods that change documents rely on that throw.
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

// The LEFT JOIN keeps lines whose product is gone, with their stored name and the unit falling
// back to "шт". Ordering by id returns the lines in insertion order.
QList<DocumentItem> VildoRepository::documentItems(qint64 id)
{
    return db::selectRecords<DocumentItem>(
        _db(),
        QStringLiteral(
            "SELECT di.id, di.document_id, di.product_id, di.name, di.qty, di.cost_minor, di.price_minor, "
            "COALESCE(p.unit, 'шт') AS unit, di.batch_number, di.expires_on, di.vat_rate, di.vat_minor, "
            "di.zone FROM document_items di "
            "LEFT JOIN products p ON p.id = di.product_id WHERE di.document_id = ? ORDER BY di.id"),
        {id});
}

// A NULL supplier_id gives nullopt instead of 0.
std::optional<qint64> VildoRepository::_documentSupplierId(qint64 id)
{
    const QVariant value =
        _db().scalar(QStringLiteral("SELECT supplier_id FROM documents WHERE id = ?"), {id});
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

// A NULL warehouse falls back to the warehouse selected at call time, not the one in use when the
// document was made.
qint64 VildoRepository::_documentWarehouseId(qint64 id)
{
    const QVariant value =
        _db().scalar(QStringLiteral("SELECT warehouse_id FROM documents WHERE id = ?"), {id});
    return value.isNull() ? currentWarehouseId() : value.toLongLong();
}

// The optional id is passed on as is, including when the document has no supplier.
std::optional<Supplier> VildoRepository::documentSupplier(qint64 id)
{
    return supplierById(_documentSupplierId(id));
}

} // namespace vildo
