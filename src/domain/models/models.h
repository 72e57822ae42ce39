#pragma once

#include "core/money.h"
#include "core/quantity.h"
#include "domain/models/employee_permissions.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Records built from one database row each (a map of column name to value). Each fromMap reads the columns
// its query names (data/repositories/record_columns.h) through CheckedRow: a column the row lacks throws
// std::invalid_argument naming it, and so does a row without an integer id. A row may carry more columns
// than a record reads; they are ignored. Records are values: a changed record is a new one.
namespace vildo {

namespace models {

// A number as itself, NULL as 0, anything else through its text; 0 when the text is not a finite number.
double readNumber(const QVariant& value);
// "<name>_minor" when the row has it and it is not NULL, otherwise "<name>" itself, which in old rows and
// generated columns holds roubles as REAL.
Money readMoney(const QVariantMap& row, const QString& name);
// An absent or NULL column gives the fallback; any other value its text form (an empty text stays empty).
QString readText(const QVariantMap& row, const QString& name, const QString& fallback = QString());
// A flag is set only when the column reads as the number 1.
bool readFlag(const QVariantMap& row, const QString& name);
// A stored UTC stamp as local time; absent when missing or unreadable.
std::optional<QDateTime> readDateTime(const QVariantMap& row, const QString& name);
// As readDateTime, but a missing or unreadable stamp gives now (the current local time when now is invalid).
QDateTime readDateTimeOrNow(const QVariantMap& row, const QString& name, const QDateTime& now = QDateTime());
// An integer column; absent for NULL, a missing column or a value that is not a whole number.
std::optional<qint64> readOptionalInteger(const QVariantMap& row, const QString& name);
// The row's integer "id". A row without one is a programming error: throws std::invalid_argument.
qint64 readId(const QVariantMap& row, const QString& name = QStringLiteral("id"));

} // namespace models

class Product
{
public:
    Product() = default;
    static Product fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& barcode() const { return m_barcode; }
    const QString& sku() const { return m_sku; }
    const QString& category() const { return m_category; }
    const QString& unit() const { return m_unit; }
    Money priceMoney() const { return m_priceMoney; }
    double price() const { return m_priceMoney.toDouble(); }
    Money costMoney() const { return m_costMoney; }
    double stock() const { return m_stock; }
    double minStock() const { return m_minStock; }
    bool archived() const { return m_archived; }
    Money wholesalePriceMoney() const { return m_wholesalePriceMoney; }
    Money minPriceMoney() const { return m_minPriceMoney; }
    double maxStock() const { return m_maxStock; }
    const QString& manufacturer() const { return m_manufacturer; }
    const QString& country() const { return m_country; }
    const QString& storagePlace() const { return m_storagePlace; }
    // The code a shop scale prints for it (its PLU), digits without leading zeros; empty when not weighed.
    const QString& scaleCode() const { return m_scaleCode; }
    // Marked in its card as sold in fractions, whatever its unit.
    bool fractional() const { return m_fractional; }
    // Takes quantities to the gram: marked so, or in a unit that is weighed or measured out (кг, л, м…).
    bool soldInFractions() const { return m_fractional || quantities::isFractionalUnit(m_unit); }

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_barcode;
    QString m_sku;
    QString m_category;
    QString m_unit = QStringLiteral("шт");
    Money m_priceMoney;
    Money m_costMoney;
    double m_stock = 0;
    double m_minStock = 0;
    bool m_archived = false;
    Money m_wholesalePriceMoney;
    Money m_minPriceMoney;
    double m_maxStock = 0;
    QString m_manufacturer;
    QString m_country;
    QString m_storagePlace;
    QString m_scaleCode;
    bool m_fractional = false;
};

class Sale
{
public:
    Sale() = default;
    // now stands in for an unreadable created_at; the current local time when it is invalid.
    static Sale fromMap(const QVariantMap& row, const QDateTime& now = QDateTime());

