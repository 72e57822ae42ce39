/*
 * Holds the till's cart and pending quantity, turns product picks, barcodes and scale labels into
 * cart lines, and records the cart as a sale through the repository. add, addScanned and
 * addByBarcode all end in addItem, which checks stock, merges lines of the same product and emits
 * changed. addScanned first takes off a quantity prefix, then tries scale templates when no
 * barcode matches. checkout passes the cart and the TillCustomer's data to the repository, empties
 * the cart and gives fresh stock to InventoryViewModel. printReceipt drops repeated presses, using
 * the repository clock and the m_printing flag.
 */
#include "ui/view_models/pos_view_model.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "data/services/receipt_service.h"
#include "domain/sales/barcodes.h"
#include "domain/sales/sale_quantity.h"
#include "ui/view_models/inventory_view_model.h"

#include <QScopedValueRollback>

namespace vildo {

PosViewModel::PosViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent)
    : QObject(parent), m_repository(repository), m_inventory(inventory),
      m_returns(new ReturnViewModel(repository, inventory, this))
{
}

Money PosViewModel::totalMoney() const
{
    Money total;
    for (const CartItem& item : m_cart)
        total = total + item.totalMoney();
    return total;
}

QString PosViewModel::stockLimitMessage(const Product& product)
{
    return QStringLiteral("В наличии только ") + quantities::text(product.stock(), product.unit());
}

void PosViewModel::checkStock(const Product& product, double quantity) const
{
    // The stock compared is the product as it was read into the cart, not a fresh read.
    if (quantities::exceeds(quantity, product.stock()))
        throw UserError(stockLimitMessage(product));
}

void PosViewModel::addItem(const CartItem& item)
{
    const Product& product = item.product();
    for (CartItem& line : m_cart) {
        if (line.product().id() != product.id())
            continue;
        // Example: a line of 2 plus a new item of 3 is checked as 5, so the check covers the whole
        // line, not just the addition.
        const double wanted = line.quantity() + item.quantity();
        // This throws before the line changes, so a refused add leaves the cart as it was.
        checkStock(product, wanted);
        // The newest reading of the product travels on with the line; amounts a barcode fixed stay exact.
        if (line.amountMoney() || item.amountMoney())
            line = CartItem::withAmount(product, wanted, line.grossMoney() + item.grossMoney());
        else
            line = CartItem(product, wanted);
        emit changed();
        return;
    }
    checkStock(product, item.quantity());
    // A new line goes at the end, so the cart keeps the order in which products were first added.
    m_cart.append(item);
    // The expiry warning below is checked only for a new line; adding to an existing line has
    // already returned.
    emit changed();
    // The oldest batch is the one sold first: past its last day the cashier is told, and the sale goes on.
    if (const std::optional<Batch> expired = m_repository.expiredBatchOf(product.id()))
        emit expiredGoods(QStringLiteral("Срок годности «%1» истёк %2 — проверьте товар")
                              .arg(product.name(), expired->expiresAt->toLocalTime().toString(
                                                       QStringLiteral("dd.MM.yyyy"))));
}

void PosViewModel::add(const Product& product)
{
    // With no pending quantity, one unit is added.
    const double wanted = m_pendingQuantity.value_or(1);
    // Used up by this try, so a refused quantity never lands on the next product.
    const bool hadPending = m_pendingQuantity.has_value();
    m_pendingQuantity.reset();
    try {
        // saleQuantity may refuse the quantity, for example a fraction of goods sold whole. That
        // error is caught below.
        addItem(CartItem(product, saleQuantity(product, wanted)));
    } catch (...) {
        // The pending quantity was cleared, which listeners can see, so they hear of it even
        // though the add failed.
        if (hadPending)
            emit changed();
        throw;
    }
}

Product PosViewModel::addByBarcode(const QString& code)
{
    const std::optional<Product> product = addScanned(code);
    if (!product)
        throw UserError(QStringLiteral("Товар не найден"));
    return *product;
}

std::optional<Product> PosViewModel::addScanned(const QString& text)
{
    QString code = text.trimmed();
    if (const std::optional<QuantityPrefix> prefix = quantityPrefix(code)) {
        // A prefix with nothing after it, such as "3*", only becomes the pending quantity, and no
        // product is looked up.
        if (prefix->rest.isEmpty()) {
            takeQuantityPrefix(code);
            return std::nullopt;
        }
        // A prefix before a code replaces any earlier pending quantity, and only the rest of the
        // text is looked up.
        m_pendingQuantity = prefix->quantity;
        code = prefix->rest;
    }
    std::optional<Product> product = m_repository.productByBarcode(code);
    if (product) {
        add(*product);
        return product;
    }
    // With no exact barcode match, the code is tried as a scale label. nullopt means it is neither
    // a barcode nor a label.
    return addScaleCode(code);
}

std::optional<Product> PosViewModel::addScaleCode(const QString& code)
{
    std::optional<ScaleReading> reading;
    try {
        // A misread label drops the pending quantity before the error is passed on, so no quantity
        // is left waiting.
        reading = readScaleBarcode(code, m_repository.scaleTemplates());
    } catch (const UserError&) {
        clearPendingQuantity();
        throw;
    }
    if (!reading)
        return std::nullopt;
    // The weight or the amount is on the label: a quantity typed before it does not apply.
    clearPendingQuantity();
    const std::optional<Product> product = m_repository.productByScaleCode(reading->scaleCode);
    if (!product)
        throw UserError(QStringLiteral("Нет товара с кодом весов %1").arg(reading->scaleCode));
    // A weight label gives kilograms directly. An amount label's quantity comes from the amount
    // and the product's price, and the line keeps the label's amount as its exact total.
    if (reading->content == ScaleContent::weightGrams) {
        addItem(CartItem(*product, saleQuantity(*product, reading->weightKg)));
    } else {
        const double quantity = quantityForAmount(reading->amount, product->priceMoney(), product->name());
        addItem(CartItem::withAmount(*product, saleQuantity(*product, quantity), reading->amount));
    }
    return product;
}

