#include "ui/view_models/pos_view_model.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "data/services/receipt_service.h"
#include "ui/view_models/inventory_view_model.h"

#include <QScopedValueRollback>

namespace vildo {

PosViewModel::PosViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent)
    : QObject(parent), m_repository(repository), m_inventory(inventory)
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
    if (quantities::exceeds(quantity, product.stock()))
        throw UserError(stockLimitMessage(product));
}

void PosViewModel::add(const Product& product)
{
    for (CartItem& item : m_cart) {
        if (item.product().id() == product.id()) {
            const double wanted = item.quantity() + 1;
            checkStock(product, wanted);
            // The newest reading of the product travels on with the line.
            item = CartItem(product, wanted);
            emit changed();
            return;
        }
    }
    checkStock(product, 1);
    m_cart.append(CartItem(product, 1));
    emit changed();
}

Product PosViewModel::addByBarcode(const QString& code)
{
    const std::optional<Product> product = addScanned(code);
    if (!product)
        throw UserError(QStringLiteral("Товар не найден"));
    return *product;
}

std::optional<Product> PosViewModel::addScanned(const QString& code)
{
    std::optional<Product> product = m_repository.productByBarcode(code);
    if (product)
        add(*product);
    return product;
}

void PosViewModel::setQuantity(qint64 productId, double quantity)
{
    for (qsizetype i = 0; i < m_cart.size(); ++i) {
        if (m_cart[i].product().id() != productId)
            continue;
        if (!quantities::exceeds(quantity, 0)) {
            m_cart.removeAt(i);
        } else {
            checkStock(m_cart[i].product(), quantity);
            m_cart[i] = m_cart[i].copyWith(quantity);
        }
        emit changed();
        return;
    }
}

void PosViewModel::clear()
{
    if (m_cart.isEmpty())
        return;
    m_cart.clear();
    emit changed();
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
                            const QString& discountReason)
{
    const Sale sale = m_repository.createSale(cashHanded, cashless, receiptDiscount, discountReason, m_cart);
    QList<qint64> sold;
    for (const CartItem& item : m_cart)
        sold.append(item.product().id());
    m_cart.clear();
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
    if (m_printing)
        return ReceiptPrint::ignored;
    const qint64 saleId = details.sale.id();
    const QDateTime now = m_repository.clock().now();
    if (m_printedSale == saleId && m_printedAt.isValid() && now >= m_printedAt &&
        m_printedAt.msecsTo(now) < repeatPauseMs)
        return ReceiptPrint::ignored;
    bool sent = false;
    {
        const QScopedValueRollback<bool> busy(m_printing, true);
        sent = receipts.printReceipt(ReceiptData::of(details));
    }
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