    qint64 id() const { return m_id; }
    Money totalMoney() const { return m_totalMoney; }
    double total() const { return m_totalMoney.toDouble(); }
    Money costTotalMoney() const { return m_costTotalMoney; }
    const QString& paymentMethod() const { return m_paymentMethod; }
    Money changeDueMoney() const { return m_changeDueMoney; }
    double changeDue() const { return m_changeDueMoney.toDouble(); }
    const QDateTime& createdAt() const { return m_createdAt; }
    const std::optional<QDateTime>& returnedAt() const { return m_returnedAt; }
    Money profitMoney() const { return m_totalMoney - m_costTotalMoney; }
    double profit() const { return profitMoney().toDouble(); }
    // Cash handed over plus the cashless part.
    Money paidMoney() const { return m_paidMoney; }
    // Line discounts and the receipt discount together.
    Money discountMoney() const { return m_discountMoney; }
    // The total split into what went into the drawer and what was paid cashless.
    Money cashMoney() const { return m_cashMoney; }
    Money cashlessMoney() const { return m_cashlessMoney; }
    const std::optional<qint64>& employeeId() const { return m_employeeId; }
    const std::optional<qint64>& shiftId() const { return m_shiftId; }
    const std::optional<qint64>& storeId() const { return m_storeId; }
    // The regular customer the sale was made to, and the part of the total he owes for it.
    const std::optional<qint64>& customerId() const { return m_customerId; }
    Money creditMoney() const { return m_creditMoney; }

private:
    qint64 m_id = 0;
    Money m_totalMoney;
    Money m_costTotalMoney;
    QString m_paymentMethod = QStringLiteral("cash");
    Money m_changeDueMoney;
    Money m_paidMoney;
    Money m_discountMoney;
    Money m_cashMoney;
    Money m_cashlessMoney;
    std::optional<qint64> m_employeeId;
    std::optional<qint64> m_shiftId;
    std::optional<qint64> m_storeId;
    std::optional<qint64> m_customerId;
    Money m_creditMoney;
    QDateTime m_createdAt;
    std::optional<QDateTime> m_returnedAt;
};

// A sale_items row. discountMoney is the line's share of every discount given on the receipt.
class SaleLine
{
public:
    SaleLine() = default;
    static SaleLine fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    // Absent once the product has been deleted.
    const std::optional<qint64>& productId() const { return m_productId; }
    const QString& name() const { return m_name; }
    double quantity() const { return m_quantity; }
    double returnedQuantity() const { return m_returnedQuantity; }
    Money priceMoney() const { return m_priceMoney; }
    Money costMoney() const { return m_costMoney; }
    Money discountMoney() const { return m_discountMoney; }
    qint64 saleId() const { return m_saleId; }
    const QString& discountReason() const { return m_discountReason; }

    // What may still be taken back; never below zero.
    double returnableQty() const;
    // What one unit actually cost the buyer after the line's discount, to the kopeck (halves away from
    // zero); the list price for a line of zero quantity.
    Money effectiveUnitPriceMoney() const;
    // Absent unless a price barcode fixed what the line cost before discounts.
    const std::optional<Money>& amountMoney() const { return m_amountMoney; }
    // What the line cost before discounts: the barcode's amount, or price times quantity to the kopeck.
    Money grossMoney() const { return m_amountMoney.value_or(m_priceMoney.multiply(m_quantity)); }
    // What the whole line cost the buyer: its gross amount less its discount.
    Money netMoney() const { return grossMoney() - m_discountMoney; }

private:
    qint64 m_id = 0;
    qint64 m_saleId = 0;
    QString m_discountReason;
    std::optional<qint64> m_productId;
    QString m_name;
    double m_quantity = 0;
    double m_returnedQuantity = 0;
    Money m_priceMoney;
    Money m_costMoney;
    Money m_discountMoney;
    std::optional<Money> m_amountMoney;
};

// The stored text of each status is its own name.
enum class DocumentStatus
{
    draft,
    posted,
    cancelled,
    corrected,
};

// "draft", "cancelled" and "corrected" give their values; everything else, NULL and the old "done"
// included, is posted.
DocumentStatus parseDocumentStatus(const QVariant& value);
QString documentStatusText(DocumentStatus status);

// A documents row, usually joined with its supplier's name as supplier_name.
class StockDocument
{
public:
    StockDocument() = default;
    static StockDocument fromMap(const QVariantMap& row, const QDateTime& now = QDateTime());

