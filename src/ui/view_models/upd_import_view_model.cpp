/*
 * Takes a supplier's УПД from a file or from bytes to a saved draft receipt. openFile reads small
 * files, and paths that are not plain files, on the calling thread through openBytes, and reads
 * larger ones on a QThread whose result comes back through its finished signal. Both paths end in
 * finishReading, which asks the repository for a match plan and seeds one Choice per plan line.
 * The person then edits the choices through chooseProduct, chooseNewProduct and
 * confirmSuggestions, and save hands the document, with each line's product id or none, to the
 * repository; every change is announced through changed().
 */
#include "ui/view_models/upd_import_view_model.h"

#include "core/errors.h"
#include "data/repositories/vildo_repository.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace vildo {

namespace {

// searchProducts passes this as the repository's limit, so a short query returns at most twenty
// products.
constexpr int searchLimit = 20;

QString openFailure(const QString& fileName)
{
    return QStringLiteral("Не удалось открыть файл «%1»").arg(fileName);
}

// What the reading thread hands back: the document, or the sentence it was refused with.
struct ReadOutcome
{
    std::optional<UpdDocument> document;
    QString error;

    // Any std::exception from upd::read becomes the error text, so both the reading thread and
    // openBytes receive a refusal as a sentence rather than as an exception.
    void read(const QByteArray& bytes)
    {
        try {
            document = upd::read(bytes);
        } catch (const std::exception& refusal) {
            error = QString::fromUtf8(refusal.what());
        }
    }
};

// Picks the Russian noun form by the last digits: 1 and 21 give "строка", 3 and 24 give "строки",
// while 5, 12 and 111 give "строк", because 11 to 14 take the plural whatever the last digit.
QString lines(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    const QString word = (lastTwo >= 11 && lastTwo <= 14) ? QStringLiteral("строк")
                         : last == 1                      ? QStringLiteral("строка")
                         : (last >= 2 && last <= 4)       ? QStringLiteral("строки")
                                                          : QStringLiteral("строк");
    return QStringLiteral("%1 %2").arg(count).arg(word);
}

} // namespace

UpdImportViewModel::UpdImportViewModel(VildoRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

UpdImportViewModel::~UpdImportViewModel()
{
    // The reader touches nothing of this holder, but must end before the program does.
    if (m_reader)
        m_reader->wait();
}

void UpdImportViewModel::openFile(const QString& path)
{
    // A second open while a read is in flight is ignored, so only one reader thread exists and
    // m_reader is never overwritten.
    if (m_state == State::reading)
        return;
    const QFileInfo info(path);
    // A path that is not a plain file also comes here, so a missing path fails to open and ends in
    // the failed state without starting a thread; with the default threshold of 256 KiB, a 100 KB
    // file is read here as well.
    if (!info.isFile() || info.size() < m_backgroundFrom) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_fileName = info.fileName();
            fail(openFailure(info.fileName()));
            return;
        }
        openBytes(file.readAll(), info.fileName());
        return;
    }
    m_fileName = info.fileName();
    m_error.clear();
    m_savedId.reset();
    m_state = State::reading;
    // Announced before the thread starts so the screen can show the reading state; the previous
    // document stays in memory, but the texts below return empty while reading.
    emit changed();
    // The outcome is shared by the thread and the finished handler; the thread's lambda copies the
    // path, the name and this pointer, so it reads no member of the view model.
    auto outcome = std::make_shared<ReadOutcome>();
    const QString fileName = info.fileName();
    QThread* reader = QThread::create([path, fileName, outcome] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            outcome->error = openFailure(fileName);
            return;
        }
        outcome->read(file.readAll());
    });
    m_reader = reader;
    // With this object as the context, the handler runs on this object's thread after the thread
    // function has returned, so finishReading changes state only on that thread.
    connect(reader, &QThread::finished, this,
            [this, outcome] { finishReading(outcome->document, outcome->error); });
    // Once the thread object is deleted, the QPointer m_reader becomes null, and the destructor
    // then skips its wait.
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    reader->start();
}

void UpdImportViewModel::openBytes(const QByteArray& bytes, const QString& fileName)
{
    // Set here too because openFile's small-file path comes through this method.
    m_fileName = fileName;
    ReadOutcome outcome;
    outcome.read(bytes);
    finishReading(outcome.document, outcome.error);
}

void UpdImportViewModel::finishReading(const std::optional<UpdDocument>& document, const QString& error)
{
    // Any new result drops the previous saved id, even when the file is refused.
    m_savedId.reset();
    if (!document) {
        fail(error);
        return;
    }
    // If the plan is refused, fail clears the document, the plan and the choices, so no
    // half-imported state remains.
    try {
        m_plan = m_repository.planUpdImport(*document);
    } catch (const std::exception& refusal) {
        fail(QString::fromUtf8(refusal.what()));
        return;
    }
    m_document = *document;
    m_choices.clear();
    for (const UpdLineMatch& match : m_plan.lines) {
        Choice choice;
        choice.product = match.product;
        // A line with a product starts matched, a line of kind none starts as creates, and any
        // other line without a product starts as needsChoice until the person acts.
        choice.create = match.kind == UpdMatchKind::none;
        m_choices.append(choice);
    }
    m_error.clear();
    m_state = State::ready;
    emit changed();
}

