// Posting a stock document into stock, batches and the journal, and cancelling it again.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"

#include <cmath>

namespace vildo {

namespace {

// Marks movements and batch records as made by a document. cancelDocument finds the movements to
// reverse by this same value together with the document id.
const QString documentRef = QStringLiteral("document");
// "Нельзя списать 3.0 шт «Молоко»: в наличии 2.0"
QString shortage(const QString& verb, double quantity, const Product& product)
{
    // Both quantities go through bookText, so the message shows them as the stock book does; the
    // stock named is the product's total over all warehouses.
    return QStringLiteral("Нельзя %1 %2 %3 «%4»: в наличии %5")
        .arg(verb, quantities::bookText(quantity), product.unit(), product.name(),
             quantities::bookText(product.stock()));
}

// "№ 1452 от 03.12.2026": the supplier's invoice the goods came with; empty without its number.
QString supplierDocument(const StockDocument& document)
{
    // A supplier document is named only when its number is known; a date alone names nothing.
    if (document.externalNumber().isEmpty())
        return {};
    // The stored date is turned to local time before formatting, so it reads as the local day.
    return QStringLiteral("№ %1 от %2")
        .arg(document.externalNumber(),
             document.documentDate().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
}

// One line per product, in the order first counted, with the quantities of all its zones.
QList<DocumentItem> countedPerProduct(const QList<DocumentItem>& items)
{
    QList<DocumentItem> merged;
    QHash<qint64, qsizetype> byProduct;
    for (const DocumentItem& item : items) {
        // A line without a product is kept as it is and never merged; _postLine later refuses it.
        if (item.productId) {
            const auto found = byProduct.constFind(*item.productId);
            // Further zones of a product already seen add their quantity to its first line, and
            // everything else on those later lines is dropped. Counting 3 in one zone and 2 in
            // another gives one line of 5.
            if (found != byProduct.constEnd()) {
                merged[*found].quantity += item.quantity;
                continue;
            }
            // Holds the position in merged, not in items, so later zones add to the right line.
            byProduct.insert(*item.productId, merged.size());
        }
        merged.append(item);
    }
    return merged;
}

QString noteOr(const StockDocument& document, const QString& fallback)
{
    // The document's note, when it has one, replaces the standard reason on its movements.
    return document.note().isEmpty() ? fallback : document.note();
}

} // namespace

void VildoRepository::postDocument(qint64 id)
{
    _requirePermission(Permission::stockDocuments);
    // Everything runs in one transaction, so a line refused for lack of stock undoes the number,
    // the date and every line posted before it.
    m_databaseService.transaction([&] {
        const StockDocument document = documentById(id);
        // A corrected document was posted once; posting it again would count its goods twice.
        if (document.status() == DocumentStatus::posted || document.status() == DocumentStatus::corrected)
            throw UserError(QStringLiteral("Документ уже проведён"));
        if (document.status() == DocumentStatus::cancelled)
            throw UserError(QStringLiteral("Отменённый документ провести нельзя"));
        const DocumentType type = requireDocumentType(document.type());
        QList<DocumentItem> items = documentItems(id);
        if (items.isEmpty())
            throw UserError(QStringLiteral("Добавьте хотя бы один товар"));

        // Posting is the moment the document is made: a draft takes its number, its date (the supplier's
        // when given) and the due date counted from that date now.
        const QString nowText = _nowStamp();
        // Only a draft is numbered and dated, and a number it already carries is kept.
        if (document.status() == DocumentStatus::draft) {
            const QString number =
                document.number().isEmpty() ? _nextDocumentNumber(type) : document.number();
            const QVariant storedDate =
                _db().scalar(QStringLiteral("SELECT document_date FROM documents WHERE id = ?"), {id});
            // The stored date is used when it can be read, otherwise the current time.
            const QDateTime documentDate = Period::parseSql(storedDate).value_or(m_clock->now());
            const std::optional<qint64> supplierId = _documentSupplierId(id);
            QVariant dueDate;
            // Only a receipt with a supplier gets a due date, counted from the document date.
            if (type == DocumentType::receipt && supplierId)
                dueDate = Period::formatForSql(_paymentDueDate(*supplierId, documentDate));
            _db().run(QStringLiteral("UPDATE documents SET number = ?, document_date = ?, due_date = ?, "
                                     "created_at = ? WHERE id = ?"),
                      {number, Period::formatForSql(documentDate), dueDate, nowText, id});
        }

        // Orders never touch stock. A count adds up each product's zones into one line.
        if (type == DocumentType::inventory)
            items = countedPerProduct(items);
        if (type != DocumentType::order) {
            // Read again so that its lines see the number and date just stored, which
            // supplierDocument reads.
            const StockDocument numbered = documentById(id);
            for (const DocumentItem& item : items)
                _postLine(numbered, type, item);
        }
        // Marked posted only after every line has gone through.
        _db().run(QStringLiteral("UPDATE documents SET status = 'posted', posted_at = ? WHERE id = ?"),
                  {nowText, id});
        m_auditService.record(
            AuditAction::documentPosted, QStringLiteral("document"),
            {.entityId = id, .newValue = document.totalMoney().toString(), .documentId = id});
    });
}

void VildoRepository::_postLine(const StockDocument& document, DocumentType type, const DocumentItem& item)
{
    // A line whose product was deleted has no product id, and the document cannot be posted while
    // it holds such a line.
    if (!item.productId)
        throw UserError(QStringLiteral("Товар «%1» удалён — документ провести нельзя").arg(item.name));
    const auto found = _productOrNull(*item.productId);
    if (!found)
        throw UserError(QStringLiteral("Товар «%1» не найден").arg(item.name));
    const Product& product = *found;
    const qint64 productId = product.id();
    const qint64 documentId = document.id();
    const double quantity = item.quantity;
    // Movements go where the document was made, which is where its goods are.
    const qint64 warehouseId = _documentWarehouseId(documentId);
    // products.stock is the total over all warehouses, which is why a transfer below leaves it
    // unchanged.
    const auto addStock = [&](double delta) {
        _db().run(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"), {delta, productId});
    };
    const auto move = [&](MovementType movement, const QString& reason, double signedQuantity,
                          qint64 warehouse) {
        _recordMovement(productId, movement, reason, documentRef, documentId, signedQuantity, warehouse);
    };

    // Every branch ends in a return, so each line runs only its own type's branch.
    switch (type) {
    case DocumentType::receipt:
        // The purchase price follows the latest delivery.
        _db().run(QStringLiteral("UPDATE products SET stock = stock + ?, cost_minor = ? WHERE id = ?"),
                  {quantity, item.costMoney.minor(), productId});
        // Each receipt line becomes a batch carrying its price, number, expiry, VAT and the
        // supplier's invoice, for the costing service to issue from later.
        m_costingService.receiveBatch(item.costMoney, productId, quantity,
                                      ReceivedBatch{.batchNumber = item.batchNumber,
                                                    .expiresOn = item.expiresOn,
                                                    .vatPercent = item.vatPercent,
                                                    .vat = item.vatMoney,
                                                    .supplierDocument = supplierDocument(document)},
                                      documentId, _documentSupplierId(documentId));
        move(MovementType::in, QStringLiteral("Поступление"), quantity, warehouseId);
        return;
    case DocumentType::supplierReturn:
        // Checked against the product's total stock before anything changes: returning 3 with 2 in
        // stock is refused.
        if (quantities::exceeds(quantity, product.stock()))
            throw UserError(shortage(QStringLiteral("вернуть"), quantity, product));
        addStock(-quantity);
        // The goods leave their batches as well as the stock count, tied to this document so that
        // cancelling can put them back.
        m_costingService.issue(productId, documentId, documentRef, quantity);
        move(MovementType::out, QStringLiteral("Возврат поставщику"), -quantity, warehouseId);
        return;
    case DocumentType::writeoff:
    case DocumentType::internalUse:
        // A write-off and internal use differ only in their default reason.
        if (quantities::exceeds(quantity, product.stock()))
            throw UserError(shortage(QStringLiteral("списать"), quantity, product));
        addStock(-quantity);
        m_costingService.issue(productId, documentId, documentRef, quantity);
        move(MovementType::out,
             noteOr(document, type == DocumentType::writeoff ? QStringLiteral("Списание")
                                                             : QStringLiteral("Внутреннее потребление")),
             -quantity, warehouseId);
        return;
    case DocumentType::surplus:
        addStock(quantity);
        // Goods found in surplus have no price of their own, so they are valued at the product's
        // current average cost.
        m_costingService.receive(m_costingService.averageCost(productId), productId, quantity, QString(),
                                 documentId);
        move(MovementType::in, noteOr(document, QStringLiteral("Оприходование излишков")), quantity,
             warehouseId);
        return;
    case DocumentType::inventory: {
        // A count covers one warehouse: the difference is taken against what the books hold there, so the
        // goods in other warehouses are neither lost nor counted twice.
        const double difference = quantity - _bookedQuantity(productId, warehouseId, product.stock());
        // A count that matches the books records nothing.
        if (quantities::isZero(difference))
            return;
        addStock(difference);
        if (difference > 0)
            m_costingService.receive(m_costingService.averageCost(productId), productId, difference,
                                     QString(), documentId);
        else
            m_costingService.issue(productId, documentId, documentRef, -difference);
        move(MovementType::adjust, QStringLiteral("Инвентаризация"), difference, warehouseId);
        return;
    }
    case DocumentType::transfer: {
        // The total is checked first and the source warehouse below, since the total can cover a
        // quantity that this warehouse does not hold.
        if (quantities::exceeds(quantity, product.stock()))
            throw UserError(shortage(QStringLiteral("переместить"), quantity, product));
        const QVariant target = _db().scalar(
            QStringLiteral("SELECT target_warehouse_id FROM documents WHERE id = ?"), {documentId});
        // Refused without a target, or when the target is the source warehouse itself.
        if (target.isNull() || target.toLongLong() == warehouseId)
            throw UserError(QStringLiteral("Выберите склад, на который перемещается товар"));
        const double available = _warehouseQuantity(productId, warehouseId);
        if (quantities::exceeds(quantity, available))
            throw UserError(QStringLiteral("На складе-источнике только %1 %2 «%3»")
                                .arg(quantities::text(available, quantities::Decimals::three), product.unit(),
                                     product.name()));
        const QString reason = noteOr(document, QStringLiteral("Перемещение"));
        // The paired movements shift the goods between warehouses, leaving the total stock and the
        // batches alone.
        move(MovementType::transferOut, reason, -quantity, warehouseId);
        move(MovementType::transferIn, reason, quantity, target.toLongLong());
        return;
    }
    case DocumentType::order:
        return;
    }
}

void VildoRepository::cancelDocument(qint64 id, const QString& reason)
{
    _requirePermission(Permission::stockDocuments);
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину отмены"));

    m_databaseService.transaction([&] {
        const StockDocument document = documentById(id);
        if (document.status() == DocumentStatus::cancelled)
            throw UserError(QStringLiteral("Документ уже отменён"));

        // A draft never touched stock, so cancelling it only changes its status.
        const bool wasDraft = document.status() == DocumentStatus::draft;
        if (!wasDraft) {
            const QString label = QStringLiteral("Отмена документа №") +
                                  (document.number().isEmpty() ? QString::number(id) : document.number());
            // Every movement the document made, in the order made, except reversals already
            // recorded against it.
            const auto movements = _db().select(
                QStringLiteral(
                    "SELECT product_id, qty, warehouse_id FROM stock_movements WHERE ref_type = ? AND "
                    "ref_id = ? AND type <> ? ORDER BY id"),
                {documentRef, id, movementTypeCode(MovementType::reverse)});
            for (const QVariantMap& movement : movements) {
                const QVariant productId = movement.value(QStringLiteral("product_id"));
                // A deleted product stops the whole cancel, and the transaction undoes any line
                // already reversed.
                if (productId.isNull())
                    throw UserError(QStringLiteral("Товар удалён — отменить документ нельзя"));
                const double quantity = movement.value(QStringLiteral("qty")).toDouble();
                // The stored quantity is signed, so subtracting it undoes it: a write-off recorded
                // as -3 adds 3 back, and the two sides of a transfer net to zero.
                _db().run(QStringLiteral("UPDATE products SET stock = stock - ? WHERE id = ?"),
                          {quantity, productId});
                // Back into the warehouse the goods moved in, so a transfer leaves both as they were.
                _recordMovement(productId.toLongLong(), MovementType::reverse, label, documentRef, id,
                                -quantity, movement.value(QStringLiteral("warehouse_id")).toLongLong());
            }
            // The batches follow the stock: what the document issued goes back where it came from, and what
            // it received leaves again, unless some of it is already gone.
            m_costingService.returnConsumption(documentRef, id);
            // When some of the received goods are already sold or written off, the cancel is
            // refused and the transaction undoes the stock already restored.
            if (!m_costingService.withdrawReceived(id))
                throw UserError(
                    QStringLiteral("Товар из документа уже продан или списан — отменить документ нельзя"));
        }

        _db().run(
            QStringLiteral("UPDATE documents SET status = 'cancelled', cancelled_at = ?, cancelled_by = ?, "
                           "cancel_reason = ? WHERE id = ?"),
            {_nowStamp(), db::nullable(m_auditService.actorId()), trimmedReason, id});
        // A draft carried no posted total, so the audit records no old value for it.
        m_auditService.record(AuditAction::documentCancelled, QStringLiteral("document"),
                              {.entityId = id,
                               .oldValue = wasDraft ? QString() : document.totalMoney().toString(),
                               .reason = trimmedReason,
                               .documentId = id});
    });
}

} // namespace vildo
