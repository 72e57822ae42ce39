// The income register (cash method) and the book of income with its export.
#include "domain/tax/tax.h"

#include "core/formatters.h"

#include <algorithm>

namespace vildo {

// Writes the income-only book as CSV text. U+FEFF leads as a byte-order mark, followed by the
// disclaimer line, the header, one semicolon-separated line per row and a closing total line.
QString kudirCsvOf(const QList<KudirRow>& rows)
{
    QString text =
        QChar(0xFEFF) +
        QStringLiteral("Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или "
                       "налоговым консультантом.\n№;Дата;Документ;Содержание операции;Доход\n");
    Money total;
    for (const KudirRow& row : rows) {
        text += QString::number(row.number);
        text += QLatin1Char(';');
        appendDayText(text, row.at.date());
        // The document and the description are wrapped in quotes, so a semicolon inside them stays
        // within its field.
        text += QLatin1StringView(";\"");
        text += row.document;
        text += QLatin1StringView("\";\"");
        text += row.description;
        text += QLatin1StringView("\";");
        text += row.income.format();
        text += QLatin1Char('\n');
        // The total sums incomes as given, so refund rows, which carry negative amounts, reduce
        // it.
        total = total + row.income;
    }
    // Three empty fields put the label in the description column and the sum in the income column.
    text += QStringLiteral(";;;Итого;") + total.format() + QLatin1Char('\n');
    return text;
}

QString kudirFileName(const QDateTime& first)
{
    // The name follows the pattern kudir-yyyy-MM.csv, built from the first moment's year and
    // month.
    return QStringLiteral("kudir-") + first.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".csv");
}

IncomeRegisterRow& IncomeRegister::_day(const QDateTime& at)
{
    // Rows are keyed by the calendar date of the moment as the QDateTime holds it.
    const QDate date = at.date();
    // operator[] creates an empty row on first use; the invalid date marks that first use, and the
    // row is then stamped with the day's start.
    IncomeRegisterRow& row = m_days[date];
    if (!row.date.isValid())
        row.date = date.startOfDay();
    return row;
}

void IncomeRegister::add(const IncomeSale& sale)
{
    IncomeRegisterRow& row = _day(sale.at);
    // Only the amount paid now counts; any credit part is left out of the day.
    if (sale.cash)
        row.cash = row.cash + sale.paidMoney();
    else
        row.card = row.card + sale.paidMoney();
}

void IncomeRegister::add(const IncomePayment& payment)
{
    IncomeRegisterRow& row = _day(payment.at);
    // Money refunds go to refunds whatever the way they were paid; the other kinds are split into
    // cash or card.
    if (payment.kind == CustomerPaymentKind::refund)
        row.refunds = row.refunds + payment.amount;
    else if (payment.cash)
        row.cash = row.cash + payment.amount;
    else
        row.card = row.card + payment.amount;
}

void IncomeRegister::add(const IncomeReturn& refund)
{
    IncomeRegisterRow& row = _day(refund.at);
    row.refunds = row.refunds + refund.total;
}

Money IncomeRegister::total() const
{
    Money total;
    // Each day contributes its own totalMoney, whose formula belongs to IncomeRegisterRow.
    for (const IncomeRegisterRow& row : m_days)
        total = total + row.totalMoney();
    return total;
}

QList<KudirRow> kudirRowsOf(const QList<IncomeSale>& sales, const QList<IncomeReturn>& refunds,
                            const QList<IncomePayment>& payments)
{
    QList<KudirRow> rows;
    rows.reserve(sales.size() + refunds.size() + payments.size());
    const QString cashSale = QStringLiteral("Выручка от розничной продажи, наличные");
    const QString cardSale = QStringLiteral(
        "Выручка от розничной продажи, безналичная оплата (сверьте дату с банковской выпиской)");
    for (const IncomeSale& sale : sales) {
        // A sale with a credit part records only what was paid at the till. A sale bought wholly
        // on credit gets no row at all; its income arrives with the repayment rows below.
        const bool owed = sale.credit > Money::zero();
        if (owed && sale.paidMoney() <= Money::zero())
            continue;
        QString description = sale.cash ? cashSale : cardSale;
        // The note names the amount still owed, so the row explains why its income is smaller than
        // the sale.
        if (owed)
            description += QStringLiteral("; в долг ") + sale.credit.toString() +
                           QStringLiteral(" — доход при погашении");
        rows.append({0, sale.at, QStringLiteral("Чек №") + QString::number(sale.id), description,
                     sale.paidMoney()});
    }
    const QString refundText = QStringLiteral("Возврат покупателю — уменьшение дохода");
    // Returns carry negative income. A return without its own number is labelled with the sale it
    // belongs to.
    for (const IncomeReturn& refund : refunds)
        rows.append({0, refund.at,
                     refund.number.isEmpty()
                         ? QStringLiteral("Возврат к чеку №") + QString::number(refund.saleId)
                         : refund.number,
                     refundText, -refund.total});
    for (const IncomePayment& payment : payments) {
        const QString way =
            payment.cash ? QStringLiteral(", наличные")
                         : QStringLiteral(", безналичная оплата (сверьте дату с банковской выпиской)");
        // Each payment kind adds exactly one row: repayments and advances add income, and money
        // refunds subtract it.
        switch (payment.kind) {
        case CustomerPaymentKind::repayment:
            rows.append({0, payment.at, QStringLiteral("Погашение долга №") + QString::number(payment.id),
                         QStringLiteral("Оплата покупателем товара, проданного в долг") + way,
                         payment.amount});
            break;
        case CustomerPaymentKind::advance:
            rows.append({0, payment.at, QStringLiteral("Аванс №") + QString::number(payment.id),
                         QStringLiteral("Аванс покупателя") + way, payment.amount});
            break;
        case CustomerPaymentKind::refund:
            rows.append({0, payment.at, QStringLiteral("Возврат денег №") + QString::number(payment.id),
                         refundText, -payment.amount});
            break;
        }
    }
    // Stable, so a sale and a return of the same second keep sales first, each in id order. The times carry
    // a fixed offset, so comparing them does not ask the system for its zone.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const KudirRow& a, const KudirRow& b) { return a.at < b.at; });
    // Numbers start at 1 and are given after sorting, so they follow time order rather than input
    // order.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].number = i + 1;
    return rows;
}

} // namespace vildo
