/*
 * Pins down how database rows, given as maps from column name to value, become domain records. It
 * covers the shared readers for numbers, money and text, the id check that each listed record's
 * fromMap makes, and each record's defaults and derived amounts. Most tests are tables of cases
 * run in a loop, with the case value streamed into the failure message so a failing row names
 * itself. Rows come from selectedRow, which fills in every column of a record's column list and
 * lets a test override a few. Records that stamp a time take an explicit now, which pinnedNow
 * supplies so expected stamps can be compared exactly.
 */
#include "domain/models/models.h"
#include "fixtures/record_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vildo {
namespace {

using models::readMoney;
using models::readNumber;
using models::readText;
using test::selectedRow;

// A default QVariant is invalid and null; it stands for a NULL column value in every row below.
const QVariant kNull;

// A fixed clock for fromMap calls that take a now, so a record whose stamp is NULL or unreadable
// gets a known time; no time spec is given, so this is local time.
QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 3, 15), QTime(14, 30));
}

// readNumber accepts integers, doubles, and text with surrounding spaces or an exponent, written
// with a dot. A decimal comma, words, NaN and infinity all read as 0, as does empty text, so no
// non-finite value reaches a record.
TEST(ReadingRules, NumberFromEveryKindOfValue)
{
    struct Case
    {
        QVariant value;
        double expected;
    };
    const Case cases[] = {
        {kNull, 0},
        {QVariant(qlonglong(3)), 3},
        {QVariant(2.5), 2.5},
        {QVariant(QStringLiteral(" 4.25 ")), 4.25},
        {QVariant(QStringLiteral("1e3")), 1000},
        {QVariant(QStringLiteral("-0.5")), -0.5},
        {QVariant(QStringLiteral("2,5")), 0},
        {QVariant(QStringLiteral("abc")), 0},
        {QVariant(QStringLiteral("nan")), 0},
        {QVariant(QStringLiteral("inf")), 0},
        {QVariant(QString()), 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(readNumber(c.value), c.expected) << c.value.toString().toStdString();
}

// readMoney(row, "price") first reads price_minor as whole kopecks. Only when that column is
// absent or NULL does it read price as roubles and scale by 100, so 12.5 gives 1250. Text with a
// decimal comma, "12,50", still gives 1250, unlike readNumber, which turns "2,5" into 0. When
// neither column is usable the amount is zero, not an error.
TEST(ReadingRules, MoneyPrefersMinorColumnAndFallsBackToRoubles)
{
    struct Case
    {
        const char* label;
        QVariantMap row;
        qint64 expected;
    };
    const Case cases[] = {
        {"kopecks only", {{"price_minor", qlonglong(1250)}}, 1250},
        {"old REAL roubles only", {{"price", 12.5}}, 1250},
        {"NULL kopecks fall back", {{"price_minor", kNull}, {"price", 12.5}}, 1250},
        {"kopecks win over roubles", {{"price_minor", qlonglong(1300)}, {"price", 12.5}}, 1300},
        {"typed text", {{"price", QStringLiteral("12,50")}}, 1250},
        {"neither column", {}, 0},
        {"both NULL", {{"price_minor", kNull}, {"price", kNull}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMoney(c.row, QStringLiteral("price")).minor(), c.expected) << c.label;
}

// readText returns the fallback only when the column is absent or NULL. An empty string, even one
// holding a null QString, counts as a value and comes back empty. A number comes back as its text,
// so 5 becomes "5".
TEST(ReadingRules, TextKeepsEmptyButDefaultsMissingAndNull)
{
    const QString fallback = QStringLiteral("шт");
    EXPECT_EQ(readText({}, QStringLiteral("unit"), fallback), fallback);
    EXPECT_EQ(readText({{"unit", kNull}}, QStringLiteral("unit"), fallback), fallback);
    EXPECT_EQ(readText({{"unit", QStringLiteral("")}}, QStringLiteral("unit"), fallback), QString());
    EXPECT_EQ(readText({{"unit", QString()}}, QStringLiteral("unit"), fallback), QString());
    EXPECT_EQ(readText({{"unit", qlonglong(5)}}, QStringLiteral("unit"), fallback), QStringLiteral("5"));
}

// Each listed record's fromMap throws std::invalid_argument unless id holds an integer. An absent
// id, a NULL, the text "5" and the double 5.0 are all refused, so the id check is strict about
// type where readNumber is lenient.
TEST(ReadingRules, EveryRecordRefusesARowWithoutAnIntegerId)
{
    struct Reader
    {
        // A reference to one of the column-list constants, so each Reader holds no copy of the
        // list.
        const QString& columns;
        std::function<void(const QVariantMap&)> read;
    };
    const Reader readers[] = {
        {columns::product, [](const QVariantMap& row) { Product::fromMap(row); }},
        {columns::sale, [](const QVariantMap& row) { Sale::fromMap(row); }},
        {columns::saleLine, [](const QVariantMap& row) { SaleLine::fromMap(row); }},
        {columns::stockDocument, [](const QVariantMap& row) { StockDocument::fromMap(row); }},
        {columns::supplier, [](const QVariantMap& row) { Supplier::fromMap(row); }},
        {columns::customer, [](const QVariantMap& row) { Customer::fromMap(row); }},
        {columns::employee, [](const QVariantMap& row) { Employee::fromMap(row); }},
        {columns::expense, [](const QVariantMap& row) { Expense::fromMap(row); }},
        {columns::expenseCategory, [](const QVariantMap& row) { ExpenseCategory::fromMap(row); }},
    };
    // Every other column is there, so only the id can be at fault.
    const QVariantMap badIds[] = {
        {},
        {{"id", kNull}},
        {{"id", QStringLiteral("5")}},
        {{"id", 5.0}},
    };
    for (const Reader& reader : readers) {
        // An empty map throws too, whichever column the reader meets first.
        EXPECT_THROW(reader.read({}), std::invalid_argument);
        for (const QVariantMap& id : badIds)
            EXPECT_THROW(reader.read(selectedRow(reader.columns, id)), std::invalid_argument);
        // The same full row with a qlonglong id reads without error, which shows the throws above
        // came from the id alone.
        EXPECT_NO_THROW(reader.read(selectedRow(reader.columns, {{"id", qlonglong(5)}})));
    }
}

// A row with REAL rouble prices (12.5 and 7.0) and a row with kopeck columns (1250 and 700) must
// give the same money. price() is the rouble view of that amount, 12.5, in both cases.
TEST(ProductRecord, OldRoublePriceAndNewKopeckPriceReadTheSame)
{
    const Product old = Product::fromMap(
        selectedRow(columns::product, {{"id", qlonglong(1)}, {"price", 12.5}, {"cost", 7.0}}));
    const Product current = Product::fromMap(selectedRow(
        columns::product,
        {{"id", qlonglong(1)}, {"price_minor", qlonglong(1250)}, {"cost_minor", qlonglong(700)}}));
    for (const Product& product : {old, current}) {
        EXPECT_EQ(product.priceMoney().minor(), 1250);
        EXPECT_DOUBLE_EQ(product.price(), 12.5);
        EXPECT_EQ(product.costMoney().minor(), 700);
    }
}

// archived is true only when the flag equals 1. The values qlonglong 1, double 1.0 and text "1"
// count, while 2, 0, NULL and "yes" do not, so this is an equality test, not a non-zero test.
TEST(ProductRecord, ArchivedOnlyWhenTheFlagReadsAsOne)
{
    struct Case
    {
        QVariant archived;
        bool expected;
    };
    const Case cases[] = {
        {QVariant(qlonglong(2)), false},          {QVariant(1.0), true}, {QVariant(qlonglong(1)), true},
        {QVariant(QStringLiteral("1")), true},    {kNull, false},        {QVariant(qlonglong(0)), false},
        {QVariant(QStringLiteral("yes")), false},
    };
    for (const Case& c : cases) {
        const Product product =
            Product::fromMap(selectedRow(columns::product, {{"id", qlonglong(1)}, {"archived", c.archived}}));
        EXPECT_EQ(product.archived(), c.expected) << c.archived.toString().toStdString();
    }
}

// A row where only id is set takes the defaults: unit falls back to "шт", name is empty, price and
// stock are zero, and the product is not archived. An unknown extra column is ignored rather than
// refused.
TEST(ProductRecord, BareRowGetsTheDefaults)
{
    const Product product =
        Product::fromMap(selectedRow(columns::product, {{"id", qlonglong(9)}, {"extra_column", 42}}));
    EXPECT_EQ(product.id(), 9);
    EXPECT_EQ(product.unit(), QStringLiteral("шт"));
    EXPECT_EQ(product.name(), QString());
    EXPECT_EQ(product.priceMoney(), Money::zero());
    EXPECT_EQ(product.stock(), 0);
    EXPECT_FALSE(product.archived());
}

// Profit is total minus cost total: 10000 − 6550 = 3450 kopecks, or 34.5 roubles. The change of
// 250 kopecks reads as 2.5, and a NULL payment_method defaults to "cash".
TEST(SaleRecord, StampsAndDerivedAmounts)
{
    const QDateTime now = pinnedNow();
    const Sale sale =
        Sale::fromMap(selectedRow(columns::sale, {{"id", qlonglong(3)},
                                                  {"total_minor", qlonglong(10000)},
                                                  {"cost_total_minor", qlonglong(6550)},
                                                  {"change_due_minor", qlonglong(250)},
                                                  {"payment_method", kNull},
                                                  {"created_at", QStringLiteral("2024-05-01 10:00:00")},
                                                  {"returned_at", kNull}}),
                      now);
    EXPECT_EQ(sale.profitMoney().minor(), 3450);
    EXPECT_DOUBLE_EQ(sale.profit(), 34.5);
    EXPECT_DOUBLE_EQ(sale.changeDue(), 2.5);
    EXPECT_EQ(sale.paymentMethod(), QStringLiteral("cash"));
    // The "yyyy-MM-dd HH:mm:ss" text is read as UTC, not local time.
    EXPECT_EQ(sale.createdAt(), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(sale.returnedAt().has_value());

    // A NULL, a word, or a date without a time each fall back to the now passed in instead of
    // throwing, so a bare date does not count as a stamp.
    for (const QVariant& stamp :
         {kNull, QVariant(QStringLiteral("вчера")), QVariant(QStringLiteral("2024-05-01"))})
        EXPECT_EQ(
            Sale::fromMap(selectedRow(columns::sale, {{"id", qlonglong(3)}, {"created_at", stamp}}), now)
                .createdAt(),
            now);

    // Without a now argument, fromMap uses the current clock. The result can only be bracketed
    // between readings taken before and after the call.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime unpinned = Sale::fromMap(selectedRow(columns::sale, {{"id", qlonglong(3)}})).createdAt();
    EXPECT_GE(unpinned, before);
    EXPECT_LE(unpinned, QDateTime::currentDateTime());
}

// The returnable quantity is sold minus returned, floored at zero: 3 − 1 = 2, 3 − 3 = 0, and an
// over-return of 3 − 4 gives 0. Fractions such as 1.5 are kept.
TEST(SaleLineRecord, ReturnableQuantityNeverNegative)
{
    struct Case
    {
        double sold;
        double returned;
        double returnable;
    };
    const Case cases[] = {{3, 1, 2}, {3, 3, 0}, {3, 4, 0}, {1.5, 0, 1.5}};
    for (const Case& c : cases) {
        const SaleLine line = SaleLine::fromMap(selectedRow(
            columns::saleLine, {{"id", qlonglong(1)}, {"qty", c.sold}, {"returned_qty", c.returned}}));
        EXPECT_DOUBLE_EQ(line.returnableQty(), c.returnable) << c.sold << " " << c.returned;
    }
}

// The per-unit price is the line total after discount divided by the quantity, in kopecks, rounded
// half away from zero. The line total is rounded first: 1.5 × 99 = 148.5 → 149, and 149 / 1.5 =
// 99.33 → 99. A quantity of 0 skips the division and returns the list price.
TEST(SaleLineRecord, EffectiveUnitPriceSpreadsTheDiscountPerUnit)
{
    struct Case
    {
        double qty;
        qint64 price;
        qint64 discount;
        qint64 expected;
    };
    const Case cases[] = {
        {3, 1000, 100, 967},                      // 2900 / 3 = 966.67
        {2, 1001, 0, 1001},   {2, 1000, 1, 1000}, // 999.5 goes away from zero
        {0, 1000, 100, 1000},                     // nothing sold: the list price
        {1.5, 99, 0, 99},                         // 148.5 -> 149 for the line, 99.33 per unit
    };
    for (const Case& c : cases) {
        const SaleLine line =
            SaleLine::fromMap(selectedRow(columns::saleLine, {{"id", qlonglong(1)},
                                                              {"qty", c.qty},
                                                              {"price_minor", c.price},
                                                              {"discount_minor", c.discount}}));
        EXPECT_EQ(line.effectiveUnitPriceMoney().minor(), c.expected) << c.qty << " x " << c.price;
    }
}

// A NULL product_id, left when the product row is deleted, reads as an empty optional; an integer
// reads as that id.
TEST(SaleLineRecord, DeletedProductLeavesNoProductId)
{
    const auto line = [](const QVariant& productId) {
        return SaleLine::fromMap(
            selectedRow(columns::saleLine, {{"id", qlonglong(1)}, {"product_id", productId}}));
    };
    EXPECT_FALSE(line(kNull).productId().has_value());
    EXPECT_EQ(line(qlonglong(8)).productId(), 8);
}

// Only the exact lowercase texts "draft", "cancelled" and "corrected" select those statuses. NULL,
// unknown words and "Draft" in another case all fall back to posted.
TEST(DocumentStatusText, ParseFallsBackToPosted)
{
    struct Case
    {
        QVariant value;
        DocumentStatus expected;
    };
    const Case cases[] = {
        {kNull, DocumentStatus::posted},
        {QVariant(QStringLiteral("posted")), DocumentStatus::posted},
        {QVariant(QStringLiteral("done")), DocumentStatus::posted},
        {QVariant(QStringLiteral("x")), DocumentStatus::posted},
        {QVariant(QStringLiteral("Draft")), DocumentStatus::posted},
        {QVariant(QStringLiteral("draft")), DocumentStatus::draft},
        {QVariant(QStringLiteral("cancelled")), DocumentStatus::cancelled},
        {QVariant(QStringLiteral("corrected")), DocumentStatus::corrected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDocumentStatus(c.value), c.expected) << c.value.toString().toStdString();

    // documentStatusText and parseDocumentStatus round-trip each of the four statuses, so every
    // status has a text that parses back to it.
    for (DocumentStatus status : {DocumentStatus::draft, DocumentStatus::posted, DocumentStatus::cancelled,
                                  DocumentStatus::corrected})
        EXPECT_EQ(parseDocumentStatus(documentStatusText(status)), status);
}

// A REAL total of 150.75 reaches 15075 kopecks through the rouble fallback, and supplier_name is
// read from the same joined row. A NULL status is posted, and since created_at is not overridden,
// the stamp comes out as the now passed in.
TEST(StockDocumentRecord, ReadsJoinedSupplierAndStatus)
{
    const StockDocument document = StockDocument::fromMap(
        selectedRow(columns::stockDocument, {{"id", qlonglong(4)},
                                             {"type", QStringLiteral("in")},
                                             {"total", 150.75},
                                             {"supplier_name", QStringLiteral("ООО Ромашка")},
                                             {"status", kNull}}),
        pinnedNow());
    EXPECT_EQ(document.totalMoney().minor(), 15075);
    EXPECT_EQ(document.supplierName(), QStringLiteral("ООО Ромашка"));
    EXPECT_EQ(document.status(), DocumentStatus::posted);
    EXPECT_EQ(document.createdAt(), pinnedNow());
}

// parse splits on commas, trims each code and drops unknown ones, matching case exactly, so "SELL"
// gives nothing. Only blank or null text gets the default {sell}; text made of unknown codes or
// bare commas gives the empty set.
TEST(EmployeePermissionsText, ParseAndEncode)
{
    using Set = PermissionSet;
    struct Case
    {
        QString text;
        Set expected;
    };
    const Case cases[] = {
        {QStringLiteral("sell, cash ,foo"), Set{Permission::sell, Permission::cash}},
        {QStringLiteral("   "), Set{Permission::sell}},
        {QString(), Set{Permission::sell}},
        {QStringLiteral("foo"), Set{}},
        {QStringLiteral(",,"), Set{}},
        {QStringLiteral("SELL"), Set{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmployeePermissions::parse(c.text), c.expected) << c.text.toStdString();

    // encode joins codes with bare commas in a fixed order that does not depend on the input
    // order: {sell, cash, returns} becomes "cash,returns,sell". An empty set gives empty text.
    EXPECT_EQ(EmployeePermissions::encode({Permission::sell, Permission::cash, Permission::returns}),
              QStringLiteral("cash,returns,sell"));
    EXPECT_EQ(EmployeePermissions::encode({Permission::viewTaxes}), QStringLiteral("view_taxes"));
    EXPECT_EQ(EmployeePermissions::encode({}), QString());

    // Every right survives a round trip.
    const QList<Permission>& every = allPermissions();
    const Set all(every.begin(), every.end());
    EXPECT_EQ(EmployeePermissions::parse(EmployeePermissions::encode(all)), all);
    EXPECT_EQ(every.size(), 17);
    EXPECT_EQ(permissionCode(every.first()), QStringLiteral("sell"));
    EXPECT_EQ(permissionCode(every.last()), QStringLiteral("manage_customers"));
}

// Rights come from the permissions text unless the role is exactly "admin". For an admin, can() is
// true for every permission even though the parsed set is empty, because "foo" is unknown.
TEST(EmployeeRecord, OnlyTheAdminRoleGrantsEverything)
{
    const Employee manager = Employee::fromMap({{"id", qlonglong(2)},
                                                {"name", QStringLiteral("Ольга")},
                                                {"role", QStringLiteral("manager")},
                                                {"permissions", QStringLiteral("sell,view_reports")},
                                                {"pin_hash", QStringLiteral("secret")}});
    EXPECT_FALSE(manager.isAdmin());
    EXPECT_TRUE(manager.can(Permission::viewReports));
    EXPECT_FALSE(manager.can(Permission::manageEmployees));

    const Employee admin = Employee::fromMap(selectedRow(
        columns::employee,
        {{"id", qlonglong(1)}, {"role", QStringLiteral("admin")}, {"permissions", QStringLiteral("foo")}}));
    EXPECT_TRUE(admin.permissions().isEmpty());
    for (const Permission permission : allPermissions())
        EXPECT_TRUE(admin.can(permission)) << permissionCode(permission).toStdString();

    // A NULL role defaults to "cashier", and NULL permissions give {sell}, the same default parse
    // gives for blank text.
    const Employee bare = Employee::fromMap(
        selectedRow(columns::employee, {{"id", qlonglong(3)}, {"role", kNull}, {"permissions", kNull}}));
    EXPECT_EQ(bare.role(), QStringLiteral("cashier"));
    EXPECT_EQ(bare.permissions(), PermissionSet{Permission::sell});
}

// A supporting document exists when document_number or attachment_path holds any text, even only
// spaces. Empty text and NULL both count as absent.
TEST(ExpenseRecord, SupportingDocumentIsAnyNumberOrAttachment)
{
    struct Case
    {
        QVariant number;
        QVariant attachment;
        bool expected;
    };
    const Case cases[] = {
        {kNull, QVariant(QStringLiteral("/чеки/1.jpg")), true},
        {QVariant(QStringLiteral("   ")), kNull, true},
        {QVariant(QStringLiteral("А-12")), QVariant(QStringLiteral("")), true},
        {QVariant(QStringLiteral("")), QVariant(QStringLiteral("")), false},
        {kNull, kNull, false},
    };
    for (const Case& c : cases) {
        const Expense expense = Expense::fromMap(selectedRow(
            columns::expense,
            {{"id", qlonglong(1)}, {"document_number", c.number}, {"attachment_path", c.attachment}}));
        EXPECT_EQ(expense.hasSupportingDocument(), c.expected)
            << c.number.toString().toStdString() << " | " << c.attachment.toString().toStdString();
    }
}

// The credit limit comes only from credit_limit_minor, with no fallback to the rouble credit_limit
// column. A NULL kopeck value beside 500.0 roubles still gives 0, and a zero limit means no
// credit.
TEST(CustomerRecord, CreditLimitReadsOnlyTheKopeckColumn)
{
    struct Case
    {
        QVariantMap extra;
        qint64 limit;
        bool allowsCredit;
    };
    const Case cases[] = {
        {{{"credit_limit_minor", qlonglong(50000)}}, 50000, true},
        {{{"credit_limit_minor", qlonglong(0)}}, 0, false},
        {{{"credit_limit_minor", kNull}, {"credit_limit", 500.0}}, 0, false},
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        QVariantMap row = selectedRow(columns::customer, c.extra);
        // id is set after selectedRow, because the overrides argument already carries the credit
        // columns of each case.
        row.insert(QStringLiteral("id"), qlonglong(1));
        const Customer customer = Customer::fromMap(row);
        EXPECT_EQ(customer.creditLimitMoney().minor(), c.limit);
        EXPECT_EQ(customer.allowsCredit(), c.allowsCredit);
    }
}

// The supplier's requisites are read from the same row as the supplier. A contract_date holding
// only a date gives no value.
TEST(SupplierRecord, RequisitesComeFromTheSameRow)
{
    const Supplier supplier =
        Supplier::fromMap(selectedRow(columns::supplier, {{"id", qlonglong(5)},
                                                          {"name", QStringLiteral("Ромашка")},
                                                          {"inn", QStringLiteral("7700000000")},
                                                          {"payment_days", 14.9},
                                                          {"contract_date", QStringLiteral("2024-01-10")},
                                                          {"credit_limit_minor", qlonglong(100000)}}));
    EXPECT_EQ(supplier.name(), QStringLiteral("Ромашка"));
    EXPECT_EQ(supplier.requisites().inn(), QStringLiteral("7700000000"));
    EXPECT_EQ(supplier.requisites().paymentDays(), 14);
    EXPECT_FALSE(supplier.requisites().contractDate().has_value()); // a date alone is not a stamp
    EXPECT_EQ(supplier.requisites().creditLimitMoney().minor(), 100000);

    // payment_days is truncated toward zero and clamped to the int range: 14.9 → 14, −2.7 → −2,
    // and 1e12 → INT_MAX. The text "30" reads as 30, and NULL reads as 0.
    const auto daysOf = [](const QVariant& value) {
        return SupplierRequisites::fromMap(selectedRow(columns::supplier, {{"payment_days", value}}))
            .paymentDays();
    };
    EXPECT_EQ(daysOf(QStringLiteral("30")), 30);
    EXPECT_EQ(daysOf(-2.7), -2);
    EXPECT_EQ(daysOf(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(daysOf(kNull), 0);
}

// Gross is price times quantity, rounded half up to the kopeck: 99 × 1.5 = 148.5 → 149.
TEST(CartItemRecord, GrossRoundsToTheKopeckAndCopyDropsTheDiscount)
{
    const Product product = Product::fromMap(
        selectedRow(columns::product, {{"id", qlonglong(1)}, {"price_minor", qlonglong(99)}}));
    const CartItem item(product, 1.5, Money::fromMinor(20), QStringLiteral("брак"));
    EXPECT_EQ(item.grossMoney().minor(), 149); // 148.5 rounds half up
    EXPECT_EQ(item.totalMoney(), item.grossMoney());

    // copyWith keeps the product, takes the new quantity and drops the discount and its reason;
    // gross becomes 99 × 3 = 297.
    const CartItem copy = item.copyWith(3);
    EXPECT_EQ(copy.product().id(), 1);
    EXPECT_DOUBLE_EQ(copy.quantity(), 3);
    EXPECT_EQ(copy.discountMoney(), Money::zero());
    EXPECT_TRUE(copy.discountReason().isEmpty());
    EXPECT_EQ(copy.grossMoney().minor(), 297);
}

} // namespace
} // namespace vildo
