/*
 * Implements the column readers declared in models.h and each record's fromMap. Every fromMap
 * wraps its map in a CheckedRow and reads through the required… helpers. Those helpers first
 * demand the column and then delegate to the lenient read… functions here. Those functions turn
 * NULLs, text numbers and odd types into defaults instead of throwing. Only readId throws on bad
 * data. Records are filled field by field on a default-constructed value, so a field a reader
 * leaves alone keeps its class default.
 */
#include "domain/models/models.h"

#include "core/errors.h"
#include "core/period.h"
#include "domain/models/checked_reads.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vildo {

namespace models {

namespace {

// Only these integer types count. A Double holding 5.0 is not an integer, so readId rejects it and
// readOptionalInteger gives nullopt.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A column missing from the map (invalid variant) and a SQL NULL are treated alike.
bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// A whole number that fits in 64 bits, or absent.
std::optional<qint64> integerOf(const QVariant& value)
{
    if (isNull(value) || !isInteger(value))
        return std::nullopt;
    // An unsigned value above the qint64 maximum, such as 2^63, gives nullopt rather than wrapping
    // to a negative number.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    return value.toLongLong();
}

} // namespace

double readNumber(const QVariant& value)
{
    if (isNull(value))
        return 0;
    if (isNumber(value)) {
        const double number = value.toDouble();
        // Infinity and NaN become 0, so callers only ever see finite numbers.
        return std::isfinite(number) ? number : 0;
    }
    // Text is trimmed and parsed, so " 2.5 " reads as 2.5, and any text parseDecimal rejects reads
    // as 0.
    return parseDecimal(value.toString().trimmed()).value_or(0);
}

Money readMoney(const QVariantMap& row, const QString& name)
{
    // The kopeck column wins whenever it is not NULL, even if the rouble column also holds a
    // value. A row without "_minor" yields an invalid variant here and falls through to roubles.
    const QVariant minor = row.value(name + QStringLiteral("_minor"));
    if (!isNull(minor))
        return Money::fromSql(minor);
    return Money::fromSql(row.value(name));
}

QString readText(const QVariantMap& row, const QString& name, const QString& fallback)
{
    const QVariant value = row.value(name);
    if (!value.isValid())
        return fallback;
    // The engine may hand back an empty text as a null string; it is still a text, not NULL.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // This check comes after the QString check on purpose: a NULL of any other type gives the
    // fallback, while a null string stays "". For role, an empty stored text therefore stays empty
    // instead of becoming "cashier".
    if (value.isNull())
        return fallback;
    return value.toString();
}

bool readFlag(const QVariantMap& row, const QString& name)
{
    // Only exactly 1 sets the flag. A stored 2 or 0.5 reads as false.
    return readNumber(row.value(name)) == 1.0;
}

std::optional<QDateTime> readDateTime(const QVariantMap& row, const QString& name)
{
    return Period::parseSql(row.value(name));
}

QDateTime readDateTimeOrNow(const QVariantMap& row, const QString& name, const QDateTime& now)
{
    if (std::optional<QDateTime> stamp = readDateTime(row, name))
        return *stamp;
    // An invalid now means the caller passed none, so the clock is read.
    return now.isValid() ? now : QDateTime::currentDateTime();
}

std::optional<qint64> readOptionalInteger(const QVariantMap& row, const QString& name)
{
    return integerOf(row.value(name));
}

qint64 readId(const QVariantMap& row, const QString& name)
{
    if (std::optional<qint64> id = integerOf(row.value(name)))
        return *id;
    // The message shows the offending value, or "(missing)" when the column is absent.
    throw argumentError(
        QStringLiteral("Row has no integer %1: %2")
            .arg(name, row.value(name).isValid() ? row.value(name).toString() : QStringLiteral("(missing)")));
}

} // namespace models

using namespace models;

