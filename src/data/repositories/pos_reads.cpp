#include "data/db/records.h"
#include "data/repositories/record_columns.h"
#include "data/repositories/vildo_repository.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vildo {

namespace {

// The match listProducts uses: contains_folded() folds Cyrillic and takes the typed text literally; the
// caller passes the text folded.
constexpr const char* kMatch = "archived = 0 AND (? = '' OR contains_folded(name, ?) "
                               "OR contains_folded(barcode, ?) OR contains_folded(sku, ?))";

} // namespace

QList<Product> VildoRepository::productsByIds(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    QJsonArray array;
    for (qint64 id : ids)
        array.append(id);
    // The ids travel as one bound JSON array, so one statement serves any number of them.
    return db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product +
            QStringLiteral(" FROM products WHERE archived = 0 AND id IN (SELECT value FROM json_each(?)) "
                           "ORDER BY name COLLATE CASEFOLD, id"),
        {QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))});
}

ProductPage VildoRepository::findProducts(const QString& search, int limit)
{
    const QString text = search.trimmed().toCaseFolded();
    const QVariantList params{text, text, text, text};
    ProductPage page;
    page.total =
        _db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE ") + QLatin1String(kMatch), params)
            .toInt();
    QVariantList pageParams = params;
    pageParams.append(qMax(0, limit));
    page.products = db::selectRecords<Product>(
        _db(),
        QStringLiteral("SELECT ") + columns::product + QStringLiteral(" FROM products WHERE ") +
            QLatin1String(kMatch) + QStringLiteral(" ORDER BY name COLLATE CASEFOLD, id LIMIT ?"),
        pageParams);
    return page;
}

} // namespace vildo
