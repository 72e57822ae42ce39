// Bringing a catalogue in from a file: every line through the product card's own save, all at once.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"

namespace vildo {

namespace {

// Thrown inside the import's transaction to roll it back once every line has been tried.
struct UndoImport
{
};

} // namespace

QList<ImportLineError> VildoRepository::importProducts(const QList<CatalogueImportRow>& rows, bool checkOnly)
{
    _requirePermission(Permission::editProducts);
    if (rows.isEmpty())
        throw UserError(QStringLiteral("В файле нет ни одного товара"));
    QList<ImportLineError> errors;
    try {
        m_databaseService.transaction([&] {
            for (const CatalogueImportRow& row : rows) {
                ProductFields fields = row.fields;
                fields.id.reset();
                // Each line saves in its own savepoint, so a refused line undoes only itself and the
                // later lines are still checked against the ones before them (a barcode twice in a file).
                try {
                    saveProduct(fields);
                } catch (const UserError& error) {
                    errors << ImportLineError{row.line, error.message()};
                } catch (const db::SqliteError& error) {
                    errors << ImportLineError{row.line, QString::fromUtf8(error.what())};
                }
            }
            if (checkOnly || !errors.isEmpty())
                throw UndoImport{};
        });
    } catch (const UndoImport&) {
    }
    return errors;
}

} // namespace vildo