    qint64 id() const { return m_id; }
    const QString& type() const { return m_type; }
    const QString& note() const { return m_note; }
    Money totalMoney() const { return m_totalMoney; }
    double total() const { return m_totalMoney.toDouble(); }
    const QDateTime& createdAt() const { return m_createdAt; }
    const QString& supplierName() const { return m_supplierName; }
    DocumentStatus status() const { return m_status; }
    const QString& number() const { return m_number; }
    const QString& externalNumber() const { return m_externalNumber; }
    // The supplier's date when one was given, else when it was posted (created for a draft).
    const QDateTime& documentDate() const { return m_documentDate; }

private:
    qint64 m_id = 0;
    QString m_type;
    QString m_note;
    Money m_totalMoney;
    QDateTime m_createdAt;
    QString m_supplierName;
    DocumentStatus m_status = DocumentStatus::posted;
    QString m_number;
    QString m_externalNumber;
    QDateTime m_documentDate;
};

// A supplier's details as typed; saving trims the texts.
struct SupplierRequisiteFields
{
    QString fullName = {};
    QString inn = {};
    QString kpp = {};
    QString ogrn = {};
    QString legalAddress = {};
    QString actualAddress = {};
    QString bankName = {};
    QString bankBik = {};
    QString bankAccount = {};
    QString correspondentAccount = {};
    QString contactPerson = {};
    QString email = {};
    QString contractNumber = {};
    std::optional<QDateTime> contractDate = {};
    int paymentDays = 0;
    Money creditLimit = {}; // zero: no limit
};

// The legal and bank details kept on a suppliers row.
class SupplierRequisites
{
public:
    SupplierRequisites() = default;
    explicit SupplierRequisites(const SupplierRequisiteFields& fields);
    static SupplierRequisites fromMap(const QVariantMap& row);

    const QString& fullName() const { return m_fullName; }
    const QString& inn() const { return m_inn; }
    const QString& kpp() const { return m_kpp; }
    const QString& ogrn() const { return m_ogrn; }
    const QString& legalAddress() const { return m_legalAddress; }
    const QString& actualAddress() const { return m_actualAddress; }
    const QString& bankName() const { return m_bankName; }
    const QString& bankBik() const { return m_bankBik; }
    const QString& bankAccount() const { return m_bankAccount; }
    const QString& correspondentAccount() const { return m_correspondentAccount; }
    const QString& contactPerson() const { return m_contactPerson; }
    const QString& email() const { return m_email; }
    const QString& contractNumber() const { return m_contractNumber; }
    const std::optional<QDateTime>& contractDate() const { return m_contractDate; }
    int paymentDays() const { return m_paymentDays; }
    Money creditLimitMoney() const { return m_creditLimitMoney; }

private:
    QString m_fullName;
    QString m_inn;
    QString m_kpp;
    QString m_ogrn;
    QString m_legalAddress;
    QString m_actualAddress;
    QString m_bankName;
    QString m_bankBik;
    QString m_bankAccount;
    QString m_correspondentAccount;
    QString m_contactPerson;
    QString m_email;
    QString m_contractNumber;
    std::optional<QDateTime> m_contractDate;
    int m_paymentDays = 0;
    Money m_creditLimitMoney;
};

class Supplier
{
public:
    Supplier() = default;
    static Supplier fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& phone() const { return m_phone; }
    const QString& note() const { return m_note; }
    const SupplierRequisites& requisites() const { return m_requisites; }

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_phone;
    QString m_note;
    SupplierRequisites m_requisites;
};

class Customer
{
public:
    Customer() = default;
    static Customer fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& phone() const { return m_phone; }
    const QString& inn() const { return m_inn; }
    const QString& address() const { return m_address; }
    double discountPercent() const { return m_discountPercent; }
    Money creditLimitMoney() const { return m_creditLimitMoney; }
    const QString& note() const { return m_note; }
    bool allowsCredit() const { return m_creditLimitMoney > Money::zero(); }
    // The barcode of a card the shop had printed for him; empty: the till takes customer_cards::codeOf.
    const QString& cardCode() const { return m_cardCode; }

private:
    qint64 m_id = 0;
    QString m_name;
    QString m_phone;
    QString m_inn;
    QString m_address;
    double m_discountPercent = 0;
    Money m_creditLimitMoney;
    QString m_note;
    QString m_cardCode;
};

// An expenses row joined with its category's name as category_name.
class Expense
{
public:
    Expense() = default;
    static Expense fromMap(const QVariantMap& row, const QDateTime& now = QDateTime());

