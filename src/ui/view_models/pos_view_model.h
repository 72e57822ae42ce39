#pragma once
// State layer: the till's cart and what the till asks of the repository.

#include "core/money.h"
#include "data/repositories/vildo_repository.h"
#include "domain/finance/cash.h"
#include "domain/models/models.h"
#include "domain/sales/sale_rules.h"
#include "ui/view_models/return_view_model.h"
#include "ui/view_models/till_customer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vildo {

class InventoryViewModel;
class ReceiptService;

// What came of a press of the receipt's print key.
enum class ReceiptPrint
{
    sent,      // handed over to the printer
    cancelled, // the print dialog was cancelled
    ignored,   // taken for a repeat of the press before it: nothing printed
};

// The cart between the first scan and the recorded sale: one line per product, in the order products
// were first added, each checked against the stock its product showed when picked. The database makes
// the final stock check when the sale is recorded. Sales and cash moves are the logged-in employee's.
class PosViewModel : public QObject
{
    Q_OBJECT

public:
    PosViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent = nullptr);

    const QList<CartItem>& cart() const { return m_cart; }
    // The lines' total, before the customer's discount.
    Money totalMoney() const;
    double total() const { return totalMoney().toDouble(); }
    // What the receipt comes to with the chosen customer's discount taken off, as the sale will take it.
    Money dueMoney() const;

    // The pending quantity (or one unit) more on the product's line, or a new line of it; the pending
    // quantity is used up either way. Fails with "В наличии только …" and saleQuantity's sentences (a
    // fraction of goods sold whole), adding nothing.
    void add(const Product& product);
    // The active product with exactly this barcode, added like add(); returns it.
    // Fails with "Товар не найден" or the stock message.
    Product addByBarcode(const QString& code);
    // The same for a scan, where no such barcode is an answer rather than a failure: nothing is added and
    // nothing is returned. A leading "3*" is the quantity. A code of a shop scale (by the templates in the
    // settings) adds its product by its scale code with the weight, or with the amount, which is then the
    // line's exact total. Fails with the stock message, the lookup's own error, "Штрихкод … считан с
    // ошибкой: неверная контрольная цифра" for a misread scale code, and "Нет товара с кодом весов …".
    std::optional<Product> addScanned(const QString& code);
    // Above 0 replaces the line's quantity in place (kept by saleQuantity's rule, which may refuse it);
    // 0 or less removes the line; no line, no change.
    void setQuantity(qint64 productId, double quantity);
    // Empties the cart and lets the chosen customer go: the next receipt starts from nothing.
    void clear();

    // A quantity typed before a scan or a choice ("3*"), waiting for the next product added.
    const std::optional<double>& pendingQuantity() const { return m_pendingQuantity; }
    // Reads "3*" or "0,456*" as the pending quantity; false (and nothing changed) for any other text.
    // Fails with "Количество должно быть больше нуля".
    bool takeQuantityPrefix(const QString& text);
    void clearPendingQuantity();

    QList<Product> searchProducts(const QString& text);
    // The same search, at most `limit` products, with how many match in all.
    ProductPage searchPage(const QString& text, int limit);

    // Records the whole cart as one sale. On success the cart is emptied and only the sold products are
    // read again (stockRead); on failure the error goes to the caller and the cart stays as it was.
    // Made to the chosen customer, if any, with `credit` of it owed on his account; he is let go after it.
    Sale checkout(Money cashHanded, Money cashless, Money receiptDiscount, const QString& discountReason,
                  Money credit = {});
    SaleDetails saleDetails(qint64 saleId);

    // The regular customer the receipt is made to.
    TillCustomer& customer() { return *m_customer; }

    // Sends the sale's goods receipt. A press while it is being sent, or within repeatPauseMs after it was
    // handed over, is the same press again (the keys a cashier pressed while the printer took the job
    // arrive afterwards): it prints nothing, so two presses give one receipt. Printing errors go to the
    // caller, and the press after a failure prints.
    ReceiptPrint printReceipt(ReceiptService& receipts, const SaleDetails& details);
    bool printing() const { return m_printing; }
    static constexpr qint64 repeatPauseMs = 2000;

    // «Возврат» at the till, on the same repository and goods lists.
    ReturnViewModel& returns() { return *m_returns; }

    CashSummary cash();
    // Whether the logged-in employee may know what the drawer should hold while shifts are open.
    bool drawerTotalShown();
    void moveCash(Money amount, const QString& note, CashMovementType type);

    // "В наличии только 2,50 кг": the stock in the product's unit.
    static QString stockLimitMessage(const Product& product);

signals:
    void changed();
    // The sold products as stored after a sale, so lists can show their new stock without a reload.
    void stockRead(const QList<Product>& products);
    // A product just put on a new line is sold from a batch whose last day of sale has passed: one
    // sentence to show; the line stays.
    void expiredGoods(const QString& warning);

private:
    void checkStock(const Product& product, double quantity) const;
    // Puts the item on its product's line (quantities and fixed amounts add up) or on a new line.
    void addItem(const CartItem& item);
    std::optional<Product> addScaleCode(const QString& code);

    VildoRepository& m_repository;
    InventoryViewModel& m_inventory;
    ReturnViewModel* m_returns;
    QList<CartItem> m_cart;
    TillCustomer* m_customer = new TillCustomer(m_repository, this);
    std::optional<double> m_pendingQuantity;
    bool m_printing = false;
    // The receipt last handed over and when.
    qint64 m_printedSale = 0;
    QDateTime m_printedAt;
};

} // namespace vildo
