#pragma once
// State layer: one return at the till or from the sales history, from finding the sale to its receipt.

#include "data/repositories/vildo_repository.h"
#include "domain/sales/sale_return_records.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vildo {

class InventoryViewModel;
class ReceiptService;

// The sale found by its number or its receipt's code (or picked from this shift's sales), how much of each
// line comes back, and what the repository would pay for it now, read again on every change, so the
// refund shown is the one the return pays. Needs "returns" only; the repository checks it on every call.
// Failures pass to the caller as they are and change nothing.
class ReturnViewModel : public QObject
{
    Q_OBJECT

public:
    ReturnViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent = nullptr);

    // Forgets the sale and the finished return, and reads this shift's sales.
    void start();
    const QList<Sale>& shiftSales() const { return m_shiftSales; }

    // Opens the sale; nothing comes back until quantities are chosen. Fails with saleForReturn's sentences.
    void find(const QString& numberOrCode);
    void open(qint64 saleId) { find(QString::number(saleId)); }
    const std::optional<ReturnableSale>& sale() const { return m_sale; }

    // How much of the line comes back; 0 when none.
    double quantity(qint64 lineId) const { return m_quantities.value(lineId); }
    // 0 or less takes the line out. Fails with "«…» возвращается только целым количеством" for a part of
    // goods sold whole and the over-return sentence for more than the line has left.
    void setQuantity(qint64 lineId, double quantity);
    // Everything still returnable.
    void chooseAll();
    // The chosen lines in the sale's order.
    QList<ReturnRequestLine> request() const;

    // The refund for the chosen lines, as the repository would pay it now; absent when nothing is chosen
    // or the plan failed (then planError says why).
    const std::optional<ReturnPlan>& plan() const { return m_plan; }
    const QString& planError() const { return m_planError; }
    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason);
    // A plan that nothing blocks.
    bool canConfirm() const { return m_plan && m_plan->blocked.isEmpty(); }

    // Makes the return and reads its receipt; the returned goods are read again for the lists. Fails with
    // returnSaleItems' sentences and leaves the choice as it was.
    const SaleReturnDetails& confirm();
    // The return just made; absent until then.
    const std::optional<SaleReturnDetails>& done() const { return m_done; }
    // Prints the finished return's receipt; returns whether it was handed over.
    bool printReturn(ReceiptService& receipts);

signals:
    void changed();
    // The returned products as stored now, so the till's tiles show their stock without a reload.
    void stockRead(const QList<Product>& products);
    void returned(qint64 returnId);

private:
    void replan();
    const ReturnableLine* line(qint64 lineId) const;

    VildoRepository& m_repository;
    InventoryViewModel& m_inventory;
    QList<Sale> m_shiftSales;
    std::optional<ReturnableSale> m_sale;
    QHash<qint64, double> m_quantities;
    std::optional<ReturnPlan> m_plan;
    QString m_planError;
    QString m_reason;
    std::optional<SaleReturnDetails> m_done;
};

} // namespace vildo
