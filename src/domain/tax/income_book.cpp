// The income register (cash method) and the book of income with its export.
#include "domain/tax/tax.h"

#include "core/formatters.h"
#include "core/local_times.h"
#include "data/db/sqlite.h"

#include <QMap>

#include <algorithm>
#include <string_view>

namespace vildo {

namespace {

constexpr std::string_view cashCode = "cash";

// A stored moment as the local time it fell on; `fallbackUtc` for a text that is not a time.
QDateTime localMoment(LocalTimes& localTimes, const db::Statement& statement, int column,
                      const QDateTime& fallbackUtc)
{
    return localTimes.local(Period::parseSqlUtc(statement.value(column)).value_or(fallbackUtc));
}

} // namespace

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
        text += QLatin1StringView(";\"");
        text += row.document;
        text += QLatin1StringView("\";\"");
        text += row.description;
        text += QLatin1StringView("\";");
        text += row.income.format();
        text += QLatin1Char('\n');
        total = total + row.income;
    }
    text += QStringLiteral(";;;Итого;") + total.format() + QLatin1Char('\n');
    return text;
}

QList<IncomeRegisterRow> TaxService::incomeRegister(const QDateTime& first, const QDateTime& last) const
{
    return _incomeRegister(Period::days(first, last));
}

Money TaxService::incomeTotal(const QDateTime& first, const QDateTime& last) const
{
    return _incomeTotal(Period::days(first, last));
}

QList<IncomeRegisterRow> TaxService::_incomeRegister(const Period& period) const
{
    const QDateTime nowUtc = m_clock->now().toUTC();
    LocalTimes localTimes;
    QMap<QDate, IncomeRegisterRow> days;
    const auto dayOf = [&](const db::Statement& statement) -> IncomeRegisterRow& {
        const QDate date = localMoment(localTimes, statement, 0, nowUtc).date();
        IncomeRegisterRow& row = days[date];
        if (!row.date.isValid())
            row.date = date.startOfDay();
        return row;
    };
    db::Statement sales = _db().prepare(QStringLiteral(
        "SELECT created_at, payment_method, total_minor FROM sales WHERE created_at >= ? AND created_at < ?"));
    sales.bindAll({period.sqlStart(), period.sqlEnd()});
    while (sales.step()) {
        IncomeRegisterRow& row = dayOf(sales);
        const Money total = Money::fromMinor(sales.columnInt64(2));
        if (sales.columnUtf8(1) == cashCode)
            row.cash = row.cash + total;
        else
            row.card = row.card + total;
    }
    db::Statement refunds = _db().prepare(
        QStringLiteral("SELECT created_at, total_minor FROM sale_returns WHERE created_at >= ? AND created_at < ?"));
    refunds.bindAll({period.sqlStart(), period.sqlEnd()});
    while (refunds.step()) {
        IncomeRegisterRow& row = dayOf(refunds);
        row.refunds = row.refunds + Money::fromMinor(refunds.columnInt64(1));
    }
    return days.values();
}

Money TaxService::_incomeTotal(const Period& period) const
{
    Money total;
    for (const IncomeRegisterRow& row : _incomeRegister(period))
        total = total + row.totalMoney();
    return total;
}

QList<KudirRow> TaxService::kudirRows(const QDateTime& first, const QDateTime& last) const
{
    const Period period = Period::days(first, last);
    const QDateTime nowUtc = m_clock->now().toUTC();
    LocalTimes localTimes;
    QList<KudirRow> rows;
    const QString cashSale = QStringLiteral("Выручка от розничной продажи, наличные");
    const QString cardSale = QStringLiteral(
        "Выручка от розничной продажи, безналичная оплата (сверьте дату с банковской выпиской)");
    db::Statement sales = _db().prepare(
        QStringLiteral("SELECT id, created_at, payment_method, total_minor FROM sales "
                       "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id"));
    sales.bindAll({period.sqlStart(), period.sqlEnd()});
    while (sales.step()) {
        rows.append({0, localMoment(localTimes, sales, 1, nowUtc), QStringLiteral("Чек №") + sales.columnText(0),
                     sales.columnUtf8(2) == cashCode ? cashSale : cardSale,
                     Money::fromMinor(sales.columnInt64(3))});
    }
    const QString refundText = QStringLiteral("Возврат покупателю — уменьшение дохода");
    db::Statement refunds = _db().prepare(
        QStringLiteral("SELECT id, sale_id, number, created_at, total_minor FROM sale_returns "
                       "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id"));
    refunds.bindAll({period.sqlStart(), period.sqlEnd()});
    while (refunds.step()) {
        const QString number = refunds.isNull(2) ? QString() : refunds.columnText(2);
        rows.append({0, localMoment(localTimes, refunds, 3, nowUtc),
                     number.isEmpty() ? QStringLiteral("Возврат к чеку №") + refunds.columnText(1) : number,
                     refundText, -Money::fromMinor(refunds.columnInt64(4))});
    }
    // Stable, so a sale and a return of the same second keep sales first, each in id order. The times carry
    // a fixed offset, so comparing them does not ask the system for its zone.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const KudirRow& a, const KudirRow& b) { return a.at < b.at; });
    for (int i = 0; i < rows.size(); ++i)
        rows[i].number = i + 1;
    return rows;
}

QString TaxService::kudirCsv(const QDateTime& first, const QDateTime& last) const
{
    return kudirCsvOf(kudirRows(first, last));
}

QString TaxService::kudirFileName(const QDateTime& first)
{
    return QStringLiteral("kudir-") + first.toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".csv");
}

} // namespace vildo
