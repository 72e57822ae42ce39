/*
 * Drives one return: find() opens a sale, setQuantity() and chooseAll() fill m_quantities keyed by
 * sale-line id, and every such change calls replan() so m_plan shows what the repository would
 * pay. confirm() makes the return, re-reads the returned products for the inventory, stores the
 * finished details in m_done and clears the choice. printReturn() prints whatever m_done holds.
 */
#include "ui/view_models/return_view_model.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "data/services/receipt_service.h"
#include "ui/view_models/inventory_view_model.h"

namespace vildo {

ReturnViewModel::ReturnViewModel(VildoRepository& repository, InventoryViewModel& inventory, QObject* parent)
    : QObject(parent), m_repository(repository), m_inventory(inventory)
{
}

void ReturnViewModel::start()
{
    m_sale.reset();
    m_quantities.clear();
    m_plan.reset();
    m_planError.clear();
    m_reason.clear();
    m_done.reset();
    m_shiftSales = m_repository.shiftSalesForReturn();
    emit changed();
}

void ReturnViewModel::find(const QString& numberOrCode)
{
    // Assigned only after saleForReturn succeeds, so a failed search keeps the previous sale and
    // its chosen quantities.
    ReturnableSale found = m_repository.saleForReturn(numberOrCode);
    m_sale = std::move(found);
    m_quantities.clear();
    m_done.reset();
    replan();
}

const ReturnableLine* ReturnViewModel::line(qint64 lineId) const
{
    if (!m_sale)
        return nullptr;
    for (const ReturnableLine& candidate : m_sale->lines) {
        if (candidate.line.id() == lineId)
            return &candidate;
    }
    return nullptr;
}

void ReturnViewModel::setQuantity(qint64 lineId, double quantity)
{
    const ReturnableLine* found = line(lineId);
    if (!found)
        return;
    // The negated test also catches NaN, which then takes the line out like 0 does.
    if (!(quantity > 0)) {
        // Taking out a line that was never chosen changes nothing, so there is no replan and no
        // notification.
        if (!m_quantities.remove(lineId))
            return;
        replan();
        return;
    }
    // Goods sold in fractions are kept in thousandths; goods sold whole must already be a whole
    // number.
    const double kept = found->inFractions ? quantities::toThousandths(quantity) : quantity;
    if (!found->inFractions && !quantities::isWhole(kept))
        throw UserError(QStringLiteral("«%1» возвращается только целым количеством").arg(found->line.name()));
    // The limit is what the line still has returnable, not what was sold.
    if (quantities::exceeds(kept, found->line.returnableQty()))
        throw UserError(overReturnMessage(found->line));
    m_quantities.insert(lineId, kept);
    replan();
}

void ReturnViewModel::chooseAll()
{
    if (!m_sale)
        return;
    m_quantities.clear();
    for (const ReturnableLine& candidate : m_sale->lines) {
        // Lines with nothing left to return are left out of the choice.
        if (quantities::exceeds(candidate.line.returnableQty(), 0))
            m_quantities.insert(candidate.line.id(), candidate.line.returnableQty());
    }
    replan();
}

QList<ReturnRequestLine> ReturnViewModel::request() const
{
    QList<ReturnRequestLine> chosen;
    if (!m_sale)
        return chosen;
    for (const ReturnableLine& candidate : m_sale->lines) {
        // value() gives 0 for a line not chosen; walking the sale's lines keeps the sale's order.
        const double quantity = m_quantities.value(candidate.line.id());
        if (quantity > 0)
            chosen.append({.quantity = quantity, .saleItemId = candidate.line.id()});
    }
    return chosen;
}

void ReturnViewModel::setReason(const QString& reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit changed();
}

void ReturnViewModel::replan()
{
    m_plan.reset();
    m_planError.clear();
    const QList<ReturnRequestLine> chosen = request();
    // With no sale or nothing chosen the plan stays absent and planError empty.
    if (m_sale && !chosen.isEmpty()) {
        try {
            m_plan = m_repository.planReturn(chosen, m_sale->sale.id());
        } catch (const UserError& error) {
            // Only UserError becomes planError; any other exception propagates with the plan
            // already cleared and no changed() sent.
            m_planError = error.message();
        }
    }
    emit changed();
}

const SaleReturnDetails& ReturnViewModel::confirm()
{
    if (!m_sale)
        throw UserError(QStringLiteral("Найдите чек, по которому возвращается товар"));
    const QList<ReturnRequestLine> chosen = request();
    // If the return fails, nothing below runs and the choice is left as it was.
    const qint64 returnId = m_repository.returnSaleItems(chosen, m_sale->sale.id(), m_reason);
    // The return is made: nothing after this may make the cashier think it failed and return again.
    QList<qint64> products;
    for (const ReturnRequestLine& pair : chosen) {
        // Lines without a product id have no stock to refresh and are skipped.
        if (const ReturnableLine* found = line(pair.saleItemId); found && found->line.productId())
            products.append(*found->line.productId());
    }
    try {
        const QList<Product> fresh = m_repository.productsByIds(products);
        m_inventory.updateProducts(fresh);
        emit stockRead(fresh);
    } catch (const std::exception&) {
        // The lists keep their older stock until they are next read.
    }
    try {
        // A failure here is swallowed because the return already exists.
        m_done = m_repository.saleReturnDetails(returnId);
    } catch (const std::exception&) {
        // Made all the same: what the screen needs is known from the plan.
        SaleReturnDetails made;
        // The fallback is built from the sale and the last plan; without a plan the amounts stay
        // at their defaults.
        made.id = returnId;
        made.saleId = m_sale->sale.id();
        made.reason = m_reason.trimmed();
        if (m_plan) {
            made.total = m_plan->total;
            made.cash = m_plan->cash;
            made.cashless = m_plan->cashless;
        }
        m_done = made;
    }
    // The reason is not cleared here; start() clears it.
    m_sale.reset();
    m_quantities.clear();
    m_plan.reset();
    m_shiftSales = m_repository.shiftSalesForReturn();
    emit returned(returnId);
    emit changed();
    // The reference points at m_done and stays valid until start() or find() resets it.
    return *m_done;
}

bool ReturnViewModel::printReturn(ReceiptService& receipts)
{
    if (!m_done)
        return false;
    return receipts.printReturnReceipt(*m_done);
}

} // namespace vildo
