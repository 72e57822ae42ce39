/*
 * Wraps a DocumentEditor fixed to the inventory type and forwards its changed signal. open() picks
 * the draft to go on with; rows() groups the editor's lines by product; uncounted() compares those
 * lines against the catalogue; countAsZero() adds zero lines in no zone by switching the editor's
 * zone away and back.
 */
#include "ui/view_models/stock_count.h"

#include "data/repositories/vildo_repository.h"

#include <QHash>
#include <QSet>

namespace vildo {

StockCount::StockCount(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository), m_editor(repository)
{
    m_editor.setType(DocumentType::inventory);
    connect(&m_editor, &DocumentEditor::changed, this, &StockCount::changed);
}

void StockCount::open(std::optional<qint64> draftId)
{
    if (!draftId) {
        // Takes the first inventory draft in listDocuments' order; if none is found, no draft is
        // opened and the editor goes on with what it holds.
        for (const StockDocument& document : m_repository.listDocuments()) {
            if (document.status() == DocumentStatus::draft &&
                document.type() == documentTypeCode(DocumentType::inventory)) {
                draftId = document.id();
                break;
            }
        }
    }
    if (draftId)
        m_editor.openDraft(*draftId);
    emit changed();
}

void StockCount::setZone(const QString& zone)
{
    m_editor.setZone(zone);
}

QStringList StockCount::zones() const
{
    QStringList zones;
    for (const DocumentLine& line : m_editor.lines())
        if (!line.zone.isEmpty() && !zones.contains(line.zone))
            zones << line.zone;
    return zones;
}

void StockCount::setCounted(const Product& product, double quantity)
{
    m_editor.putLine({.product = product, .quantity = quantity, .cost = product.costMoney()});
}

QList<CountedRow> StockCount::rows() const
{
    QList<CountedRow> rows;
    QHash<qint64, qsizetype> index;
    // Example: product A with 3 in zone "1" and 2 in zone "2", current zone "2", gives counted 5
    // and inZone 2.
    for (const DocumentLine& line : m_editor.lines()) {
        const qint64 id = line.product.id();
        if (!index.contains(id)) {
            index.insert(id, rows.size());
            // booked comes from the product as stored in its first line.
            rows.append({.product = line.product, .booked = line.product.stock()});
        }
        CountedRow& row = rows[index.value(id)];
        row.counted += line.quantity;
        if (line.zone == m_editor.zone())
            row.inZone += line.quantity;
    }
    return rows;
}

QList<UncountedRow> StockCount::uncounted()
{
    QSet<qint64> counted;
    for (const DocumentLine& line : m_editor.lines())
        counted.insert(line.product.id());
    QList<UncountedRow> rows;
    for (const Product& product : m_repository.listProducts()) {
        // Any non-zero stock counts, negative stock included.
        if (!counted.contains(product.id()) && product.stock() != 0)
            rows.append({.product = product, .booked = product.stock()});
    }
    return rows;
}

void StockCount::countAsZero(const QList<Product>& products)
{
    const QString zone = m_editor.zone();
    // Lines put while the zone is empty belong to no zone; the zone being counted is restored
    // afterwards.
    m_editor.setZone(QString());
    for (const Product& product : products)
        m_editor.putLine({.product = product, .quantity = 0, .cost = product.costMoney()});
    m_editor.setZone(zone);
}

} // namespace vildo
