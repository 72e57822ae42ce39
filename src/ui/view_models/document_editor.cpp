/*
 * Holds one stock document in memory while it is typed or scanned, and writes it through the
 * repository only in saveDraft or post. openDraft loads a stored draft and remembers its id.
 * setType, setZone and the line changes emit changed; the other header setters do not. A line is
 * found by product, and in an inventory count by product and the current zone, so lineOf decides
 * whether a scan adds a line or adds to one. saveDraft and post choose between a first write and
 * an update by whether a draft id is held.
 */
#include "ui/view_models/document_editor.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "domain/sales/barcodes.h"

namespace vildo {

DocumentEditor::DocumentEditor(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

void DocumentEditor::openDraft(qint64 id)
{
    if (m_repository.documentById(id).status() != DocumentStatus::draft)
        throw UserError(QStringLiteral("Документ уже проведён — изменить его нельзя"));
    // The draft and its id are replaced only after both reads succeed, so a failing read leaves
    // the previous draft open here.
    m_draft = m_repository.documentDraft(id);
    m_draftId = id;
    // A count goes on in the zone it stopped in.
    m_zone = m_draft.lines.isEmpty() ? QString() : m_draft.lines.last().zone;
    emit changed();
}

void DocumentEditor::setType(DocumentType type)
{
    // Choosing the type already set keeps the lines; only a real change clears them.
    if (type == m_draft.type)
        return;
    m_draft.type = type;
    m_draft.lines.clear();
    emit changed();
}

void DocumentEditor::setSupplier(std::optional<qint64> supplierId)
{
    m_draft.supplierId = supplierId;
}

void DocumentEditor::setTarget(std::optional<qint64> warehouseId)
{
    m_draft.targetWarehouseId = warehouseId;
}

void DocumentEditor::setExternalNumber(const QString& number)
{
    m_draft.externalNumber = number;
}

void DocumentEditor::setExternalDate(std::optional<QDate> date)
{
    m_draft.externalDate = date;
}

void DocumentEditor::setNote(const QString& note)
{
    m_draft.note = note;
}

void DocumentEditor::setZone(const QString& zone)
{
    // Compared trimmed and stored trimmed, so " Склад" after "Склад" changes nothing and sends no
    // signal.
    if (zone.trimmed() == m_zone)
        return;
    m_zone = zone.trimmed();
    emit changed();
}

QDate DocumentEditor::today() const
{
    // The clock's instant is turned into local time before the date is taken, since near midnight
    // the UTC date and the local date differ.
    return m_repository.clock().now().toLocalTime().date();
}

int DocumentEditor::lineOf(qint64 productId) const
{
    // Outside a count the zone is ignored and the first line of the product matches; in a count
    // the same product in two zones gives two separate lines.
    const bool zoned = m_draft.type == DocumentType::inventory;
    for (qsizetype i = 0; i < m_draft.lines.size(); ++i) {
        const DocumentLine& line = m_draft.lines[i];
        if (line.product.id() == productId && (!zoned || line.zone == m_zone))
            return int(i);
    }
    return -1;
}

void DocumentEditor::putLine(DocumentLine line)
{
    // The line takes the current zone before the lookup, so in a count it replaces only that
    // zone's line of the product.
    if (m_draft.type == DocumentType::inventory)
        line.zone = m_zone;
    const int index = lineOf(line.product.id());
    if (index >= 0)
        m_draft.lines[index] = line;
    else
        m_draft.lines.append(line);
    emit changed();
}

void DocumentEditor::removeLine(int index)
{
    // An index out of range is ignored, with no signal.
    if (index < 0 || index >= m_draft.lines.size())
        return;
    m_draft.lines.removeAt(index);
    emit changed();
}

DocumentEditor::ScanOutcome DocumentEditor::addOne(const Product& product, double quantity)
{
    // Recorded on every add, addNewProduct included, before the line is found or made.
    m_lastScanned = product;
    const int index = lineOf(product.id());
    if (index >= 0) {
        m_draft.lines[index].quantity += quantity;
        emit changed();
        return ScanOutcome::incremented;
    }
    // A new line is costed at the product's stored purchase price; an existing line keeps its own
    // cost and only its quantity grows.
    DocumentLine line{.product = product, .quantity = quantity, .cost = product.costMoney()};
    if (m_draft.type == DocumentType::inventory)
        line.zone = m_zone;
    m_draft.lines.append(line);
    emit changed();
    return ScanOutcome::added;
}

DocumentEditor::ScanOutcome DocumentEditor::scan(const QString& text)
{
    const QString code = text.trimmed();
    // An ordinary barcode wins: a scale label is tried only when no product carries the code
    // itself.
    if (const std::optional<Product> product = m_repository.productByBarcode(code))
        return addOne(*product);
    // A weighed product's label carries its weight; a label priced by amount counts as one piece of it.
    if (const std::optional<ScaleReading> reading = readScaleBarcode(code, m_repository.scaleTemplates())) {
        const std::optional<Product> product = m_repository.productByScaleCode(reading->scaleCode);
        if (!product)
            throw UserError(QStringLiteral("Нет товара с кодом весов %1").arg(reading->scaleCode));
        // A weight label adds its weightKg, e.g. 0.35 onto a line at 1.2 gives 1.55; a label of
        // any other content adds 1.
        const double weight = reading->content == ScaleContent::weightGrams ? reading->weightKg : 1;
        return addOne(*product, weight);
    }
    // Nothing is added, and lastScanned keeps the product of the previous successful scan.
    return ScanOutcome::unknown;
}

void DocumentEditor::addNewProduct(const Product& product)
{
    addOne(product);
}

qint64 DocumentEditor::saveDraft()
{
    // The first save keeps the id the repository returns, so later saves and post update that same
    // draft.
    if (m_draftId)
        m_repository.updateDocumentDraft(*m_draftId, m_draft);
    else
        m_draftId = m_repository.saveDocumentDraft(m_draft);
    emit changed();
    return *m_draftId;
}

qint64 DocumentEditor::post()
{
    // With no draft id the document is created outright from the current header and lines;
    // m_draftId stays empty and no signal is sent.
    if (!m_draftId)
        return m_repository.createDocument(m_draft);
    // Saved first, so a refused posting still keeps what was typed since.
    m_repository.updateDocumentDraft(*m_draftId, m_draft);
    // If posting throws, the draft is already stored with the latest edits and stays open here.
    m_repository.postDocument(*m_draftId);
    return *m_draftId;
}

} // namespace vildo