Product Product::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Product product;
    product.m_id = requiredId(row);
    product.m_name = requiredText(row, QStringLiteral("name"));
    product.m_barcode = requiredText(row, QStringLiteral("barcode"));
    product.m_sku = requiredText(row, QStringLiteral("sku"));
    product.m_category = requiredText(row, QStringLiteral("category"));
    // A NULL unit reads as "шт". NULL stock and minimum figures read as 0 through readNumber.
    product.m_unit = requiredText(row, QStringLiteral("unit"), QStringLiteral("шт"));
    product.m_priceMoney = requiredMoney(row, QStringLiteral("price"));
    product.m_costMoney = requiredMoney(row, QStringLiteral("cost"));
    product.m_stock = requiredNumber(row, QStringLiteral("stock"));
    product.m_minStock = requiredNumber(row, QStringLiteral("min_stock"));
    product.m_archived = requiredFlag(row, QStringLiteral("archived"));
    product.m_wholesalePriceMoney = requiredMoney(row, QStringLiteral("wholesale_price"));
    product.m_minPriceMoney = requiredMoney(row, QStringLiteral("min_price"));
    product.m_maxStock = requiredNumber(row, QStringLiteral("max_stock"));
    product.m_manufacturer = requiredText(row, QStringLiteral("manufacturer"));
    product.m_country = requiredText(row, QStringLiteral("country"));
    product.m_storagePlace = requiredText(row, QStringLiteral("storage_place"));
    product.m_scaleCode = requiredText(row, QStringLiteral("scale_code"));
    product.m_fractional = requiredFlag(row, QStringLiteral("fractional"));
    return product;
}

Sale Sale::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    Sale sale;
    sale.m_id = requiredId(row);
    sale.m_totalMoney = requiredMoney(row, QStringLiteral("total"));
    sale.m_costTotalMoney = requiredMoney(row, QStringLiteral("cost_total"));
    // A NULL payment method reads as "cash".
    sale.m_paymentMethod = requiredText(row, QStringLiteral("payment_method"), QStringLiteral("cash"));
    sale.m_changeDueMoney = requiredMoney(row, QStringLiteral("change_due"));
    sale.m_createdAt = requiredDateTimeOrNow(row, QStringLiteral("created_at"), now);
    sale.m_returnedAt = requiredDateTime(row, QStringLiteral("returned_at"));
    sale.m_paidMoney = requiredMoney(row, QStringLiteral("paid"));
    sale.m_discountMoney = requiredMoney(row, QStringLiteral("discount"));
    sale.m_cashMoney = requiredMoney(row, QStringLiteral("cash"));
    sale.m_cashlessMoney = requiredMoney(row, QStringLiteral("cashless"));
    // These foreign keys stay absent when NULL, unlike sale_id of a line, which becomes 0.
    sale.m_employeeId = requiredIntegerOrNull(row, QStringLiteral("employee_id"));
    sale.m_shiftId = requiredIntegerOrNull(row, QStringLiteral("shift_id"));
    sale.m_storeId = requiredIntegerOrNull(row, QStringLiteral("store_id"));
    sale.m_customerId = requiredIntegerOrNull(row, QStringLiteral("customer_id"));
    sale.m_creditMoney = requiredMoney(row, QStringLiteral("credit"));
    return sale;
}

SaleLine SaleLine::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    SaleLine line;
    line.m_id = requiredId(row);
    line.m_productId = requiredIntegerOrNull(row, QStringLiteral("product_id"));
    line.m_name = requiredText(row, QStringLiteral("name"));
    line.m_quantity = requiredNumber(row, QStringLiteral("qty"));
    line.m_returnedQuantity = requiredNumber(row, QStringLiteral("returned_qty"));
    line.m_priceMoney = requiredMoney(row, QStringLiteral("price"));
    line.m_costMoney = requiredMoney(row, QStringLiteral("cost"));
    line.m_discountMoney = requiredMoney(row, QStringLiteral("discount"));
    line.m_saleId = requiredIntegerOrNull(row, QStringLiteral("sale_id")).value_or(0);
    line.m_discountReason = requiredText(row, QStringLiteral("discount_reason"));
    // amount_minor is read directly, with no rouble fallback. NULL leaves amountMoney absent, and
    // grossMoney then uses price × quantity.
    if (const auto amount = requiredIntegerOrNull(row, QStringLiteral("amount_minor")))
        line.m_amountMoney = Money::fromMinor(*amount);
    return line;
}

