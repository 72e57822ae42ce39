/*
 * Builds printable forms for stock documents, stock counts and supplier statements. Each builder
 * fills the same PrintableForm: a shared header (kind, title, number, date, organization), then
 * columns, one row per line, totals set by label, a note and signature blocks. Goods forms price
 * lines at purchase cost through _goodsRows. The inventory list uses the retail price instead. The
 * matching statement and the reconciliation act build their rows from other records. The class
 * keeps no state, so the calls can come in any order.
 */
#include "domain/documents/form_builder.h"

#include "core/quantity.h"

#include <QStringList>

#include <cmath>

namespace vildo {

namespace {

// Printed above a signature line so the signer can write in a job title by hand.
const QString kPositionBlank = QStringLiteral("должность");

// Widths are relative shares of the page: the name takes 5.0 of the 10.5 total.
QList<FormColumn> goodsColumns()
{
    return {
        {QStringLiteral("№"), 0.5, FormAlign::center},
        {QStringLiteral("Наименование товара"), 5.0, FormAlign::left},
        {QStringLiteral("Ед."), 0.8, FormAlign::center},
        {QStringLiteral("Кол-во"), 1.2, FormAlign::right},
        {QStringLiteral("Цена"), 1.4, FormAlign::right},
        {QStringLiteral("Сумма"), 1.6, FormAlign::right},
    };
}

// A blank or whitespace-only unit prints as "шт", which covers lines whose product was deleted.
QString unitOf(const QString& unit)
{
    return unit.trimmed().isEmpty() ? QStringLiteral("шт") : unit;
}

// Documents without a number print their id, so a form never has an empty number.
QString numberOf(const StockDocument& document)
{
    return document.number().isEmpty() ? QString::number(document.id()) : document.number();
}

// Adds the rows' amounts, not price times quantity again, so the total matches the printed
// figures.
Money sumOf(const QList<FormRow>& rows)
{
    Money total;
    for (const FormRow& row : rows)
        total = total + row.amountMoney;
    return total;
}

// The frame every form of a stock document shares.
PrintableForm documentForm(PrintableFormKind kind, const QString& title, const StockDocument& document,
                           const FormParty& organization)
{
    // The date is the document's date, which the draft takes from the supplier's invoice when one
    // was given.
    PrintableForm form;
    form.kind = kind;
    form.title = title;
    form.number = numberOf(document);
    form.date = document.documentDate();
    form.organization = organization;
    return form;
}

// Only the responsible person's name is filled in; the two commission members sign by hand.
QList<FormSignature> commissionSignatures(const QString& employeeName)
{
    return {
        {QStringLiteral("Председатель комиссии"), QString()},
        {QStringLiteral("Член комиссии"), QString()},
        {QStringLiteral("Материально ответственное лицо"), QString(), employeeName},
    };
}

// "Документ поставщика № 1452 от 01.05.2024"; empty when the supplier's number was not given.
QString supplierInvoice(const StockDocument& document)
{
    // With no supplier number the line is left out entirely rather than printed half empty.
    if (document.externalNumber().isEmpty())
        return {};
    // The date printed is the document's own date, converted to local time.
    return QStringLiteral("Документ поставщика № %1 от %2")
        .arg(document.externalNumber(),
             document.documentDate().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace

// No KPP or bank is set, so the shop's requisites line shows INN, address and phone only.
FormParty FormBuilder::organizationFrom(const ShopRequisites& shop) const
{
    FormParty party;
    party.shopName = shop.shopName;
    party.legalName = shop.legalName;
    party.inn = shop.inn;
    party.address = shop.address;
    party.phone = shop.phone;
    return party;
}

FormParty FormBuilder::partyFrom(const Supplier& supplier) const
{
    const SupplierRequisites& requisites = supplier.requisites();
    // Only bank fields that are filled are kept, each with its label: a bank name and a BIK with
    // no account give "<bank>, БИК <bik>".
    QStringList bank;
    if (!requisites.bankName().isEmpty())
        bank << requisites.bankName();
    if (!requisites.bankAccount().isEmpty())
        bank << QStringLiteral("р/с ") + requisites.bankAccount();
    if (!requisites.bankBik().isEmpty())
        bank << QStringLiteral("БИК ") + requisites.bankBik();
    FormParty party;
    party.shopName = supplier.name();
    party.legalName = requisites.fullName();
    party.inn = requisites.inn();
    party.kpp = requisites.kpp();
    party.address = requisites.legalAddress();
    party.phone = supplier.phone();
    party.bank = bank.join(QStringLiteral(", "));
    return party;
}

PrintableForm FormBuilder::deliveryNote(const std::optional<FormParty>& counterparty,
                                        const StockDocument& document, const QList<DocumentItem>& lines,
                                        const FormParty& organization, const QString& employeeName) const
{
    // The employee signs as the one who received the goods; the supplier's side only gets the
    // position blank.
    PrintableForm form = documentForm(PrintableFormKind::deliveryNote, QStringLiteral("Товарная накладная"),
                                      document, organization);
    form.counterparty = counterparty;
    form.basis = supplierInvoice(document);
    form.columns = goodsColumns();
    form.rows = _goodsRows(lines);
    form.setTotal(QStringLiteral("Итого"), sumOf(form.rows));
    form.note = document.note();
    form.signatures = {
        {QStringLiteral("Отпустил"), kPositionBlank},
        {QStringLiteral("Принял"), kPositionBlank, employeeName},
    };
    return form;
}

PrintableForm FormBuilder::supplierReturnNote(const std::optional<FormParty>& counterparty,
                                              const StockDocument& document, const QList<DocumentItem>& lines,
                                              const FormParty& organization,
                                              const QString& employeeName) const
{
    PrintableForm form =
        documentForm(PrintableFormKind::supplierReturnNote,
                     QStringLiteral("Накладная на возврат товара поставщику"), document, organization);
    form.counterparty = counterparty;
    // The supplier's document the goods came with, when it was named; else the reason typed.
    form.basis = document.externalNumber().isEmpty() ? document.note() : supplierInvoice(document);
    form.columns = goodsColumns();
    form.rows = _goodsRows(lines);
    form.setTotal(QStringLiteral("Итого"), sumOf(form.rows));
    // The roles are reversed from the delivery note: here the employee is the one who releases the
    // goods.
    form.signatures = {
        {QStringLiteral("Отпустил"), QString(), employeeName},
        {QStringLiteral("Принял"), QString()},
    };
    return form;
}

PrintableForm FormBuilder::writeOffAct(const StockDocument& document, const QList<DocumentItem>& lines,
                                       const FormParty& organization, const QString& employeeName) const
{
    PrintableForm form = documentForm(PrintableFormKind::writeOffAct,
                                      QStringLiteral("Акт о списании товаров"), document, organization);
    form.columns = goodsColumns();
    form.rows = _goodsRows(lines);
    form.setTotal(QStringLiteral("Итого списано"), sumOf(form.rows));
    // With no reason typed, 22 underscores leave room to write one by hand on paper.
    form.note = QStringLiteral("Причина списания: ") +
                (document.note().isEmpty() ? QString(22, QLatin1Char('_')) : document.note());
    form.signatures = commissionSignatures(employeeName);
    return form;
}

PrintableForm FormBuilder::inventoryList(const StockDocument& document, const QList<DocumentItem>& lines,
                                         const FormParty& organization, const QString& employeeName) const
{
    PrintableForm form =
        documentForm(PrintableFormKind::inventoryList, QStringLiteral("Инвентаризационная опись товаров"),
                     document, organization);
    // Same layout as the goods columns, but the quantity column holds the counted amount.
    form.columns = {
        {QStringLiteral("№"), 0.5, FormAlign::center},
        {QStringLiteral("Наименование товара"), 5.0, FormAlign::left},
        {QStringLiteral("Ед."), 0.8, FormAlign::center},
        {QStringLiteral("Фактически"), 1.4, FormAlign::right},
        {QStringLiteral("Цена"), 1.4, FormAlign::right},
        {QStringLiteral("Сумма"), 1.6, FormAlign::right},
    };
    int position = 0;
    for (const DocumentItem& line : lines) {
        // Counted goods are valued at the retail price (priceMoney), not the purchase cost used by
        // _goodsRows.
        const Money amount = line.priceMoney.multiply(line.quantity);
        form.rows.append({{QString::number(++position), line.name, unitOf(line.unit),
                           quantities::text(line.quantity, quantities::Decimals::three),
                           line.priceMoney.format(), amount.format()},
                          line.quantity,
                          amount});
    }
    form.setTotal(QStringLiteral("Итого по описи"), sumOf(form.rows));
    form.note =
        QStringLiteral("К началу проведения инвентаризации все документы сданы в бухгалтерию, все товары "
                       "оприходованы, выбывшие — списаны.");
    form.signatures = commissionSignatures(employeeName);
    return form;
}

PrintableForm FormBuilder::matchingStatement(const StockDocument& document,
                                             const QList<StockDiscrepancyLine>& differences,
                                             const FormParty& organization, const QString& employeeName) const
{
    PrintableForm form = documentForm(PrintableFormKind::matchingStatement,
                                      QStringLiteral("Сличительная ведомость результатов инвентаризации"),
                                      document, organization);
    form.columns = {
        {QStringLiteral("№"), 0.5, FormAlign::center},
        {QStringLiteral("Наименование товара"), 4.5, FormAlign::left},
        {QStringLiteral("Ед."), 0.8, FormAlign::center},
        {QStringLiteral("По учёту"), 1.2, FormAlign::right},
        {QStringLiteral("Фактически"), 1.2, FormAlign::right},
        {QStringLiteral("Расхождение"), 1.3, FormAlign::right},
        {QStringLiteral("Сумма"), 1.5, FormAlign::right},
    };
    Money surplus;
    Money shortage;
    int position = 0;
    for (const StockDiscrepancyLine& line : differences) {
        // A positive difference is a surplus, a negative one a shortage. Counted 7 against
        // expected 10 at price 50 gives -3 and an amount of 150 added to shortages. A zero
        // difference falls into shortages but adds nothing.
        const double difference = line.counted - line.expected;
        const Money amount = line.priceMoney.multiply(std::abs(difference));
        if (difference > 0)
            surplus = surplus + amount;
        else
            shortage = shortage + amount;
        // The row's quantity is the signed difference, so totalQuantity on this form nets
        // surpluses against shortages.
        form.rows.append({{QString::number(++position), line.name, unitOf(line.unit),
                           quantities::text(line.expected, quantities::Decimals::three),
                           quantities::text(line.counted, quantities::Decimals::three),
                           quantities::text(difference, quantities::Decimals::three), amount.format()},
                          difference,
                          amount});
    }
    // Each total is added only when non-zero, so a count with only shortages prints no "Излишки"
    // line.
    if (surplus != Money::zero())
        form.setTotal(QStringLiteral("Излишки"), surplus);
    if (shortage != Money::zero())
        form.setTotal(QStringLiteral("Недостачи"), shortage);
    // An empty difference list still gives a valid form that states no discrepancies were found.
    if (form.rows.isEmpty())
        form.note = QStringLiteral("Расхождений между данными учёта и фактическим наличием не выявлено.");
    form.signatures = {
        {QStringLiteral("Председатель комиссии"), QString()},
        {QStringLiteral("Материально ответственное лицо"), QString(), employeeName},
    };
    return form;
}

PrintableForm FormBuilder::purchaseOrder(const std::optional<FormParty>& counterparty, const QDateTime& date,
                                         const QList<DocumentItem>& lines, const QString& note,
                                         const QString& number, const FormParty& organization) const
{
    // Built without documentForm because an order may be printed before it is stored, so the
    // caller passes the number and date.
    PrintableForm form;
    form.kind = PrintableFormKind::purchaseOrder;
    form.title = QStringLiteral("Заказ поставщику");
    form.number = number;
    form.date = date;
    form.organization = organization;
    form.counterparty = counterparty;
    form.columns = goodsColumns();
    form.rows = _goodsRows(lines);
    form.setTotal(QStringLiteral("Итого к поставке"), sumOf(form.rows));
    form.note = note;
    form.signatures = {{QStringLiteral("Заказ составил"), QString()}};
    return form;
}

PrintableForm FormBuilder::reconciliationAct(const FormParty& counterparty, const FormParty& organization,
                                             const SupplierStatement& statement) const
{
    PrintableForm form;
    form.kind = PrintableFormKind::reconciliationAct;
    form.title = QStringLiteral("Акт сверки взаимных расчётов");
    // The supplier's id serves as the act's number, and its date is the period's end.
    form.number = QString::number(statement.supplierId);
    form.date = statement.to;
    form.organization = organization;
    form.counterparty = counterparty;
    form.basis =
        QStringLiteral("за период с ") + _date(statement.from) + QStringLiteral(" по ") + _date(statement.to);
    form.columns = {
        {QStringLiteral("№"), 0.5, FormAlign::center},      {QStringLiteral("Дата"), 1.2, FormAlign::center},
        {QStringLiteral("Операция"), 4.5, FormAlign::left}, {QStringLiteral("Долг"), 1.4, FormAlign::right},
        {QStringLiteral("Оплата"), 1.4, FormAlign::right},  {QStringLiteral("Сальдо"), 1.5, FormAlign::right},
    };
    // Zero amounts print as blanks, so each row shows only a debt or only a payment.
    const auto amountOrBlank = [](const Money& amount) {
        return amount == Money::zero() ? QString() : amount.format();
    };
    Money debts;
    Money payments;
    int position = 0;
    for (const SupplierStatementLine& line : statement.lines) {
        const QString operation =
            line.reference.isEmpty() ? line.title : line.title + QStringLiteral(" · ") + line.reference;
        // Each row carries quantity 0 and its debt as the amount; the running balance is taken
        // from the statement as given.
        form.rows.append({{QString::number(++position), _date(line.at), operation, amountOrBlank(line.debt),
                           amountOrBlank(line.paid), line.balance.format()},
                          0,
                          line.debt});
        debts = debts + line.debt;
        payments = payments + line.paid;
    }
    // The four totals are set in this order and print in this order, because setTotal appends new
    // labels at the end.
    form.setTotal(QStringLiteral("Сальдо на начало"), statement.opening);
    form.setTotal(QStringLiteral("Начислено"), debts);
    form.setTotal(QStringLiteral("Оплачено"), payments);
    form.setTotal(QStringLiteral("Сальдо на конец"), statement.closingMoney());
    form.signatures = {
        {QStringLiteral("От нашей организации"), QString()},
        {QStringLiteral("От контрагента"), QString()},
    };
    form.footer = QStringLiteral(
        "Акт сверки составлен по данным программы. Подтвердите суммы с поставщиком и бухгалтером.");
    return form;
}

QList<FormRow> FormBuilder::_goodsRows(const QList<DocumentItem>& lines)
{
    QList<FormRow> rows;
    int position = 0;
    for (const DocumentItem& line : lines) {
        // A line of 2.5 units at cost 40 gives an amount of cost multiplied by 2.5. The quantity
        // is printed with three decimals.
        const Money amount = line.costMoney.multiply(line.quantity);
        rows.append({{QString::number(++position), line.name, unitOf(line.unit),
                      quantities::text(line.quantity, quantities::Decimals::three), line.costMoney.format(),
                      amount.format()},
                     line.quantity,
                     amount});
    }
    return rows;
}

QString FormBuilder::_date(const QDateTime& dateTime)
{
    // Converted to local time first, so a timestamp stored late in the day prints the local date.
    return dateTime.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace vildo