void UpdImportViewModel::fail(const QString& error)
{
    m_document = {};
    m_plan = {};
    m_choices.clear();
    m_error = error;
    m_state = State::failed;
    emit changed();
}

UpdImportViewModel::LineState UpdImportViewModel::lineState(int line) const
{
    // Precondition: line lies in [0, lineCount()); a product outranks the create flag, and the
    // choose methods never set both.
    const Choice& choice = m_choices.at(line);
    if (choice.product)
        return LineState::matched;
    return choice.create ? LineState::creates : LineState::needsChoice;
}

std::optional<Product> UpdImportViewModel::chosenProduct(int line) const
{
    return m_choices.at(line).product;
}

QList<Product> UpdImportViewModel::candidates(int line) const
{
    return m_plan.lines.at(line).candidates;
}

int UpdImportViewModel::linesNeedingChoice() const
{
    int count = 0;
    for (int line = 0; line < m_choices.size(); ++line) {
        if (lineState(line) == LineState::needsChoice)
            ++count;
    }
    return count;
}

void UpdImportViewModel::chooseProduct(int line, const Product& product)
{
    // The whole Choice is replaced, so picking a product also drops an earlier create flag.
    m_choices[line] = {product, false};
    emit changed();
}

void UpdImportViewModel::chooseNewProduct(int line)
{
    m_choices[line] = {std::nullopt, true};
    emit changed();
}

int UpdImportViewModel::confirmSuggestions()
{
    int confirmed = 0;
    for (int line = 0; line < m_choices.size(); ++line) {
        // Lines without candidates keep needing a choice; changed is emitted only when at least
        // one line changed.
        if (lineState(line) == LineState::needsChoice && !m_plan.lines.at(line).candidates.isEmpty()) {
            m_choices[line] = {m_plan.lines.at(line).candidates.first(), false};
            ++confirmed;
        }
    }
    if (confirmed > 0)
        emit changed();
    return confirmed;
}

QList<Product> UpdImportViewModel::searchProducts(const QString& text)
{
    // Blank or whitespace-only text returns nothing without querying the repository.
    if (text.trimmed().isEmpty())
        return {};
    return m_repository.findProducts(text, searchLimit).products;
}

QString UpdImportViewModel::invoiceText() const
{
    // Empty unless ready or saved, so a document left in memory during a read or after a failure
    // is never shown.
    if (m_state != State::ready && m_state != State::saved)
        return {};
    // UpdVersion::v503 shows "5.03"; any other version shows "5.01".
    return QStringLiteral("УПД № %1 от %2 · формат %3")
        .arg(m_document.number, m_document.date.toString(QStringLiteral("dd.MM.yyyy")),
             m_document.version == UpdVersion::v503 ? QStringLiteral("5.03") : QStringLiteral("5.01"));
}

QString UpdImportViewModel::supplierText() const
{
    if (m_state != State::ready && m_state != State::saved)
        return {};
    const UpdSeller& seller = m_document.seller;
    QString text = seller.name;
    // ИНН and КПП are appended only when the document has them.
    if (!seller.inn.isEmpty())
        text += QStringLiteral(", ИНН %1").arg(seller.inn);
    if (!seller.kpp.isEmpty())
        text += QStringLiteral(", КПП %1").arg(seller.kpp);
    text += m_plan.supplier ? QStringLiteral(" — есть в справочнике") : QStringLiteral(" — будет добавлен");
    return text;
}

QString UpdImportViewModel::totalsText() const
{
    if (m_state != State::ready && m_state != State::saved)
        return {};
    QString text = QStringLiteral("%1 · без НДС %2 · НДС %3 · с НДС %4")
                       .arg(lines(lineCount()), m_document.totalWithoutVat.format(),
                            m_document.totalVat.format(), m_document.totalWithVat.format(true));
    // The receipt keeps a price a unit, to the kopeck: its total may miss the invoice's by kopecks.
    Money receipt;
    // Example: 3 units totalling 100,00 with VAT, kept as 33,33 each, give a receipt of 99,99, so
    // the note with 99,99 is appended.
    for (const UpdLine& line : m_document.lines)
        receipt = receipt + line.unitCostWithVat().multiply(line.quantity);
    if (receipt != m_document.totalWithVat)
        text += QStringLiteral(" (в поступлении %1: цена за единицу округлена до копейки)").arg(receipt.format(true));
    return text;
}

bool UpdImportViewModel::save()
{
    // canSave needs the ready state and no line still needing a choice, so a second save after
    // success is refused.
    if (!canSave())
        return false;
    QList<UpdLineChoice> choices;
    // Matched lines pass their product id and lines that create a product pass none; no line can
    // still need a choice here.
    for (const Choice& choice : m_choices)
        choices.append({choice.product ? std::optional<qint64>(choice.product->id()) : std::nullopt});
    try {
        m_savedId = m_repository.importUpdDraft(m_document, choices);
    } catch (const std::exception& refusal) {
        m_error = QString::fromUtf8(refusal.what());
        emit changed();
        return false;
    }
    m_error.clear();
    m_state = State::saved;
    emit changed();
    return true;
}

} // namespace vildo
