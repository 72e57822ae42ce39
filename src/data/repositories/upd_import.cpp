// A supplier's УПД made into a draft receipt: the supplier and each line's product found, what the person
// chose created and remembered for the supplier, and the draft saved.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "core/text_cleaning.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QHash>
#include <QSet>

namespace vildo {

namespace {

// At most this many closest-name products are offered as candidates for a line that neither a
// barcode nor the supplier's memory matched.
constexpr int nameCandidates = 5;
// These strings are what supplier_goods.kind holds, so memoryKey and rememberedGoods must use the
// same ones that earlier imports wrote.
const QString codeKind = QStringLiteral("code");
const QString nameKind = QStringLiteral("name");

// What a supplier's line is remembered by: his code, or without one his name for the goods.
QPair<QString, QString> memoryKey(const UpdLine& line)
{
    // A code of only spaces counts as none. For example, code "  A12 " gives ("code", "A12"),
    // while an empty code falls back to the cleaned, case-folded name, so two spellings that
    // differ only in case share one key.
    const QString code = line.code.trimmed();
    if (!code.isEmpty())
        return {codeKind, code};
    return {nameKind, cleanName(line.name).toCaseFolded()};
}

// The active supplier with the seller's ИНН; when both have a КПП they must agree, as a branch of an
// organisation has its own.
std::optional<Supplier> supplierOfSeller(db::Connection& db, const UpdSeller& seller)
{
    // Without an ИНН no supplier is looked up, so the plan has none and importUpdDraft creates
    // one.
    if (seller.inn.isEmpty())
        return std::nullopt;
    const QList<Supplier> sameInn = db::selectRecords<Supplier>(
        db,
        QStringLiteral("SELECT ") + columns::supplier +
            QStringLiteral(" FROM suppliers WHERE archived = 0 AND inn = ? ORDER BY id"),
        {seller.inn});
    // An exact КПП match returns at once; otherwise the first supplier by id where either side
    // lacks a КПП is kept. For example, with suppliers 3 (КПП X) and 5 (no КПП) and a seller with
    // КПП Y, supplier 3 is skipped and supplier 5 is returned; a different non-empty КПП never
    // matches.
    std::optional<Supplier> withoutKpp;
    for (const Supplier& supplier : sameInn) {
        const QString kpp = supplier.requisites().kpp();
        if (!seller.kpp.isEmpty() && kpp == seller.kpp)
            return supplier;
        if ((kpp.isEmpty() || seller.kpp.isEmpty()) && !withoutKpp)
            withoutKpp = supplier;
    }
    return withoutKpp;
}

// (kind, key) → product id, for everything remembered of this supplier.
QHash<QPair<QString, QString>, qint64> rememberedGoods(db::Connection& db, qint64 supplierId)
{
    // The upsert in importUpdDraft keeps one row per (supplier, kind, key), so each key maps to
    // one product.
    QHash<QPair<QString, QString>, qint64> goods;
    const auto rows = db.select(
        QStringLiteral("SELECT kind, key, product_id FROM supplier_goods WHERE supplier_id = ?"), {supplierId});
    for (const QVariantMap& row : rows)
        goods.insert({row.value(QStringLiteral("kind")).toString(), row.value(QStringLiteral("key")).toString()},
                     row.value(QStringLiteral("product_id")).toLongLong());
    return goods;
}

// The receipt already made from this invoice of the supplier: its number, "черновик" for a draft.
QString earlierReceipt(db::Connection& db, qint64 supplierId, const QString& number)
{
    // Cancelled receipts are ignored, so a file may be loaded again once its receipt is cancelled;
    // if several match, the lowest id counts.
    const auto rows = db.select(QStringLiteral("SELECT number, status FROM documents WHERE type = 'receipt' "
                                               "AND supplier_id = ? AND external_number = ? "
                                               "AND status <> 'cancelled' ORDER BY id LIMIT 1"),
                                {supplierId, number.trimmed()});
    if (rows.isEmpty())
        return {};
    // A draft has no number until it is posted, so it is reported as "черновик". An empty result
    // means no earlier receipt exists.
    const QString stored = rows.first().value(QStringLiteral("number")).toString();
    return stored.isEmpty() || rows.first().value(QStringLiteral("status")).toString() == QStringLiteral("draft")
               ? QStringLiteral("черновик")
               : stored;
}

} // namespace

UpdImportPlan VildoRepository::planUpdImport(const UpdDocument& document)
{
    // The right is checked before anything is read.
    _requirePermission(Permission::stockDocuments);
    UpdImportPlan plan;
    // With no matching supplier, no remembered goods are used and no earlier receipt is looked up.
    plan.supplier = supplierOfSeller(_db(), document.seller);
    QHash<QPair<QString, QString>, qint64> remembered;
    if (plan.supplier) {
        remembered = rememberedGoods(_db(), plan.supplier->id());
        plan.earlierReceipt = earlierReceipt(_db(), plan.supplier->id(), document.number);
    }

    // First what codes say; the products behind remembered codes and names are read in one query.
    QList<std::optional<qint64>> rememberedIds;
    // Remembered product ids are collected here so that productsByIds reads them in one query.
    QList<qint64> wanted;
    // First pass. rememberedIds and plan.lines grow in step, so index i names document.lines[i] in
    // every later pass.
    for (const UpdLine& line : document.lines) {
        UpdLineMatch match;
        // Each barcode candidate is tried in order, and the first active product found stops the
        // search.
        for (const QString& code : upd::barcodeCandidates(line.barcode)) {
            if (const auto product = productByBarcode(code)) {
                match.kind = UpdMatchKind::barcode;
                match.product = product;
                break;
            }
        }
        std::optional<qint64> id;
        // The supplier's memory is consulted only when no barcode matched.
        if (!match.product && remembered.contains(memoryKey(line))) {
            id = remembered.value(memoryKey(line));
            wanted.append(*id);
        }
        rememberedIds.append(id);
        plan.lines.append(match);
    }
    // This map is filled by both reads and serves both later passes.
    QHash<qint64, Product> products;
    for (const Product& product : productsByIds(wanted))
        products.insert(product.id(), product);

    // The name index is built only when some line needs it, so a file matched entirely by codes
    // reads no product names; it holds active products only.
    std::optional<ProductNameIndex> index;
    QList<QList<qint64>> candidateIds(document.lines.size());
    QList<qint64> allCandidates;
    for (qsizetype i = 0; i < plan.lines.size(); ++i) {
        UpdLineMatch& match = plan.lines[i];
        if (match.product)
            continue;
        // A remembered product since archived or deleted is matched again by name.
        if (rememberedIds[i] && products.contains(*rememberedIds[i])) {
            match.kind = UpdMatchKind::supplierCode;
            match.product = products.value(*rememberedIds[i]);
            continue;
        }
        if (!index) {
            QList<QPair<qint64, QString>> names;
            for (const QVariantMap& row :
                 _db().select(QStringLiteral("SELECT id, name FROM products WHERE archived = 0")))
                names.append({row.value(QStringLiteral("id")).toLongLong(),
                              row.value(QStringLiteral("name")).toString()});
            index.emplace(names);
        }
        // closest gives up to nameCandidates ids; all lines' ids are gathered so that their
        // products are read in one query.
        candidateIds[i] = index->closest(document.lines[i].name, nameCandidates);
        allCandidates.append(candidateIds[i]);
    }
    // The query is skipped when no line needed name candidates.
    if (!allCandidates.isEmpty()) {
        for (const Product& product : productsByIds(allCandidates))
            products.insert(product.id(), product);
    }
    // Only ids that productsByIds returned become candidates, kept in closest's order; a line left
    // with none gets the kind none.
    for (qsizetype i = 0; i < plan.lines.size(); ++i) {
        UpdLineMatch& match = plan.lines[i];
        if (match.product)
            continue;
        for (const qint64 id : candidateIds[i]) {
            if (products.contains(id))
                match.candidates.append(products.value(id));
        }
        match.kind = match.candidates.isEmpty() ? UpdMatchKind::none : UpdMatchKind::byName;
    }
    return plan;
}

qint64 VildoRepository::importUpdDraft(const UpdDocument& document, const QList<UpdLineChoice>& choices)
{
    _requirePermission(Permission::stockDocuments);
    // This check runs before the transaction: every line needs a choice, and an empty document is
    // refused.
    if (choices.size() != document.lines.size() || document.lines.isEmpty())
        throw UserError(QStringLiteral("Выберите товар для каждой строки УПД"));

    // A UserError thrown inside undoes the supplier, products and memory rows created so far,
    // along with the draft.
    return m_databaseService.transaction([&]() -> qint64 {
        // The supplier and the earlier receipt are read again inside the transaction rather than
        // taken from the plan, so the duplicate check reflects the data as it is now.
        std::optional<Supplier> supplier = supplierOfSeller(_db(), document.seller);
        if (supplier) {
            const QString earlier = earlierReceipt(_db(), supplier->id(), document.number);
            if (!earlier.isEmpty())
                throw UserError(QStringLiteral("УПД № %1 от «%2» уже загружен — документ: %3")
                                    .arg(document.number, supplier->name(), earlier));
        } else {
            // A supplier newly created from the seller cannot have an earlier receipt.
            // saveSupplier checks its own right and the requisites.
            SupplierRequisiteFields fields;
            fields.fullName = document.seller.name;
            fields.inn = document.seller.inn;
            fields.kpp = document.seller.kpp;
            fields.legalAddress = document.seller.address;
            supplier = saveSupplier(std::nullopt, document.seller.name, QString(), QString(),
                                    SupplierRequisites(fields));
        }

        // Chosen products are read once; one archived or deleted since planning is missing from
        // the result and refuses its line.
        QList<qint64> chosen;
        for (const UpdLineChoice& choice : choices) {
            if (choice.productId)
                chosen.append(*choice.productId);
        }
        QHash<qint64, Product> products;
        for (const Product& product : productsByIds(chosen))
            products.insert(product.id(), product);

        DocumentDraft draft;
        draft.type = DocumentType::receipt;
        draft.supplierId = supplier->id();
        draft.externalNumber = document.number;
        draft.externalDate = document.date;
        // Two lines of the same new goods make one product.
        QHash<QString, Product> created;
        // One stamp is used for every supplier_goods row of this import.
        const QString now = _nowStamp();
        for (qsizetype i = 0; i < document.lines.size(); ++i) {
            const UpdLine& line = document.lines[i];
            Product product;
            if (const auto id = choices[i].productId) {
                if (!products.contains(*id))
                    throw UserError(QStringLiteral("Товар для строки %1 «%2» не найден").arg(line.number).arg(line.name));
                product = products.value(*id);
            } else {
                // New goods are keyed by the shop barcode, or without one by the cleaned,
                // case-folded name. For example, two lines with the same name and no barcode
                // create a product on the first line and reuse it on the second.
                const QString barcode = line.shopBarcode();
                const QString key = barcode.isEmpty() ? cleanName(line.name).toCaseFolded() : barcode;
                if (created.contains(key)) {
                    product = created.value(key);
                } else {
                    ProductFields fields;
                    fields.name = line.name;
                    // An archived product may still hold the code; the new one then goes without it.
                    if (!barcode.isEmpty() && productsByBarcode(barcode).isEmpty())
                        fields.barcode = barcode;
                    fields.unit = line.unit;
                    fields.cost = line.unitCostWithVat();
                    // The product is marked fractional only when the quantity is not whole and
                    // quantities::isFractionalUnit is false for the unit; for example, 2.5 of such
                    // a unit gives true.
                    fields.fractional =
                        !quantities::isWhole(line.quantity) && !quantities::isFractionalUnit(line.unit);
                    // saveProduct checks "edit_products" and its own rules; a failure here rolls
                    // back the whole import.
                    product = saveProduct(fields);
                    created.insert(key, product);
                }
            }
            // Chosen and created products are both remembered, and a later import's choice
            // replaces the earlier product for the same key. A line whose key is empty is not
            // remembered.
            const auto [kind, key] = memoryKey(line);
            if (!key.isEmpty())
                _db().run(QStringLiteral("INSERT INTO supplier_goods (supplier_id, kind, key, product_id, "
                                     "supplier_name, updated_at) VALUES (?, ?, ?, ?, ?, ?) "
                                     "ON CONFLICT(supplier_id, kind, key) DO UPDATE SET "
                                     "product_id = excluded.product_id, supplier_name = excluded.supplier_name, "
                                     "updated_at = excluded.updated_at"),
                          {supplier->id(), kind, key, product.id(), line.name, now});
            DocumentLine documentLine;
            documentLine.product = product;
            documentLine.quantity = line.quantity;
            // The line's cost is the same unit cost with VAT that a newly created product was
            // given.
            documentLine.cost = line.unitCostWithVat();
            documentLine.vatPercent = line.vatPercent;
            documentLine.vat = line.vat;
            draft.lines.append(documentLine);
        }
        // The document is saved as a draft and not posted; its id is returned.
        return saveDocumentDraft(draft);
    });
}

} // namespace vildo
