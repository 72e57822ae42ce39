#pragma once

// Domain layer: turns stock documents, stock-count differences and supplier statements into printable forms.

#include "core/money.h"
#include "domain/documents/document_records.h"
#include "domain/documents/printable_form.h"
#include "domain/models/models.h"
#include "domain/partners/supplier_account.h"
#include "domain/settings/settings_records.h"
#include "domain/stock/stock_control.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace vildo {

// Records in, a form out; holds nothing, so one constant instance serves everywhere. Never fails on valid
// data.
class FormBuilder
{
public:
    // The shop's name, legal name, INN, address and phone, as they are kept.
    FormParty organizationFrom(const ShopRequisites& shop) const;
    FormParty partyFrom(const Supplier& supplier) const;

    PrintableForm deliveryNote(const std::optional<FormParty>& counterparty, const StockDocument& document,
                               const QList<DocumentItem>& lines, const FormParty& organization,
                               const QString& employeeName) const;
    PrintableForm supplierReturnNote(const std::optional<FormParty>& counterparty,
                                     const StockDocument& document, const QList<DocumentItem>& lines,
                                     const FormParty& organization, const QString& employeeName) const;
    // Also the act printed for internal use, surplus and transfer documents.
    PrintableForm writeOffAct(const StockDocument& document, const QList<DocumentItem>& lines,
                              const FormParty& organization, const QString& employeeName) const;
    PrintableForm inventoryList(const StockDocument& document, const QList<DocumentItem>& lines,
                                const FormParty& organization, const QString& employeeName) const;
    PrintableForm matchingStatement(const StockDocument& document,
                                    const QList<StockDiscrepancyLine>& differences,
                                    const FormParty& organization, const QString& employeeName) const;
    // The caller passes the document's id as the number when the document has none.
    PrintableForm purchaseOrder(const std::optional<FormParty>& counterparty, const QDateTime& date,
                                const QList<DocumentItem>& lines, const QString& note, const QString& number,
                                const FormParty& organization) const;
    PrintableForm reconciliationAct(const FormParty& counterparty, const FormParty& organization,
                                    const SupplierStatement& statement) const;

    // One row per line at its purchase cost: №, name, unit, quantity, price, amount.
    static QList<FormRow> _goodsRows(const QList<DocumentItem>& lines);
    // 05.03.2025, in local time.
    static QString _date(const QDateTime& dateTime);
};

} // namespace vildo