    qint64 id() const { return m_id; }
    const QString& categoryName() const { return m_categoryName; }
    Money amountMoney() const { return m_amountMoney; }
    double amount() const { return m_amountMoney.toDouble(); }
    const QDateTime& spentAt() const { return m_spentAt; }
    const QString& counterparty() const { return m_counterparty; }
    const QString& documentNumber() const { return m_documentNumber; }
    const QString& attachmentPath() const { return m_attachmentPath; }
    const QString& note() const { return m_note; }
    // Any text at all in either field counts, even spaces: the clerk wrote something down.
    bool hasSupportingDocument() const { return !m_documentNumber.isEmpty() || !m_attachmentPath.isEmpty(); }

private:
    qint64 m_id = 0;
    QString m_categoryName;
    Money m_amountMoney;
    QDateTime m_spentAt;
    QString m_counterparty;
    QString m_documentNumber;
    QString m_attachmentPath;
    QString m_note;
};

class ExpenseCategory
{
public:
    ExpenseCategory() = default;
    static ExpenseCategory fromMap(const QVariantMap& row);

    qint64 id() const { return m_id; }
    const QString& name() const { return m_name; }

private:
    qint64 m_id = 0;
    QString m_name;
};

// A line of the point-of-sale cart; never stored as such.
class CartItem
{
public:
    CartItem() = default;
    CartItem(Product product, double quantity, Money discountMoney = Money::zero(),
             QString discountReason = QString());
    // A line whose amount a price barcode fixed: it costs exactly `amount`, whatever price × quantity gives.
    static CartItem withAmount(Product product, double quantity, Money amount);

    // The product as it was when put into the cart.
    const Product& product() const { return m_product; }
    double quantity() const { return m_quantity; }
    Money discountMoney() const { return m_discountMoney; }
    const QString& discountReason() const { return m_discountReason; }

    // Absent unless a price barcode fixed the line's amount.
    const std::optional<Money>& amountMoney() const { return m_amountMoney; }
    // The fixed amount, or price times quantity rounded to the kopeck.
    Money grossMoney() const { return m_amountMoney.value_or(m_product.priceMoney().multiply(m_quantity)); }
    // The sale applies line and receipt discounts itself, so the line's total is its gross amount.
    Money totalMoney() const { return grossMoney(); }
    // Same product, new quantity; the discount, its reason and a fixed amount are not carried over.
    CartItem copyWith(double quantity) const { return CartItem(m_product, quantity); }

private:
    Product m_product;
    double m_quantity = 0;
    Money m_discountMoney;
    QString m_discountReason;
    std::optional<Money> m_amountMoney;
};

} // namespace vildo
