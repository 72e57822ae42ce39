// Bringing a catalogue in from a file: every line checked by the product card's rules against one index of
// the catalogue's codes, then all saved at once as the card would save them.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "domain/stock/product_card.h"

#include <QSet>

#include <vector>

namespace vildo {

namespace {

// The engine refused a line of the save without savepoints: it is made again line by line.
struct SaveLineByLine
{
};

// Thrown inside the save's transaction to roll it back once every line has been tried.
struct UndoImport
{
};

// Tells the caller how far the import has got, every few hundred lines, and stops it when asked.
class ImportTicker
{
public:
    ImportTicker(const JobProgress& progress, qint64 total) : m_progress(progress), m_total(total) {}

    void tell(qint64 done)
    {
        if (!m_progress || (done % step != 0 && done != m_total))
            return;
        if (!m_progress(done, m_total))
            throw JobCancelled();
    }

private:
    static constexpr qint64 step = 250;
    const JobProgress& m_progress;
    qint64 m_total;
};

} // namespace

QList<ImportLineError> VildoRepository::importProducts(const QList<CatalogueImportRow>& rows, bool checkOnly,
                                                       const JobProgress& progress)
{
    _requirePermission(Permission::editProducts);
    if (rows.isEmpty())
        throw UserError(QStringLiteral("В файле нет ни одного товара"));
    const qint64 total = rows.size();
    ImportTicker ticker(progress, checkOnly ? total : 2 * total);

    // The codes active products hold, read once; each line that passes adds its own, so a barcode twice in
    // the file is refused on its second line, and a refused line takes nothing.
    QSet<QString> barcodes;
    QSet<QString> scaleCodes;
    {
        db::Statement codes =
            _db().prepare(QStringLiteral("SELECT barcode, scale_code FROM products WHERE archived = 0 "
                                         "AND (barcode IS NOT NULL OR scale_code IS NOT NULL)"));
        while (codes.step()) {
            if (!codes.isNull(0))
                barcodes.insert(codes.columnText(0));
            if (!codes.isNull(1))
                scaleCodes.insert(codes.columnText(1));
        }
    }
    const auto taken = [&](product_card::Code code, const QString& value) {
        return (code == product_card::Code::barcode ? barcodes : scaleCodes).contains(value);
    };

    QList<ImportLineError> errors;
    std::vector<product_card::CleanFields> clean;
    clean.reserve(rows.size());
    for (qint64 i = 0; i < total; ++i) {
        const CatalogueImportRow& row = rows.at(i);
        const product_card::CleanFields& fields = clean.emplace_back(row.fields);
        try {
            product_card::check(row.fields, fields, taken);
            if (!fields.barcode.isEmpty())
                barcodes.insert(fields.barcode);
            if (!fields.scaleCode.isEmpty())
                scaleCodes.insert(fields.scaleCode);
        } catch (const UserError& error) {
            errors << ImportLineError{row.line, error.message()};
        }
        ticker.tell(i + 1);
    }
    if (checkOnly || !errors.isEmpty())
        return errors;

    const QString reason = product_card::openingStockReason();
    // The lines are first saved without a savepoint each: a savepoint makes the engine keep the first
    // change of every page in a journal of its own, which for a large file was most of the save. Only when
    // the engine refuses a line is the whole save undone and made again line by line, to name every line
    // it refuses.
    for (const bool lineByLine : {false, true}) {
        try {
            m_databaseService.transaction([&] {
                const QString now = _nowStamp();
                const qint64 warehouse = currentWarehouseId();
                db::Statement insert = _db().prepare(QStringLiteral(
                    "INSERT INTO products (name, barcode, sku, category, unit, price_minor, cost_minor, "
                    "stock, "
                    "min_stock, wholesale_price_minor, min_price_minor, max_stock, manufacturer, country, "
                    "storage_place, scale_code, fractional, created_at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                const auto textOrNull = [&insert](int index, const QString& text) {
                    if (text.isEmpty())
                        insert.bindNull(index);
                    else
                        insert.bind(index, text);
                };
                for (qint64 i = 0; i < total; ++i) {
                    const CatalogueImportRow& row = rows.at(i);
                    const ProductFields& f = row.fields;
                    const product_card::CleanFields& c = clean[size_t(i)];
                    // An engine refusal (a trigger, a constraint) is that line's error; the rest are still
                    // tried, each line in a savepoint of its own: a server takes nothing more in a
                    // transaction after a refused statement until its savepoint is rolled back.
                    const auto saveLine = [&] {
                        insert.bind(1, c.name);
                        textOrNull(2, c.barcode);
                        textOrNull(3, c.sku);
                        insert.bind(4, c.category)
                            .bind(5, c.unit)
                            .bind(6, f.price.minor())
                            .bind(7, f.cost.minor());
                        insert.bind(8, f.stock).bind(9, f.minStock).bind(10, f.wholesalePrice.minor());
                        insert.bind(11, f.minPrice.minor()).bind(12, f.maxStock).bind(13, c.manufacturer);
                        insert.bind(14, c.country).bind(15, c.storagePlace);
                        textOrNull(16, c.scaleCode);
                        insert.bind(17, f.fractional).bind(18, now);
                        insert.run();
                        const qint64 id = _db().lastInsertId();
                        if (f.stock > 0) {
                            _recordMovement(id, MovementType::in, reason, QString(), std::nullopt, f.stock,
                                            warehouse);
                            m_costingService.receive(f.cost, id, f.stock, reason);
                        }
                        _recordInitialPrice(id, f.price);
                        m_auditService.record(
                            AuditAction::productCreated, QStringLiteral("product"),
                            {.entityId = id, .newValue = c.name + QStringLiteral(", ") + f.price.toString()});
                    };
                    if (!lineByLine) {
                        try {
                            saveLine();
                        } catch (const UserError&) {
                            throw SaveLineByLine{};
                        } catch (const db::SqliteError&) {
                            throw SaveLineByLine{};
                        }
                        ticker.tell(total + i + 1);
                        continue;
                    }
                    try {
                        m_databaseService.transaction(saveLine);
                    } catch (const UserError& error) {
                        errors << ImportLineError{row.line, error.message()};
                    } catch (const db::SqliteError& error) {
                        errors << ImportLineError{row.line, error.message()};
                    }
                    ticker.tell(total + i + 1);
                }
                if (!errors.isEmpty())
                    throw UndoImport{};
            });
            return errors;
        } catch (const UndoImport&) {
            return errors;
        } catch (const SaveLineByLine&) {
        }
    }
    return errors;
}

} // namespace vildo