double SaleLine::returnableQty() const
{
    // Clamped at zero: a quantity of 3 with 5 recorded as returned gives 0, not −2.
    const double rest = m_quantity - m_returnedQuantity;
    return rest > 0 ? rest : 0;
}

Money SaleLine::effectiveUnitPriceMoney() const
{
    // A zero quantity would divide by zero, so the list price is returned instead.
    if (m_quantity == 0)
        return m_priceMoney;
    const Money paid = netMoney();
    // The division is in kopecks. A net of 1000 over quantity 3 is 333.33 and gives 333; a net of
    // 5 over quantity 2 is 2.5 and gives 3.
    return Money::fromMinor(roundToInt(static_cast<double>(paid.minor()) / m_quantity, Rounding::halfUp));
}

DocumentStatus parseDocumentStatus(const QVariant& value)
{
    // A missing column gives empty text and so posted. Comparison is case-sensitive, so "Draft" is
    // posted too.
    const QString text = value.isValid() ? value.toString() : QString();
    if (text == QLatin1String("draft"))
        return DocumentStatus::draft;
    if (text == QLatin1String("cancelled"))
        return DocumentStatus::cancelled;
    if (text == QLatin1String("corrected"))
        return DocumentStatus::corrected;
    return DocumentStatus::posted;
}

QString documentStatusText(DocumentStatus status)
{
    switch (status) {
    case DocumentStatus::draft:
        return QStringLiteral("draft");
    case DocumentStatus::posted:
        return QStringLiteral("posted");
    case DocumentStatus::cancelled:
        return QStringLiteral("cancelled");
    case DocumentStatus::corrected:
        return QStringLiteral("corrected");
    }
    return QStringLiteral("posted");
}

StockDocument StockDocument::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    StockDocument document;
    document.m_id = requiredId(row);
    document.m_type = requiredText(row, QStringLiteral("type"));
    document.m_note = requiredText(row, QStringLiteral("note"));
    document.m_totalMoney = requiredMoney(row, QStringLiteral("total"));
    document.m_createdAt = requiredDateTimeOrNow(row, QStringLiteral("created_at"), now);
    document.m_supplierName = requiredText(row, QStringLiteral("supplier_name"));
    // The status column must be present even though its NULL reads as posted.
    document.m_status = parseDocumentStatus(row.required(QStringLiteral("status")));
    document.m_number = requiredText(row, QStringLiteral("number"));
    document.m_externalNumber = requiredText(row, QStringLiteral("external_number"));
    // NULL in a draft without the supplier's date: the creation moment stands in.
    document.m_documentDate =
        requiredDateTime(row, QStringLiteral("document_date")).value_or(document.m_createdAt);
    return document;
}

// The fields are copied as given, with no trimming. creditLimit becomes m_creditLimitMoney.
SupplierRequisites::SupplierRequisites(const SupplierRequisiteFields& fields)
    : m_fullName(fields.fullName), m_inn(fields.inn), m_kpp(fields.kpp), m_ogrn(fields.ogrn),
      m_legalAddress(fields.legalAddress), m_actualAddress(fields.actualAddress), m_bankName(fields.bankName),
      m_bankBik(fields.bankBik), m_bankAccount(fields.bankAccount),
      m_correspondentAccount(fields.correspondentAccount), m_contactPerson(fields.contactPerson),
      m_email(fields.email), m_contractNumber(fields.contractNumber), m_contractDate(fields.contractDate),
      m_paymentDays(fields.paymentDays), m_creditLimitMoney(fields.creditLimit)
{
}

