// The catalogue: products, their prices, barcodes, archive and deletion.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/text_cleaning.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"
#include "domain/sales/barcodes.h"
#include "domain/stock/product_card.h"

#include <QRandomGenerator>

namespace vildo {

namespace {

// The same reason text marks both the opening movement and the opening batch of a new product, so
// the two books agree.
const QString openingStockReason = product_card::openingStockReason();
// Upper bound on tries for a free shop code before generateUniqueProductCode gives up.
constexpr int codeAttempts = 1000;

QVariant textOrNull(const QString& text)
{
    // Empty text is written as SQL NULL rather than an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

using product_card::CleanFields;

} // namespace

// ----------------------------------------------------------------------------------------------- Reading

QList<Product> VildoRepository::listProducts(const QString& search, bool archived)
{
    const QString text = search.trimmed();
    const int archivedFlag = archived ? 1 : 0;
    // With nothing typed, every product of the chosen archive state is listed by folded name, the
    // id breaking ties.
    if (text.isEmpty()) {
        return db::selectRecords<Product>(
            _db(),
            QStringLiteral("SELECT ") + columns::product +
                QStringLiteral(" FROM products WHERE archived = ? ORDER BY name COLLATE CASEFOLD, id"),
            {archivedFlag});
    }
    // The engine's LIKE folds Latin letters only; contains_folded() folds Cyrillic as well and takes the
    // typed text literally, "%" and "_" included.
    const QString needle = text.toCaseFolded();
    // Matches when the name, barcode or SKU contains the typed text.
    return db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE archived = ? AND (contains_folded(name, ?) "
                           "OR contains_folded(barcode, ?) OR contains_folded(sku, ?)) "
                           "ORDER BY name COLLATE CASEFOLD, id"),
        {archivedFlag, needle, needle, needle});
}

// Only active products; if several share the code, the one with the lowest id is returned.
std::optional<Product> VildoRepository::productByScaleCode(const QString& scaleCode)
{
    return db::selectRecord<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE scale_code = ? AND archived = 0 ORDER BY id LIMIT 1"),
        {scaleCode});
}

std::optional<Product> VildoRepository::productByBarcode(const QString& code)
{
    // Only active products, with the code trimmed; there is no ORDER BY, so one row relies on
    // saveProduct and restoreProduct keeping active barcodes unique.
    return db::selectRecord<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE barcode = ? AND archived = 0 LIMIT 1"),
        {code.trimmed()});
}

QList<Product> VildoRepository::productsByBarcode(const QString& code)
{
    // Archived products included, active ones first, then by id.
    return db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE barcode = ? ORDER BY archived, id"),
        {code.trimmed()});
}

std::optional<Product> VildoRepository::_productOrNull(qint64 id)
{
    return db::selectRecord<Product>(
        _db(), QStringLiteral("SELECT ") + columns::product + QStringLiteral(" FROM products WHERE id = ?"),
        {id});
}

// Counts sale and document lines that still point at the product; deleteProducts clears these
// links, so the counts drop to zero afterwards.
ProductUsage VildoRepository::productUsage(qint64 id)
{
    ProductUsage usage;
    usage.sales =
        _db()
            .scalar(QStringLiteral("SELECT COUNT(*) AS count FROM sale_items WHERE product_id = ?"), {id})
            .toInt();
    usage.documents =
        _db()
            .scalar(QStringLiteral("SELECT COUNT(*) AS count FROM document_items WHERE product_id = ?"), {id})
            .toInt();
    return usage;
}

// ------------------------------------------------------------------------------------------------ Saving

