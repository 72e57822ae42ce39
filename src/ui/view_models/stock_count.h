#pragma once
// State layer: a stock count kept over several days, zone by zone, as one draft until it is posted.

#include "domain/models/models.h"
#include "ui/view_models/document_editor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vildo {

class VildoRepository;

// One product counted so far: in the zone being counted, in every zone, and what the books hold.
struct CountedRow
{
    Product product;
    double inZone = 0;
    double counted = 0;
    double booked = 0;
    double difference() const { return counted - booked; }
};

// A product the books hold some of that no zone has counted.
struct UncountedRow
{
    Product product;
    double booked = 0;
};

// The count is a stock-count draft: each scan adds one to the product's line in the current zone, a typed
// quantity replaces it. Saving keeps it for the next day; posting turns every zone into one stock count.
// Products left uncounted are either left as they are (not in the count) or counted as zero.
class StockCount : public QObject
{
    Q_OBJECT

public:
    explicit StockCount(VildoRepository& repository, QObject* parent = nullptr);

    // Goes on with the given count draft, or the newest one there is, or starts a new count. Fails with
    // the repository's sentences.
    void open(std::optional<qint64> draftId = std::nullopt);
    std::optional<qint64> draftId() const { return m_editor.draftId(); }
    DocumentEditor& editor() { return m_editor; }

    void setZone(const QString& zone);
    const QString& zone() const { return m_editor.zone(); }
    // The zones counted so far, in the order first counted.
    QStringList zones() const;

    DocumentEditor::ScanOutcome scan(const QString& code) { return m_editor.scan(code); }
    // A quantity typed for the product in the current zone: it replaces what was scanned there.
    void setCounted(const Product& product, double quantity);
    // The product just made for an unknown code, counted once.
    void addNewProduct(const Product& product) { m_editor.addNewProduct(product); }

    // What was counted, by product, in the order first counted.
    QList<CountedRow> rows() const;
    // Active products with stock on the books that no zone has counted, by name. Reads the catalogue.
    QList<UncountedRow> uncounted();
    // These products join the count at zero (in no zone): the goods are gone.
    void countAsZero(const QList<Product>& products);

    qint64 saveDraft() { return m_editor.saveDraft(); }
    qint64 post() { return m_editor.post(); }

signals:
    void changed();

private:
    VildoRepository& m_repository;
    DocumentEditor m_editor;
};

} // namespace vildo