bool PosViewModel::takeQuantityPrefix(const QString& text)
{
    const std::optional<QuantityPrefix> prefix = quantityPrefix(text.trimmed());
    if (!prefix || !prefix->rest.isEmpty())
        return false;
    m_pendingQuantity = prefix->quantity;
    emit changed();
    return true;
}

void PosViewModel::clearPendingQuantity()
{
    if (!m_pendingQuantity)
        return;
    m_pendingQuantity.reset();
    emit changed();
}

void PosViewModel::setQuantity(qint64 productId, double quantity)
{
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (m_cart[i].product().id() != productId)
            continue;
        // Any quantity that is not above zero, by quantities::exceeds, removes the line.
        if (!quantities::exceeds(quantity, 0)) {
            m_cart.removeAt(i);
        } else {
            // Both checks come before the assignment, so a refused quantity leaves the line
            // unchanged.
            const double kept = saleQuantity(m_cart[i].product(), quantity);
            checkStock(m_cart[i].product(), kept);
            m_cart[i] = m_cart[i].copyWith(kept);
        }
        emit changed();
        return;
    }
}

void PosViewModel::clear()
{
    // The customer is let go even when the cart is already empty. changed is emitted only if lines
    // were removed.
    m_customer->clear();
    if (m_cart.isEmpty())
        return;
    m_cart.clear();
    emit changed();
}

Money PosViewModel::dueMoney() const
{
    const Money total = totalMoney();
    // The discount is taken on the total before any discount.
    return total - m_customer->discountOn(total);
}

QList<Product> PosViewModel::searchProducts(const QString& text)
{
    return m_repository.listProducts(text);
}

ProductPage PosViewModel::searchPage(const QString& text, int limit)
{
    return m_repository.findProducts(text, limit);
}

Sale PosViewModel::checkout(Money cashHanded, Money cashless, Money receiptDiscount,
                            const QString& discountReason, Money credit)
{
    // Checked before anything is recorded, so a refused credit sale leaves the cart and the
    // customer as they were.
    if (credit > Money::zero() && !m_customer->customer())
        throw UserError(QStringLiteral("Выберите покупателя, чтобы продать в долг"));
    const Sale sale = m_repository.createSale(cashHanded, cashless, receiptDiscount, discountReason, m_cart,
                                              m_customer->saleWith(credit));
    // Product ids are collected before the cart is emptied, because they are needed to read the
    // stock again.
    QList<qint64> sold;
    for (const CartItem& item : m_cart)
        sold.append(item.product().id());
    // Reached only if createSale returned. If it throws, the cart and the customer stay for
    // another try.
    m_cart.clear();
    m_customer->clear();
    // The sale is recorded: nothing after this may make the caller think it failed and sell again.
    try {
        const QList<Product> fresh = m_repository.productsByIds(sold);
        m_inventory.updateProducts(fresh);
        emit stockRead(fresh);
    } catch (const std::exception&) {
        // The lists keep their older stock until they are next read.
    }
    emit changed();
    return sale;
}

SaleDetails PosViewModel::saleDetails(qint64 saleId)
{
    return m_repository.saleDetails(saleId);
}

ReceiptPrint PosViewModel::printReceipt(ReceiptService& receipts, const SaleDetails& details)
{
    // A press that arrives while a receipt is being sent prints nothing.
    if (m_printing)
        return ReceiptPrint::ignored;
    const qint64 saleId = details.sale.id();
    const QDateTime now = m_repository.clock().now();
    // Example: with repeatPauseMs at 2000, a second press for the same sale 1 500 ms after the
    // hand-over is ignored, and one at 2 500 ms prints. If the clock now reads earlier than
    // m_printedAt, the press is never blocked.
    if (m_printedSale == saleId && m_printedAt.isValid() && now >= m_printedAt &&
        m_printedAt.msecsTo(now) < repeatPauseMs)
        return ReceiptPrint::ignored;
    bool sent = false;
    {
        // The rollback sets m_printing back to false when the block ends, also when printReceipt
        // throws.
        const QScopedValueRollback<bool> busy(m_printing, true);
        sent = receipts.printReceipt(ReceiptData::of(details));
    }
    // A cancelled dialog leaves the last printed sale and time as they were.
    if (!sent)
        return ReceiptPrint::cancelled;
    m_printedSale = saleId;
    // Counted from the hand-over, not the press: a slow printer must not let the queued press through.
    m_printedAt = m_repository.clock().now();
    return ReceiptPrint::sent;
}

CashSummary PosViewModel::cash()
{
    return m_repository.cashSummary();
}

bool PosViewModel::drawerTotalShown()
{
    return m_repository.drawerTotalShown();
}

void PosViewModel::moveCash(Money amount, const QString& note, CashMovementType type)
{
    m_repository.moveCash(amount, note, type);
    emit changed();
}

} // namespace vildo
