#pragma once
// State layer: one stock document as it is typed, scanned and kept as a draft until it is posted.

#include "domain/documents/document_records.h"
#include "domain/documents/document_type.h"
#include "domain/models/models.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vildo {

class VildoRepository;

// The document's header and lines, one line per product (in a count: per product and zone). A scan adds
// the product's line or one to its quantity; nothing is written until the draft is saved or the document
// posted, and a failure passes through unchanged and changes nothing here.
class DocumentEditor : public QObject
{
    Q_OBJECT

public:
    enum class ScanOutcome
    {
        added,       // a new line of one
        incremented, // one more on the product's line
        unknown,     // no product has this code: the caller may offer to create one
    };

    explicit DocumentEditor(VildoRepository& repository, QObject* parent = nullptr);

    // Resumes a saved draft. Fails with "Документ не найден" and, for a document that is no longer a
    // draft, "Документ уже проведён — изменить его нельзя".
    void openDraft(qint64 id);
    std::optional<qint64> draftId() const { return m_draftId; }
    const DocumentDraft& draft() const { return m_draft; }
    DocumentType type() const { return m_draft.type; }
    const QList<DocumentLine>& lines() const { return m_draft.lines; }
    // What the document would be posted with now.
    Money total() const { return documentTotal(m_draft.type, m_draft.lines); }

    // Lines of one type mean something else in another (a count is not a receipt): a new type drops them.
    void setType(DocumentType type);
    void setSupplier(std::optional<qint64> supplierId);
    void setTarget(std::optional<qint64> warehouseId);
    void setExternalNumber(const QString& number);
    void setExternalDate(std::optional<QDate> date);
    void setNote(const QString& note);
    // The zone a count's new lines are put in ("Торговый зал", "Склад").
    void setZone(const QString& zone);
    const QString& zone() const { return m_zone; }
    // The local day by the program's clock: where a supplier's date starts.
    QDate today() const;

    // Adds the line, or replaces the product's line (of the current zone in a count).
    void putLine(DocumentLine line);
    void removeLine(int index);
    // The line of the product (of the current zone in a count), or -1.
    int lineOf(qint64 productId) const;

    // A code read by the scanner: the product by its barcode, or a weighed product by its scale label (with
    // the label's weight). Fails with the scale label's sentences.
    ScanOutcome scan(const QString& code);
    // The product of the last scan that found one.
    const std::optional<Product>& lastScanned() const { return m_lastScanned; }
    // The product just made for an unknown code joins the document as a new line of one.
    void addNewProduct(const Product& product);

    // Saves the document as a draft (the first time) or saves the draft again; returns its id.
    qint64 saveDraft();
    // Posts it: a draft is saved first and then posted, anything else is created and posted at once.
    // Returns the document's id.
    qint64 post();

signals:
    void changed();

private:
    // One more (or `quantity` more) of the product: its line, or a new line at its purchase price.
    ScanOutcome addOne(const Product& product, double quantity = 1);

    VildoRepository& m_repository;
    DocumentDraft m_draft;
    std::optional<qint64> m_draftId;
    QString m_zone;
    std::optional<Product> m_lastScanned;
};

} // namespace vildo
