/*
 * Runs one till against the test server. It opens the database named on the command line, takes a
 * register of its own, logs in with the given PIN and opens a shift. It then sells carts drawn
 * from a seeded generator and takes every tenth sale back. Collisions the server reports are
 * pressed again with the same cart, and any other error leaves the function. It keeps its own
 * tally of the cash it moved, compares that tally with the drawer the repository reports, and
 * prints progress and a summary line for the parent test to parse.
 */
#include "tills/till_process.h"

#include "core/app_clock.h"
#include "core/errors.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/database_service.h"
#include "fixtures/template_database.h"

#include <QList>

#include <cstdio>

namespace vildo::test {

int runTill(const TillRun& run)
{
    // Starts from the shared test server's address and points it at the database the parent test
    // created.
    db::ServerAddress address = *testServer();
    address.database = run.database;
    DatabaseOptions options;
    options.clock = std::make_shared<AppClock>();
    std::unique_ptr<DatabaseService> database = DatabaseService::openServer(address, options);
    VildoRepository repo(*database, options.clock);
    // Each till has a register of its own, so its drawer starts empty and counts only its own cash.
    const qint64 cashRegister = repo.useCashRegister(std::nullopt);
    // Login comes first because the shift is opened for the id of the cashier it returns.
    const Employee cashier = repo.login(run.pin);
    repo.openShift(cashier.id());

    // Every product id in id order, so the same seed always picks from the same list in the same
    // order.
    QList<qint64> ids;
    for (const auto& row :
         database->connection().select(QStringLiteral("SELECT id FROM products ORDER BY id")))
        ids << row.value(QStringLiteral("id")).toLongLong();
    const QList<Product> goods = repo.productsByIds(ids);

    quint32 seed = run.seed;
    // A seeded generator. Each call updates seed and returns the bits above the lowest eight
    // modulo bound, so next(3) gives 0, 1 or 2, and the same seed replays the same carts.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    int sold = 0;
    int returned = 0;
    int repeats = 0;
    const QString collision = QStringLiteral("Другие кассы сейчас меняют те же данные — повторите операцию.");
    constexpr int maxPresses = 50;
    qint64 cash = 0;
    for (int i = 1; i <= run.sales; ++i) {
        QList<CartItem> cart;
        // One to three draws per receipt.
        const int lines = 1 + int(next(3));
        for (int l = 0; l < lines; ++l) {
            const Product& product = goods[int(next(quint32(goods.size())))];
            // A product drawn twice is skipped, not merged, so a cart can hold fewer lines than
            // were drawn. Each line has 1 or 2 units.
            bool inCart = false;
            for (const CartItem& item : cart)
                inCart = inCart || item.product().id() == product.id();
            if (!inCart)
                cart << CartItem(product, 1 + next(2));
        }
        // The receipt's gross sum, passed to createSale as the first amount so the cart is paid
        // exactly.
        Money total;
        for (const CartItem& item : cart)
            total = total + item.grossMoney();
        // The till keeps the cart when the server gives up on a collision, and the person presses again.
        const auto pressUntilDone = [&](const auto& action) {
            // Returns whatever the action returns on its first success. Only the exact collision
            // sentence is tried again, each time adding one to repeats. Any other UserError, or a
            // collision on press 50, is rethrown.
            for (int press = 1;; ++press) {
                try {
                    return action();
                } catch (const UserError& error) {
                    if (QString::fromUtf8(error.what()) != collision || press == maxPresses)
                        throw;
                    ++repeats;
                }
            }
        };
        const Sale sale =
            pressUntilDone([&] { return repo.createSale(total, Money(), Money(), QString(), cart); });
        ++sold;
        cash += sale.cashMoney().minor();
        // Receipts 10, 20, 30 and so on are returned whole, so 1000 sales give 100 returns, and
        // their cash is taken off the tally again.
        if (i % 10 == 0) {
            pressUntilDone([&] {
                repo.returnSale(sale.id());
                return 0;
            });
            ++returned;
            cash -= sale.cashMoney().minor();
        }
        if (i % 50 == 0) {
            // Flushed at once so the parent reading the pipe sees the line while the till still
            // runs; killAfter waits for exactly this line.
            std::printf("progress %d %d\n", i, sold);
            std::fflush(stdout);
        }
    }
    // The drawer must equal this till's own sales less its returns. A mismatch is printed to
    // stderr and ends the process with exit code 1.
    if (repo.cashOnHand().minor() != cash) {
        std::fprintf(stderr, "till: the drawer reads %lld, its own movements %lld\n",
                     static_cast<long long>(repo.cashOnHand().minor()), static_cast<long long>(cash));
        return 1;
    }
    // Five numbers after "done", in the order finish stores them: sold, returned, repeats, cash,
    // register.
    std::printf("done %d %d %d %lld %lld\n", sold, returned, repeats, static_cast<long long>(cash),
                static_cast<long long>(cashRegister));
    std::fflush(stdout);
    return 0;
}

} // namespace vildo::test
