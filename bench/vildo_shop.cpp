// Writes a generated shop into a data folder: the demo shop (--small) or the large one the benchmarks use.
// Usage: vildo_shop [--small] <data folder>
#include "shop_generator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // --small may stand anywhere among the arguments; removeAll drops every occurrence and leaves
    // the rest.
    const bool small = arguments.removeAll(QStringLiteral("--small")) > 0;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Exactly one argument must remain, and one starting with '-' is taken as an unknown option;
    // both end with exit code 2.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-'))) {
        err << "usage: vildo_shop [--small] <data folder>\n";
        return 2;
    }
    const auto plan =
        small ? vildo::bench::ShopPlan::small(QDateTime::currentDateTime()) : vildo::bench::ShopPlan::large();
    try {
        // Progress goes to stderr, flushed line by line so it appears as generation goes, leaving
        // stdout to the summary below.
        const auto shop = vildo::bench::generateShop(arguments.first(), plan, [&err](const QString& line) {
            err << line << '\n';
            err.flush();
        });
        out << "Магазин создан: " << shop.databasePath << '\n'
            << "Продаж: " << shop.sales << ", возвратов: " << shop.returns << ", поставок: " << shop.receipts
            << ", " << QString::number(shop.seconds, 'f', 1) << " с\n"
            << "Сотрудники и PIN-коды:\n";
        for (const auto& person : vildo::bench::shopEmployees())
            out << "  " << person.pin << "  " << person.name
                << (person.administrator ? QStringLiteral(" (администратор)") : QStringLiteral(" (кассир)"))
                << '\n';
    } catch (const std::exception& error) {
        // Any failure from generateShop, such as a folder that already holds a database, ends with
        // exit code 1.
        err << "vildo_shop: " << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
    return 0;
}