SupplierRequisites SupplierRequisites::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    // No id is read: requisites live on the supplier's own row.
    SupplierRequisites requisites;
    requisites.m_fullName = requiredText(row, QStringLiteral("full_name"));
    requisites.m_inn = requiredText(row, QStringLiteral("inn"));
    requisites.m_kpp = requiredText(row, QStringLiteral("kpp"));
    requisites.m_ogrn = requiredText(row, QStringLiteral("ogrn"));
    requisites.m_legalAddress = requiredText(row, QStringLiteral("legal_address"));
    requisites.m_actualAddress = requiredText(row, QStringLiteral("actual_address"));
    requisites.m_bankName = requiredText(row, QStringLiteral("bank_name"));
    requisites.m_bankBik = requiredText(row, QStringLiteral("bank_bik"));
    requisites.m_bankAccount = requiredText(row, QStringLiteral("bank_account"));
    requisites.m_correspondentAccount = requiredText(row, QStringLiteral("correspondent_account"));
    requisites.m_contactPerson = requiredText(row, QStringLiteral("contact_person"));
    requisites.m_email = requiredText(row, QStringLiteral("email"));
    requisites.m_contractNumber = requiredText(row, QStringLiteral("contract_number"));
    requisites.m_contractDate = requiredDateTime(row, QStringLiteral("contract_date"));
    // Truncated toward zero; kept inside int so a corrupt value cannot overflow the conversion.
    const double days = std::trunc(requiredNumber(row, QStringLiteral("payment_days")));
    // For example, 30.9 gives 30, −2.5 gives −2, and 1e12 clamps to INT_MAX. readNumber has
    // already turned NaN into 0.
    requisites.m_paymentDays = static_cast<int>(
        std::clamp(days, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    requisites.m_creditLimitMoney = requiredMoney(row, QStringLiteral("credit_limit"));
    return requisites;
}

Supplier Supplier::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Supplier supplier;
    supplier.m_id = requiredId(row);
    supplier.m_name = requiredText(row, QStringLiteral("name"));
    supplier.m_phone = requiredText(row, QStringLiteral("phone"));
    supplier.m_note = requiredText(row, QStringLiteral("note"));
    // The raw map is passed on, so the supplier row must also carry every requisite column, or the
    // nested fromMap throws.
    supplier.m_requisites = SupplierRequisites::fromMap(map);
    return supplier;
}

Customer Customer::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    Customer customer;
    customer.m_id = requiredId(row);
    customer.m_name = requiredText(row, QStringLiteral("name"));
    customer.m_phone = requiredText(row, QStringLiteral("phone"));
    customer.m_inn = requiredText(row, QStringLiteral("inn"));
    customer.m_address = requiredText(row, QStringLiteral("address"));
    // A NULL percent reads as 0, and no range is enforced here.
    customer.m_discountPercent = requiredNumber(row, QStringLiteral("discount_percent"));
    // Customers came after the move to kopecks: there is no rouble column to fall back on.
    customer.m_creditLimitMoney = Money::fromSql(row.required(QStringLiteral("credit_limit_minor")));
    customer.m_note = requiredText(row, QStringLiteral("note"));
    customer.m_cardCode = requiredText(row, QStringLiteral("card_code"));
    return customer;
}

Expense Expense::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    Expense expense;
    expense.m_id = requiredId(row);
    expense.m_categoryName = requiredText(row, QStringLiteral("category_name"));
    expense.m_amountMoney = requiredMoney(row, QStringLiteral("amount"));
    // An unreadable spent_at falls back to now, as in Sale.
    expense.m_spentAt = requiredDateTimeOrNow(row, QStringLiteral("spent_at"), now);
    expense.m_counterparty = requiredText(row, QStringLiteral("counterparty"));
    expense.m_documentNumber = requiredText(row, QStringLiteral("document_number"));
    expense.m_attachmentPath = requiredText(row, QStringLiteral("attachment_path"));
    expense.m_note = requiredText(row, QStringLiteral("note"));
    return expense;
}

ExpenseCategory ExpenseCategory::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    ExpenseCategory category;
    category.m_id = requiredId(row);
    category.m_name = requiredText(row, QStringLiteral("name"));
    return category;
}

// The amount stays absent, so grossMoney is the product's price × quantity.
CartItem::CartItem(Product product, double quantity, Money discountMoney, QString discountReason)
    : m_product(std::move(product)), m_quantity(quantity), m_discountMoney(discountMoney),
      m_discountReason(std::move(discountReason))
{
}

CartItem CartItem::withAmount(Product product, double quantity, Money amount)
{
    // The discount is zero and the reason is empty. Only the fixed amount differs from an ordinary
    // line: if the barcode says 35.49 while price × quantity would give 35.50, the line costs
    // 35.49.
    CartItem item(std::move(product), quantity);
    item.m_amountMoney = amount;
    return item;
}

} // namespace vildo
