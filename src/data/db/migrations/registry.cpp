/*
 * Lists the schema migrations in one place. allMigrations builds a new list on each call, one
 * instance per migration class included above, and returns it as the MigrationList type from the
 * runner's header.
 */
#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/migrations/m003_audit_log.h"
#include "data/db/migrations/m004_document_lifecycle.h"
#include "data/db/migrations/m005_partial_returns.h"
#include "data/db/migrations/m006_batches_and_costing.h"
#include "data/db/migrations/m007_suppliers_and_payables.h"
#include "data/db/migrations/m008_expenses_and_prices.h"
#include "data/db/migrations/m009_batch_history.h"
#include "data/db/migrations/m010_stores_and_warehouses.h"
#include "data/db/migrations/m011_tax_module.h"
#include "data/db/migrations/m012_discounts_and_split_payment.h"
#include "data/db/migrations/m013_customers.h"
#include "data/db/migrations/m014_warehouse_documents.h"
#include "data/db/migrations/m015_weighed_goods.h"
#include "data/db/migrations/m016_audit_chain.h"
#include "data/db/migrations/m017_receipt_lines.h"
#include "data/db/migrations/m018_supplier_goods.h"
#include "data/db/migrations/m019_customer_cards.h"

namespace vildo::db {

// Each call creates new objects held by shared pointers. M009 to M019 have no fields, so every
// list built here behaves the same.
MigrationList allMigrations()
{
    // Entries stand in ascending order: M009 to M019 report versions 9 to 19 in the order they
    // appear. A new migration goes in as one make_shared line after the last, with its header
    // included above.
    return {
        std::make_shared<M001Baseline>(),
        std::make_shared<M002MoneyAndIntegrity>(),
        // Migrations 3 to 14 join here, one line each.
        std::make_shared<M003AuditLog>(),
        std::make_shared<M004DocumentLifecycle>(),
        std::make_shared<M005PartialReturns>(),
        std::make_shared<M006BatchesAndCosting>(),
        std::make_shared<M007SuppliersAndPayables>(),
        std::make_shared<M008ExpensesAndPrices>(),
        std::make_shared<M009BatchHistory>(),
        std::make_shared<M010StoresAndWarehouses>(),
        std::make_shared<M011TaxModule>(),
        std::make_shared<M012DiscountsAndSplitPayment>(),
        std::make_shared<M013Customers>(),
        std::make_shared<M014WarehouseDocuments>(),
        std::make_shared<M015WeighedGoods>(),
        std::make_shared<M016AuditChain>(),
        std::make_shared<M017ReceiptLines>(),
        std::make_shared<M018SupplierGoods>(),
        std::make_shared<M019CustomerCards>(),
    };
}

} // namespace vildo::db
