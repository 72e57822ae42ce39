#pragma once
// Output services layer: the goods receipt on roll paper.

#include "core/app_clock.h"
#include "core/money.h"
#include "data/services/printing_service.h"
#include "domain/models/models.h"
#include "domain/sales/sale_return_records.h"
#include "domain/sales/sale_rules.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vildo {

struct ReceiptLine
{
    QString name;
    double quantity = 0;
    Money unitPrice = {}; // before any discount
    QString unit = {};
    std::optional<Money> amount = {}; // what a price barcode fixed; absent: price × quantity
};

// What a receipt prints: one sale, its lines in their order, the shop and its printer.
struct ReceiptData
{
    qint64 saleId = 0;
    QDateTime createdAt = {}; // local time; an invalid one prints the current time
    Money total = {};         // after every discount
    QString paymentMethod = {};
    Money changeDue = {};
    QList<ReceiptLine> lines = {};
    ShopRequisites shop = {};
    PrinterSettings printer = {};
    // Every discount of the sale, and what it was for when the lines agree ("Скидка покупателя 5 %").
    Money discount = {};
    QString discountReason = {};
    QString customerName = {};
    Money credit = {}; // what the customer owes for it

    static ReceiptData of(const Sale& sale, const QList<SaleLine>& lines, const ShopRequisites& shop,
                          const PrinterSettings& printer, const QHash<qint64, QString>& units = {});
    static ReceiptData of(const SaleDetails& details)
    {
        ReceiptData receipt = of(details.sale, details.items, details.shop, details.printer, details.units);
        receipt.customerName = details.customerName;
        return receipt;
    }
};

// The goods receipt ("товарный чек"): not a fiscal receipt, and it says so. At its foot the sale's
// receiptCode() as a 1D barcode, which the return screen takes from a scanner.
class ReceiptService
{
public:
    ReceiptService(PrintingService& printing,
                   std::shared_ptr<const AppClock> clock = std::make_shared<AppClock>());

    // Straight to the chosen printer when the settings say so, else through the print dialog.
    bool printReceipt(const ReceiptData& receipt);
    // The PDF for the page format given, or, with a printer, the same pages drawn onto it. A roll is as
    // long as its lines need, up to 520 mm a page; a longer receipt goes on over further pages of the same
    // width and loses nothing.
    QByteArray buildReceipt(const ReceiptData& receipt, const PageFormat& format,
                            QPrinter* printer = nullptr) const;

    // A return's receipt, printed and built as the goods receipt is: what comes back, what was taken off
    // the customer's debt, the refund in cash and to the card, and the buyer's signature for the money.
    bool printReturnReceipt(const SaleReturnDetails& details);
    QByteArray buildReturnReceipt(const SaleReturnDetails& details, const PageFormat& format,
                                  QPrinter* printer = nullptr) const;

    // The roll's width from the settings, held within 40 and 120.
    static double widthMm(const PrinterSettings& printer);
    // The roll asked for: that width, 220 mm high, no margins.
    static PageFormat requestedFormat(const PrinterSettings& printer);
    // The page the receipt is printed on: on a roll, cut to its lines; a sheet as it is.
    static PageFormat pageFormat(const ReceiptData& receipt, const PageFormat& format);
    static PageFormat pageFormat(int lineCount, const PageFormat& format);
    // "1 234,50 руб.", with no-break spaces.
    static QString moneyText(Money amount);

private:
    PrintingService& m_printing;
    std::shared_ptr<const AppClock> m_clock;
};

} // namespace vildo
