#pragma once

// State layer: a supplier's УПД file on its way to a draft receipt — read (off the window's thread when it
// is large), matched against the shop's goods, each line's product chosen or confirmed by the person, then
// saved as a draft. Nothing is written before the save, and a refused file writes nothing.

#include "domain/documents/upd_document.h"
#include "domain/documents/upd_match.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QThread;

namespace vildo {

class VildoRepository;

class UpdImportViewModel : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        empty,   // no file yet
        reading, // the file is being read on another thread
        failed,  // the file was refused: error() says why
        ready,   // lines shown for matching
        saved,   // the draft is saved: savedId()
    };

    // What a line becomes, as the person has left it.
    enum class LineState
    {
        matched,    // a product found by barcode or the supplier's code, or picked by the person
        needsChoice, // names resemble: confirm a candidate, pick another product or create one
        creates,    // a new product is made from the line
    };

    explicit UpdImportViewModel(VildoRepository& repository, QObject* parent = nullptr);
    ~UpdImportViewModel() override;

    // Files from this size on are read on another thread (a 1,000-line УПД is about 1 MB).
    static constexpr qint64 defaultBackgroundFrom = 256 * 1024;
    void setBackgroundFrom(qint64 bytes) { m_backgroundFrom = bytes; }

    // Reads and matches the file; a refusal leaves state failed with the sentence in error().
    void openFile(const QString& path);
    // The same for bytes already read, on this thread (tests, drops).
    void openBytes(const QByteArray& bytes, const QString& fileName);

    State state() const { return m_state; }
    QString error() const { return m_error; }
    QString fileName() const { return m_fileName; }
    const UpdDocument& document() const { return m_document; }
    const UpdImportPlan& plan() const { return m_plan; }

    int lineCount() const { return int(m_document.lines.size()); }
    LineState lineState(int line) const;
    // The product the line becomes when it is matched; none while it needs a choice or creates one.
    std::optional<Product> chosenProduct(int line) const;
    // The closest names offered for the line (byName lines), best first.
    QList<Product> candidates(int line) const;
    int linesNeedingChoice() const;
    bool canSave() const { return m_state == State::ready && linesNeedingChoice() == 0; }

    void chooseProduct(int line, const Product& product);
    void chooseNewProduct(int line);
    // Confirms the first candidate of every line that still needs a choice; returns how many.
    int confirmSuggestions();
    // Active products whose name or code holds the text, for a line no candidate fits; at most 20.
    QList<Product> searchProducts(const QString& text);

    // "№ УТ-1482 от 14.12.2026", the seller with his ИНН and КПП, and whether he is known.
    QString invoiceText() const;
    QString supplierText() const;
    bool supplierKnown() const { return m_plan.supplier.has_value(); }
    // "12 строк · без НДС 2 157,00 · НДС 356,40 · с НДС 2 513,40"
    QString totalsText() const;

    // Saves the draft receipt; false with error() on a refusal, when nothing is written.
    bool save();
    std::optional<qint64> savedId() const { return m_savedId; }

signals:
    void changed();

private:
    struct Choice
    {
        std::optional<Product> product;
        bool create = false;
    };

    void startReading();
    void finishReading(const std::optional<UpdDocument>& document, const QString& error);
    void fail(const QString& error);

    VildoRepository& m_repository;
    qint64 m_backgroundFrom = defaultBackgroundFrom;
    State m_state = State::empty;
    QString m_error;
    QString m_fileName;
    UpdDocument m_document;
    UpdImportPlan m_plan;
    QList<Choice> m_choices;
    std::optional<qint64> m_savedId;
    QPointer<QThread> m_reader;
};

} // namespace vildo
