/*
 * Adds customers, their payments, and a customer link plus credit amount on sales, then turns the
 * feature off by default. The customers table is created before the sales column that refers to
 * it. The setting is written only if absent, so a shop that has already switched customers on
 * keeps that choice.
 */
#include "data/db/migrations/m013_customers.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"

namespace vildo::db {

QString M013Customers::name() const
{
    return QStringLiteral("customers_and_credit_sales");
}

QString M013Customers::fingerprint() const
{
    return fingerprintOf(QStringLiteral("m013:customers+customer_payments+sales.customer_id"));
}

void M013Customers::up(Connection& db) const
{
    // discount_percent is held within 0 to 100 and credit_limit_minor cannot go below 0;
    // bonus_minor has no such check.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS customers ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "name TEXT NOT NULL, "
                              "phone TEXT NOT NULL DEFAULT '', "
                              "inn TEXT NOT NULL DEFAULT '', "
                              "address TEXT NOT NULL DEFAULT '', "
                              "discount_percent REAL NOT NULL DEFAULT 0 "
                              "CHECK(discount_percent >= 0 AND discount_percent <= 100), "
                              "credit_limit_minor INTEGER NOT NULL DEFAULT 0 CHECK(credit_limit_minor >= 0), "
                              "bonus_minor INTEGER NOT NULL DEFAULT 0, "
                              "note TEXT NOT NULL DEFAULT '', "
                              "archived INTEGER NOT NULL DEFAULT 0 CHECK(archived IN (0, 1)), "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')))"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customers_phone ON customers(phone)"));

    // RESTRICT stops a customer with any payment row from being deleted, while deleting an
    // employee or shift only clears the link. amount_minor must be above zero, and amount is
    // derived from it on read, so 2500 gives 25.0.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS customer_payments ("
                              "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "customer_id INTEGER NOT NULL REFERENCES customers(id) ON DELETE RESTRICT, "
                              "kind TEXT NOT NULL DEFAULT 'repayment', "
                              "amount_minor INTEGER NOT NULL CHECK(amount_minor > 0), "
                              "method TEXT NOT NULL DEFAULT 'cash', "
                              "note TEXT NOT NULL DEFAULT '', "
                              "employee_id INTEGER REFERENCES employees(id) ON DELETE SET NULL, "
                              "shift_id INTEGER REFERENCES shifts(id) ON DELETE SET NULL, "
                              "paid_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "created_at TEXT NOT NULL DEFAULT (datetime('now')), "
                              "amount REAL GENERATED ALWAYS AS (amount_minor / 100.0) VIRTUAL)"));
    // Serves one customer's payments in paid_at order.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customer_payments_customer "
                              "ON customer_payments(customer_id, paid_at)"));

    // customer_id stays NULL for a sale with no customer and is cleared if the customer row is
    // removed. credit_minor is 0 on every earlier sale.
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("customer_id"),
                       QStringLiteral("INTEGER REFERENCES customers(id) ON DELETE SET NULL"));
    addColumnIfMissing(db, QStringLiteral("sales"), QStringLiteral("credit_minor"),
                       QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales(customer_id)"));

    // OR IGNORE keeps any customers_enabled value already stored, so only a database without the
    // key gets 0.
    db.run(QStringLiteral("INSERT OR IGNORE INTO settings (key, value) VALUES (?, ?)"),
           {QStringLiteral("customers_enabled"), QStringLiteral("0")});
}

} // namespace vildo::db
