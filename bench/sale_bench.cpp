// Selling at the till, and the drawer and stock checks, on the large shop.
#include "bench_shop.h"

#include "core/period.h"
#include "data/db/records.h"

#include <sqlite3.h>

namespace vildo::bench {

namespace {

// Three of the busiest products with a large fresh batch each, and a cashier on shift.
struct TillSetup
{
    // The three lowest-id unarchived piece-unit products, read whole so both sale cases can use
    // their price, cost and name.
    QList<Product> products;
    // Parallel to products: batchIds[i] is the batch that the setup receipt created for
    // products[i], which the floor draws down.
    QList<qint64> batchIds;
    qint64 cashierId = 0;
    qint64 shiftId = 0;
    qint64 storeId = 0;
    qint64 warehouseId = 0;
};

// Built once per process and shared by createSale and its floor, so both cases sell the same cart.
// The first employee posts a receipt of 1,000,000 of each product at cost; at one unit per sale,
// the 2000 fixed iterations of each case take 4000 of them. The cashier is logged in afterwards
// and stays logged in.
const TillSetup& till()
{
    static const TillSetup setup = [] {
        BenchShop& shop = BenchShop::instance();
        VildoRepository& repo = shop.repo();
        TillSetup result;
        repo.login(shopEmployees().first().pin);
        QList<DocumentLine> lines;
        for (const auto& row : shop.database().connection().select(QStringLiteral(
                 "SELECT id FROM products WHERE archived = 0 AND unit = 'шт' ORDER BY id LIMIT 3"))) {
            const qint64 id = row.value(QStringLiteral("id")).toLongLong();
            const auto product = db::selectRecord<Product>(
                shop.database().connection(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {id});
            result.products.append(*product);
            lines.append({*product, 1000000, product->costMoney()});
        }
        const qint64 documentId = repo.createDocument(lines, QStringLiteral("Для замеров"), std::nullopt,
                                                      std::nullopt, DocumentType::receipt);
        // Each batch is found by the receipt's document id together with the product id, so older
        // batches of the same product are not picked.
        for (const Product& product : std::as_const(result.products))
            result.batchIds.append(
                shop.database()
                    .connection()
                    .scalar(QStringLiteral("SELECT id FROM stock_batches WHERE document_id = ? "
                                           "AND product_id = ?"),
                            {documentId, product.id()})
                    .toLongLong());
        result.cashierId = shop.cashierOnShift();
        // cashierOnShift has just made sure a shift is open, so openShiftFor finds it here.
        result.shiftId = repo.openShiftFor(result.cashierId)->id;
        result.storeId = repo.currentStoreId();
        result.warehouseId = repo.currentWarehouseId();
        return result;
    }();
    return setup;
}

void createSale(benchmark::State& state)
{
    const TillSetup& setup = till();
    VildoRepository& repo = BenchShop::instance().repo();
    QList<CartItem> cart;
    Money total;
    // The cart is built once, with one unit of each product; every iteration sells that same cart.
    for (const Product& product : setup.products) {
        cart.append(CartItem(product, 1));
        total = total + product.priceMoney();
    }
    // The total is rounded up to the next multiple of 10000 minor units: 23450 becomes (23450 +
    // 9999) / 10000 = 3, times 10000 = 30000, with 6550 as change. An exact 20000 stays 20000.
    const Money handed = Money::fromMinor((total.minor() + 9999) / 10000 * 10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.createSale(handed, Money::zero(), Money::zero(), QString(), cart));
}

// The rows createSale writes for the same cart, with prepared statements in one transaction: the sale,
// per line the batch it takes from, the consumption, the line, the stock and the journal, then the cost
// total and the drawer.
void createSaleFloor(benchmark::State& state)
{
    const TillSetup& setup = till();
    sqlite3* db = BenchShop::instance().raw();
    // cost_total_minor starts at 0 and is set by costTotal after the lines, in the same order as
    // the program; the cash part is bound to the full total.
    RawStatement sale(db,
                      "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, "
                      "change_due_minor, employee_id, shift_id, discount_minor, cash_minor, cashless_minor, "
                      "customer_id, credit_minor, store_id, created_at) "
                      "VALUES (?, 0, 'cash', ?, ?, ?, ?, 0, ?, 0, NULL, 0, ?, ?)");
    RawStatement batch(db, "UPDATE stock_batches SET qty_left = qty_left - ? WHERE id = ?");
    RawStatement consumption(db,
                             "INSERT INTO stock_batch_consumption (batch_id, product_id, ref_type, ref_id, "
                             "qty, cost_minor, created_at) VALUES (?, ?, 'sale', ?, ?, ?, ?)");
    RawStatement line(db,
                      "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty, "
                      "discount_minor, discount_reason, returned_qty) VALUES (?, ?, ?, ?, ?, ?, 0, '', 0)");
    RawStatement stock(db, "UPDATE products SET stock = stock - ? WHERE id = ?");
    RawStatement movement(
        db, "INSERT INTO stock_movements (product_id, product_name, type, qty, reason, ref_type, "
            "ref_id, created_at, warehouse_id) VALUES (?, ?, 'out', ?, 'Продажа', 'sale', ?, ?, ?)");
    RawStatement costTotal(db, "UPDATE sales SET cost_total_minor = ? WHERE id = ?");
    RawStatement cash(
        db, "INSERT INTO cash_movements (type, amount_minor, note, employee_id, shift_id, ref_type, "
            "ref_id, created_at, store_id) VALUES ('sale', ?, 'Продажа наличными', ?, ?, 'sale', ?, ?, ?)");
    QList<QByteArray> names;
    qint64 total = 0;
    qint64 cost = 0;
    for (const Product& product : setup.products) {
        names.append(product.name().toUtf8());
        total += product.priceMoney().minor();
        cost += product.costMoney().minor();
    }
    // Read once from the shared fixed clock, so every row in every iteration gets the same
    // timestamp.
    const QByteArray now = Period::formatForSql(BenchShop::instance().clock().now()).toUtf8();
    const qint64 handed = (total + 9999) / 10000 * 10000;
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock at the start, so each sale's rows commit together
        // as one transaction.
        rawExecute(db, "BEGIN IMMEDIATE");
        sale.bind(1, total)
            .bind(2, handed)
            .bind(3, handed - total)
            .bind(4, setup.cashierId)
            .bind(5, setup.shiftId)
            .bind(6, total)
            .bind(7, setup.storeId)
            .bind(8, now)
            .run();
        // The new sale's id must be read right after its insert, before the line inserts change
        // the last rowid.
        const qint64 saleId = sqlite3_last_insert_rowid(db);
        for (qsizetype i = 0; i < setup.products.size(); ++i) {
            const Product& product = setup.products[i];
            // Quantities are passed as 1.0, so the double overload of bind is chosen rather than
            // the qint64 one.
            batch.bind(1, 1.0).bind(2, setup.batchIds[i]).run();
            consumption.bind(1, setup.batchIds[i])
                .bind(2, product.id())
                .bind(3, saleId)
                .bind(4, 1.0)
                .bind(5, product.costMoney().minor())
                .bind(6, now)
                .run();
            line.bind(1, saleId)
                .bind(2, product.id())
                .bind(3, names[i])
                .bind(4, product.priceMoney().minor())
                .bind(5, product.costMoney().minor())
                .bind(6, 1.0)
                .run();
            stock.bind(1, 1.0).bind(2, product.id()).run();
            // The movement records the quantity as -1 while the stock update subtracts +1 from
            // products.stock.
            movement.bind(1, product.id())
                .bind(2, names[i])
                .bind(3, -1.0)
                .bind(4, saleId)
                .bind(5, now)
                .bind(6, setup.warehouseId)
                .run();
        }
        // The cost total was summed from each product's cost before the loop, so no per-line sum
        // is done here.
        costTotal.bind(1, cost).bind(2, saleId).run();
        cash.bind(1, total)
            .bind(2, setup.cashierId)
            .bind(3, setup.shiftId)
            .bind(4, saleId)
            .bind(5, now)
            .bind(6, setup.storeId)
            .run();
        rawExecute(db, "COMMIT");
    }
}

void cashOnHand(benchmark::State& state)
{
    VildoRepository& repo = BenchShop::instance().repo();
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.cashOnHand());
}

// The number of entries returned is reported as the discrepancies counter; the case only measures
// and does not fail when there are some.
void checkStockIntegrity(benchmark::State& state)
{
    VildoRepository& repo = BenchShop::instance().repo();
    qsizetype found = 0;
    for (auto _ : state)
        found = repo.checkStockIntegrity().size();
    state.counters["discrepancies"] = double(found);
}

} // namespace

void registerSaleBenchmarks()
{
    // 2000 fixed iterations each, so the program and its floor sell the same number of carts; the
    // program may take at most twice the floor's time.
    addBenchmark("createSale", createSale, benchmark::kMicrosecond, 2000);
    addBenchmark("createSale_floor", createSaleFloor, benchmark::kMicrosecond, 2000);
    addRatioTarget("createSale", "createSale_floor", 2);
    addBenchmark("cashOnHand", cashOnHand, benchmark::kMillisecond, 20);
    addBenchmark("checkStockIntegrity", checkStockIntegrity, benchmark::kMillisecond, 3);
}

} // namespace vildo::bench
