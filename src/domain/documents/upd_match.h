#pragma once

// Domain layer: how the lines of a supplier's УПД meet the shop's goods — what the repository found for
// each line, what the person chose, and the ranking of the shop's goods by a name the supplier wrote.

#include "domain/models/models.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vildo {

enum class UpdMatchKind
{
    barcode,      // the line's barcode or GTIN is the product's barcode
    supplierCode, // an earlier import of this supplier matched his code (or his name) to the product
    byName,       // only names resemble: the person confirms one of the candidates or creates a product
    none,         // nothing resembles it: a new product, unless the person picks one
};

struct UpdLineMatch
{
    UpdMatchKind kind = UpdMatchKind::none;
    std::optional<Product> product; // barcode and supplierCode: the product found
    QList<Product> candidates;      // byName: the closest names, best first
};

// What the repository found for a file before anything is written.
struct UpdImportPlan
{
    std::optional<Supplier> supplier; // none: a new supplier is created from the file's seller
    QList<UpdLineMatch> lines;        // one per line of the file, in its order
    // A receipt already made from an invoice of this number by this supplier ("ПН-2026-000123"); empty when none.
    QString earlierReceipt;
};

// The person's decision for one line.
struct UpdLineChoice
{
    std::optional<qint64> productId; // the shop's product these goods are; none: create one from the line
};

// The shop's goods by the words of their names, to rank them against a name a supplier wrote
// ("Молоко Простоквашино 3,2% 930мл" finds "Молоко 3,2% 930 мл Простоквашино").
class ProductNameIndex
{
public:
    explicit ProductNameIndex(const QList<QPair<qint64, QString>>& products);
    // The ids of the products sharing the most words with `name` (letters and digits, case-folded, words
    // of one letter left out), at most `limit`, best first; on a tie the shorter name first, then the
    // lower id. Words found in more than a twentieth of the goods (and in more than 50) count only when
    // the name has no rarer one. Empty when no word is shared.
    QList<qint64> closest(const QString& name, int limit) const;

    static QStringList words(const QString& name);

private:
    // Each product has a slot: its id and word count at the slot, the slot in the lists of its words.
    std::vector<qint64> m_ids;
    std::vector<int> m_wordCounts;
    QHash<QString, QList<int>> m_byWord;
    // Words shared per slot while one name is ranked; all zero between calls, so one index serves one
    // thread at a time.
    mutable std::vector<int> m_shared;
};

} // namespace vildo