Product VildoRepository::saveProduct(const ProductFields& fields)
{
    _requirePermission(Permission::editProducts);
    const CleanFields clean(fields);
    // A new product gets -1, so the duplicate queries' id <> ? excludes no row.
    const qint64 self = fields.id.value_or(-1);
    // The card check asks through this callback whether another active product already holds the
    // barcode or scale code; the product itself is excluded so saving it again with unchanged
    // codes passes.
    product_card::check(fields, clean, [this, self](product_card::Code code, const QString& value) {
        const QString sql = code == product_card::Code::barcode
                                ? QStringLiteral("SELECT id FROM products WHERE barcode = ? AND archived = 0 "
                                                 "AND id <> ? LIMIT 1")
                                : QStringLiteral("SELECT id FROM products WHERE scale_code = ? AND archived = 0 "
                                                 "AND id <> ? LIMIT 1");
        // A valid value means some row came back, so the code is taken.
        return _db().scalar(sql, {value, self}).isValid();
    });

    return m_databaseService.transaction([&] {
        const QString now = _nowStamp();
        std::optional<Product> before;
        qint64 id = 0;
        if (!fields.id) {
            _db().run(
                QStringLiteral(
                    "INSERT INTO products (name, barcode, sku, category, unit, price_minor, cost_minor, "
                    "stock, min_stock, wholesale_price_minor, min_price_minor, max_stock, manufacturer, "
                    "country, storage_place, scale_code, fractional, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {clean.name, textOrNull(clean.barcode), textOrNull(clean.sku), clean.category, clean.unit,
                 fields.price.minor(), fields.cost.minor(), fields.stock, fields.minStock,
                 fields.wholesalePrice.minor(), fields.minPrice.minor(), fields.maxStock, clean.manufacturer,
                 clean.country, clean.storagePlace, textOrNull(clean.scaleCode), fields.fractional ? 1 : 0,
                 now});
            id = _db().lastInsertId();
            // Opening stock is booked both as an inbound movement and as a costing batch at the
            // entered cost, so the journal and the batch books agree from the start.
            if (fields.stock > 0) {
                _recordMovement(id, MovementType::in, openingStockReason, QString(), std::nullopt,
                                fields.stock);
                m_costingService.receive(fields.cost, id, fields.stock, openingStockReason);
            }
            // Every new product starts its price history with its retail price.
            _recordInitialPrice(id, fields.price);
        } else {
            id = *fields.id;
            // The old row is kept for the price comparison below and for the audit.
            before = _productOrNull(id);
            if (!before)
                throw UserError(QStringLiteral("Товар не найден"));
            // The stock balance is left alone: it changes only through documents, sales and counts.
            _db().run(
                QStringLiteral("UPDATE products SET name = ?, barcode = ?, sku = ?, category = ?, unit = ?, "
                               "price_minor = ?, cost_minor = ?, min_stock = ?, wholesale_price_minor = ?, "
                               "min_price_minor = ?, max_stock = ?, manufacturer = ?, country = ?, "
                               "storage_place = ?, scale_code = ?, fractional = ?, updated_at = ? WHERE id = ?"),
                {clean.name, textOrNull(clean.barcode), textOrNull(clean.sku), clean.category, clean.unit,
                 fields.price.minor(), fields.cost.minor(), fields.minStock, fields.wholesalePrice.minor(),
                 fields.minPrice.minor(), fields.maxStock, clean.manufacturer, clean.country,
                 clean.storagePlace, textOrNull(clean.scaleCode), fields.fractional ? 1 : 0, now, id});
            // A price history row is added only when the retail price changed.
            if (before->priceMoney() != fields.price)
                _recordInitialPrice(id, fields.price);
        }
        // Read back after the write, so both the audit and the caller see the stored values.
        const Product after = *_productOrNull(id);
        _auditProductSave(before, after);
        return after;
    });
}

// Writes a retail price row that starts and is applied at this moment, with a fixed reason text.
void VildoRepository::_recordInitialPrice(qint64 productId, Money price)
{
    const QString now = _nowStamp();
    _db().run(QStringLiteral(
                  "INSERT INTO product_prices (product_id, kind, price_minor, starts_at, applied_at, reason, "
                  "created_at) VALUES (?, 'retail', ?, ?, ?, ?, ?)"),
              {productId, price.minor(), now, now, QStringLiteral("Цена при создании товара"), now});
}

void VildoRepository::_auditProductSave(const std::optional<Product>& before, const Product& after)
{
    const QString entity = QStringLiteral("product");
    // A new product gets one created entry; an edit gets up to three: price, cost, and one for any
    // change among the fields listed below.
    if (!before) {
        m_auditService.record(
            AuditAction::productCreated, entity,
            {.entityId = after.id(),
             .newValue = after.name() + QStringLiteral(", ") + after.priceMoney().toString()});
        return;
    }
    if (before->priceMoney() != after.priceMoney()) {
        m_auditService.record(AuditAction::productPrice, entity,
                              {.entityId = after.id(),
                               .oldValue = before->priceMoney().toString(),
                               .newValue = after.priceMoney().toString(),
                               .reason = after.name()});
    }
    if (before->costMoney() != after.costMoney()) {
        m_auditService.record(AuditAction::productCost, entity,
                              {.entityId = after.id(),
                               .oldValue = before->costMoney().toString(),
                               .newValue = after.costMoney().toString(),
                               .reason = after.name()});
    }
    if (before->name() != after.name() || before->barcode() != after.barcode() ||
        before->sku() != after.sku() || before->category() != after.category() ||
        before->unit() != after.unit() || before->minStock() != after.minStock() ||
        before->scaleCode() != after.scaleCode() || before->fractional() != after.fractional()) {
        m_auditService.record(AuditAction::productChanged, entity,
                              {.entityId = after.id(), .oldValue = before->name(), .newValue = after.name()});
    }
}

