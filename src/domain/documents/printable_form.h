#pragma once

// Domain layer: a printed primary document described without drawing anything: header, table, totals,
// signatures. The form print service turns it into pages.

#include "core/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vildo {

// stockCard and invoice are built by nothing yet; the renderer still knows their rules.
enum class PrintableFormKind
{
    deliveryNote,
    writeOffAct,
    inventoryList,
    matchingStatement,
    supplierReturnNote,
    purchaseOrder,
    reconciliationAct,
    stockCard,
    invoice,
};

enum class FormAlign
{
    left,
    center,
    right,
};

struct FormColumn
{
    QString title;
    double weight = 1; // share of the table's width
    FormAlign align = FormAlign::left;
};

struct FormRow
{
    QStringList cells;   // one per column, already formatted
    double quantity = 0; // what the row adds to the total quantity
    Money amountMoney;
};

struct FormSignature
{
    QString role;
    QString position; // "должность" stands for an empty line to be filled in by hand
    QString name = {};
};

// One side of a document.
struct FormParty
{
    QString shopName;
    QString legalName = {};
    QString inn = {};
    QString kpp = {};
    QString address = {};
    QString phone = {};
    QString bank = {}; // one line of bank details

    // "ИНН …, КПП …, address, тел. …", only the parts that are there.
    QString requisitesLine() const;
    bool isEmpty() const { return shopName.trimmed().isEmpty(); }
    // The legal name, or the trading name when there is none.
    QString displayName() const { return legalName.isEmpty() ? shopName : legalName; }
};

struct FormTotal
{
    QString label;
    Money amountMoney;
};

struct PrintableForm
{
    PrintableFormKind kind = PrintableFormKind::deliveryNote;
    QString title;
    QString number;
    QDateTime date;
    FormParty organization;
    std::optional<FormParty> counterparty;
    QString basis; // printed as "Основание"; empty means none
    QList<FormColumn> columns;
    QList<FormRow> rows;
    QList<FormTotal> totals; // printed in this order
    QList<FormSignature> signatures;
    QString note;   // under the totals
    QString footer; // small text at the bottom of every page

    double totalQuantity() const;
    // Sets a total, keeping the place of a label already there.
    void setTotal(const QString& label, const Money& amount);
    std::optional<Money> total(const QString& label) const;
};

// A form a stock document's menu offers, with its menu label.
struct FormOffer
{
    PrintableFormKind kind;
    QString label;
    friend bool operator==(const FormOffer&, const FormOffer&) = default;
};

// The forms for a stored document type code; none for codes without forms.
QList<FormOffer> formsOfferedFor(const QString& documentTypeCode);

} // namespace vildo
