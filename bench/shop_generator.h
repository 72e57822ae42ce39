#pragma once
// A shop made through the repository's own operations, so its data obey every rule the program keeps:
// the large one the benchmarks measure, and the small one behind the demo and the smoke run.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace vildo::bench {

struct ShopPlan
{
    int products = 0;
    int suppliers = 0;
    int customers = 0;
    int sales = 0;
    int days = 0;
    // The local midnight after the last day of sales.
    QDateTime end;
    // A name for the cache folder; a shop is reused only when its name and counts match.
    QString name;

    // 50,000 products, 300 suppliers, 5,000 customers, 500,000 sales over two years up to December 2026.
    static ShopPlan large();
    // A few hundred products and a month of a few thousand sales, up to `end`.
    static ShopPlan small(const QDateTime& end);
    QString cacheKey() const;
};

// The people of every generated shop; the first is the administrator the database starts with.
struct ShopEmployee
{
    QString name;
    QString pin;
    bool administrator = false;
};
const QList<ShopEmployee>& shopEmployees();

struct GeneratedShop
{
    QString dataFolder;
    QString databasePath;
    qint64 sales = 0;
    qint64 returns = 0;
    qint64 receipts = 0;
    double seconds = 0;
    bool reused = false;
};

using Progress = std::function<void(const QString&)>;

// Writes the shop into an empty (or absent) data folder. Fails with std::runtime_error when the folder
// already holds a database.
GeneratedShop generateShop(const QString& dataFolder, const ShopPlan& plan, const Progress& progress = {});

// The shop cached under `cacheRoot`, generated first when it is not there yet. A shop half written by an
// interrupted run is thrown away and made again.
GeneratedShop cachedShop(const QString& cacheRoot, const ShopPlan& plan, const Progress& progress = {});

// A name like the generator's own, for the search benchmarks: "Молоко с ванилью" is the 0th noun with
// the 0th qualifier.
QString productNoun(int index);
QString productQualifier(int index);

} // namespace vildo::bench