QString VildoRepository::generateUniqueProductCode()
{
    // An in-store EAN-13 any till's scanner reads, under a prefix no scale template claims, so it is never
    // taken for a weight. Earlier "V…" codes stay as they are.
    const QString prefix = shop_codes::prefix(scaleTemplates());
    // The first try uses the clock in milliseconds as the serial; every later try draws a random
    // 64-bit serial.
    const quint64 start = static_cast<quint64>(m_clock->now().toMSecsSinceEpoch());
    for (int attempt = 0; attempt < codeAttempts; ++attempt) {
        const quint64 serial = attempt == 0 ? start : QRandomGenerator::global()->generate64();
        const QString code = shop_codes::make(prefix, serial);
        // Archived products are checked too, so the new code never equals any stored barcode.
        if (!_db()
                 .scalar(QStringLiteral("SELECT 1 FROM products WHERE barcode = ? LIMIT 1"), {code})
                 .isValid())
            return code;
    }
    // Reached only after 1000 tries that all clashed.
    throw UserError(QStringLiteral("Не удалось создать уникальный код"));
}

// ------------------------------------------------------------------------------- Archive and deletion

void VildoRepository::archiveProduct(qint64 id)
{
    _requirePermission(Permission::editProducts);
    m_databaseService.transaction([&] {
        // An unknown id updates nothing and still leaves an audit entry with an empty name.
        const auto product = _productOrNull(id);
        _db().run(QStringLiteral("UPDATE products SET archived = 1 WHERE id = ?"), {id});
        m_auditService.record(AuditAction::productArchived, QStringLiteral("product"),
                              {.entityId = id, .oldValue = product ? product->name() : QString()});
    });
}

void VildoRepository::restoreProduct(qint64 id)
{
    _requirePermission(Permission::editProducts);
    m_databaseService.transaction([&] {
        const auto product = _productOrNull(id);
        // While archived, its barcode may have gone to another product; two active ones would make every
        // scan of it ambiguous.
        if (product && !product->barcode().isEmpty() &&
            _db()
                .scalar(QStringLiteral(
                            "SELECT id FROM products WHERE barcode = ? AND archived = 0 AND id <> ? LIMIT 1"),
                        {product->barcode(), id})
                .isValid())
            throw UserError(product_card::barcodeTakenMessage());
        // The barcode check above runs in the same transaction as this update.
        _db().run(QStringLiteral("UPDATE products SET archived = 0 WHERE id = ?"), {id});
        m_auditService.record(AuditAction::productRestored, QStringLiteral("product"),
                              {.entityId = id, .newValue = product ? product->name() : QString()});
    });
}

void VildoRepository::deleteProducts(const QList<qint64>& ids)
{
    _requirePermission(Permission::editProducts);
    // An empty list returns at once, without opening a transaction.
    if (ids.isEmpty())
        return;
    // All ids share one transaction; each is unlinked from its history before its row is deleted.
    m_databaseService.transaction([&] {
        for (const qint64 id : ids) {
            // Sale and document lines keep their rows but lose the link to the product.
            _db().run(QStringLiteral("UPDATE sale_items SET product_id = NULL WHERE product_id = ?"), {id});
            _db().run(QStringLiteral("UPDATE document_items SET product_id = NULL WHERE product_id = ?"),
                      {id});
            // The journal and the batches keep the name the product had.
            _db().run(QStringLiteral(
                          "UPDATE stock_movements SET product_id = NULL, product_name = CASE WHEN "
                          "product_name = '' THEN COALESCE((SELECT name FROM products WHERE id = ?), '') "
                          "ELSE product_name END WHERE product_id = ?"),
                      {id, id});
            // The name subquery still finds the product because its row is deleted only below.
            _db().run(QStringLiteral(
                          "UPDATE stock_batches SET product_id = NULL, product_name = CASE WHEN "
                          "product_name = '' THEN COALESCE((SELECT name FROM products WHERE id = ?), '') "
                          "ELSE product_name END WHERE product_id = ?"),
                      {id, id});
            _db().run(
                QStringLiteral("UPDATE stock_batch_consumption SET product_id = NULL WHERE product_id = ?"),
                {id});
            // Read just before the delete for the audit entry; an unknown id gives an empty name
            // and deletes nothing.
            const QString name =
                _db().scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {id}).toString();
            _db().run(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
            m_auditService.record(AuditAction::productDeleted, QStringLiteral("product"),
                                  {.entityId = id, .oldValue = name});
        }
    });
}

} // namespace vildo
