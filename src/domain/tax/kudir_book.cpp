/*
 * Assembles the book of income and expenses from its sources and exports it as CSV with period
 * totals. kudirBookOf turns income rows, expenses, contributions and recognised goods into
 * numbered lines in date order. For an income-only book it keeps contributions in a separate list
 * instead. The KudirBook methods sum lines and contributions by quarter and derive the tax base
 * and the losses. lossesLeftBefore carries losses of earlier years against later profits, and
 * kudirCsvOf writes quarterly and cumulative totals for a whole-year book, or one total for any
 * other period.
 */
#include "domain/tax/kudir_book.h"

#include "core/formatters.h"

#include <algorithm>

namespace vildo {

namespace {

int quarterOf(const QDate& date)
{
    // Months 1–3 give 1, months 4–6 give 2, and so on up to months 10–12 giving 4.
    return (date.month() - 1) / 3 + 1;
}

QString dayText(const QDate& date)
{
    QString text;
    appendDayText(text, date);
    return text;
}

struct Ordered
{
    QDateTime at;
    int rank; // income, expenses, goods of the part: in this order within one moment
    KudirBookLine line;
};

void appendCsvLine(QString& text, const KudirBookLine& line, bool withExpenses)
{
    text += QString::number(line.number);
    text += QLatin1Char(';');
    appendDayText(text, line.date);
    text += QLatin1StringView(";\"");
    text += line.document;
    text += QLatin1StringView("\";\"");
    text += line.description;
    text += QLatin1StringView("\";");
    // An income-only book has a single amount column, filled on every line. With expenses, a
    // line's missing side is left as an empty field so that the two columns stay aligned.
    if (!withExpenses) {
        text += line.income.format();
    } else {
        if (line.hasIncome)
            text += line.income.format();
        text += QLatin1Char(';');
        if (line.hasExpense)
            text += line.expense.format();
    }
    text += QLatin1Char('\n');
}

void appendCsvTotal(QString& text, const QString& label, const KudirTotals& totals, bool withExpenses)
{
    // The three leading empty fields put the label in the description column.
    text += QStringLiteral(";;;") + label + QLatin1Char(';') + totals.income.format();
    if (withExpenses)
        text += QLatin1Char(';') + totals.expense.format();
    text += QLatin1Char('\n');
}

} // namespace

QString quarterTitle(int q)
{
    static const char* const names[] = {"I", "II", "III", "IV"};
    return QString::fromLatin1(names[std::clamp(q, 1, 4) - 1]) + QStringLiteral(" квартал");
}

QString cumulativeTitle(int q)
{
    switch (q) {
    case 2:
        return QStringLiteral("полугодие");
    case 3:
        return QStringLiteral("9 месяцев");
    case 4:
        return QStringLiteral("год");
    default:
        // The first quarter, and any unlisted number, falls back to the plain quarter title.
        return quarterTitle(q);
    }
}

bool KudirBook::wholeYear() const
{
    // True only when the book runs exactly from 1 January to 31 December of first's year.
    return first == QDate(first.year(), 1, 1) && last == QDate(first.year(), 12, 31);
}

KudirTotals KudirBook::quarter(int q) const
{
    KudirTotals totals;
    for (const KudirBookLine& line : lines) {
        // Only the quarter of each line's date is compared, not its year.
        if (quarterOf(line.date) != q)
            continue;
        totals.income = totals.income + line.income;
        totals.expense = totals.expense + line.expense;
    }
    return totals;
}

KudirTotals KudirBook::through(int q) const
{
    KudirTotals totals;
    for (int i = 1; i <= q; ++i) {
        // Sums quarters 1 to q, so q of 0 or less gives zero totals.
        const KudirTotals part = quarter(i);
        totals.income = totals.income + part.income;
        totals.expense = totals.expense + part.expense;
    }
    return totals;
}

KudirTotals KudirBook::total() const
{
    // Covers quarters 1 to 4, which is every line whose date falls in some quarter.
    return through(4);
}

Money KudirBook::contributionsIn(int q) const
{
    Money total;
    // kudirBookOf fills this list only for a book without expenses.
    for (const KudirContributionLine& line : contributions)
        if (quarterOf(line.date) == q)
            total = total + line.amount;
    return total;
}

Money KudirBook::contributionsThrough(int q) const
{
    Money total;
    for (int i = 1; i <= q; ++i)
        total = total + contributionsIn(i);
    return total;
}

Money KudirBook::taxBase() const
{
    const KudirTotals totals = total();
    // A negative result gives a base of zero; the excess shows up in lossOfYear instead.
    return std::max(totals.income - totals.expense, Money());
}

Money KudirBook::lossOfYear() const
{
    const KudirTotals totals = total();
    return std::max(totals.expense - totals.income, Money());
}

Money KudirBook::lossCarriedIn() const
{
    Money earlier;
    for (const KudirLossYear& loss : priorLosses)
        earlier = earlier + loss.loss;
    // Earlier losses lower this year's base no further than zero: losses of 500 against a base of
    // 300 carry in 300.
    return std::min(earlier, taxBase());
}

Money KudirBook::lossLeftForLater() const
{
    Money earlier;
    for (const KudirLossYear& loss : priorLosses)
        earlier = earlier + loss.loss;
    // Example: earlier losses of 500 with 300 carried in leave 200 when the year made a profit. In
    // a loss year the base is zero, nothing is carried in, and the year's own loss adds to the
    // earlier 500.
    return earlier - lossCarriedIn() + lossOfYear();
}

KudirBook kudirBookOf(const KudirBookSources& sources)
{
    KudirBook book;
    book.first = sources.first;
    book.last = sources.last;
    book.regime = sources.regime;
    book.taxpayer = sources.taxpayer;
    book.inn = sources.inn;
    book.address = sources.address;

    QList<Ordered> ordered;
    // Income rows take rank 0 and fill only the income side.
    for (const KudirRow& row : sources.income)
        ordered.append({row.at, 0,
                        {0, row.at.date(), row.document, row.description, row.income, {}, true, false}});
    if (book.withExpenses()) {
        // An expense without a document number shows "без документа" instead.
        for (const TaxExpense& expense : sources.expenses)
            ordered.append({expense.at, 1,
                            {0, expense.at.date(),
                             expense.documentNumber.isEmpty() ? QStringLiteral("без документа")
                                                              : expense.documentNumber,
                             expense.description, {}, expense.amount, false, true}});
        for (const TaxContribution& contribution : sources.contributions) {
            QString description = QStringLiteral("Страховые взносы уплачены");
            // The note is trimmed, and a blank note adds nothing to the description.
            if (!contribution.note.trimmed().isEmpty())
                description += QStringLiteral(": ") + contribution.note.trimmed();
            ordered.append({contribution.paidAt, 1,
                            {0, contribution.paidAt.date(),
                             QStringLiteral("Платёж от ") + dayText(contribution.paidAt.date()), description,
                             {}, contribution.amount, false, true}});
        }
        for (const KudirGoodsPart& part : sources.goods) {
            // Goods parts with zero recognised are dropped; a negative part stays and shows as a
            // negative expense.
            if (part.recognised == Money())
                continue;
            // A goods line is dated the part's last day, at the end of that day, and has rank 2,
            // so it follows the day's income and other expenses.
            const QDateTime end = part.last.endOfDay();
            ordered.append({end, 2,
                            {0, part.last,
                             QStringLiteral("Справка-расчёт за ") + dayText(part.first) + QStringLiteral(" — ") +
                                 dayText(part.last),
                             QStringLiteral("Стоимость проданных товаров, оплаченных поставщикам"), {},
                             part.recognised, false, true}});
        }
    } else {
        // An income-only book keeps contributions out of its lines and numbers them separately
        // from 1 in source order.
        int number = 0;
        for (const TaxContribution& contribution : sources.contributions)
            book.contributions.append({++number, contribution.paidAt.date(),
                                       QStringLiteral("Платёж от ") + dayText(contribution.paidAt.date()) +
                                           (contribution.note.trimmed().isEmpty()
                                                ? QString()
                                                : QStringLiteral(", ") + contribution.note.trimmed()),
                                       contribution.amount});
    }
    // Prior losses are kept only for a book with expenses; otherwise the loss methods see none.
    if (book.withExpenses())
        book.priorLosses = sources.priorLosses;
    // Local times with their offsets fixed on them: compared without asking the system for its zone. Stable,
    // so what was read in order stays in order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) {
        // The sort is by date, then rank, then moment. A goods line stamped at the end of the day
        // therefore never precedes an expense of that same day.
        if (a.line.date != b.line.date)
            return a.line.date < b.line.date;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.at < b.at;
    });
    for (const Ordered& item : std::as_const(ordered)) {
        book.lines.append(item.line);
        // Lines are numbered from 1 in their sorted order.
        book.lines.last().number = int(book.lines.size());
    }
    return book;
}

QList<KudirLossYear> lossesLeftBefore(const QList<KudirLossYear>& results)
{
    QList<KudirLossYear> left;
    for (const KudirLossYear& result : results) {
        // In `results`, a negative loss field marks a loss year and a positive one a profit. The
        // years must come oldest first, and only losses not yet absorbed are kept, in year order.
        if (result.loss < Money()) {
            left.append({result.year, -result.loss});
            continue;
        }
        // A profit takes the oldest losses first.
        Money base = result.loss;
        // Example: with losses of 100 and 50 left and a profit of 120, the first drops to 0 and
        // the second to 30; the emptied loss is then removed.
        for (KudirLossYear& loss : left) {
            const Money used = std::min(base, loss.loss);
            loss.loss = loss.loss - used;
            base = base - used;
        }
        left.removeIf([](const KudirLossYear& loss) { return loss.loss == Money(); });
    }
    return left;
}

QString kudirCsvOf(const KudirBook& book)
{
    const bool withExpenses = book.withExpenses();
    QString text = QChar(0xFEFF) +
                   QStringLiteral("Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или "
                                  "налоговым консультантом.\n№;Дата;Документ;Содержание операции;Доход");
    text += withExpenses ? QStringLiteral(";Расход\n") : QStringLiteral("\n");
    const bool wholeYear = book.wholeYear();
    int quarter = 1;
    // Writes each quarter's total from the current counter up to next − 1, and from the second
    // quarter on also a cumulative total. The shared counter makes sure each quarter is closed
    // only once.
    const auto closeQuartersBefore = [&](int next) {
        for (; quarter < next; ++quarter) {
            appendCsvTotal(text, QStringLiteral("Итого за ") + quarterTitle(quarter), book.quarter(quarter),
                           withExpenses);
            if (quarter > 1)
                appendCsvTotal(text, QStringLiteral("Итого за ") + cumulativeTitle(quarter),
                               book.through(quarter), withExpenses);
        }
    };
    for (const KudirBookLine& line : book.lines) {
        // Before the first line of a later quarter, all earlier quarters are closed, including any
        // that have no lines.
        if (wholeYear)
            closeQuartersBefore(quarterOf(line.date));
        appendCsvLine(text, line, withExpenses);
    }
    // Passing 5 closes every remaining quarter, so a whole-year book always ends with four quarter
    // totals and the year's cumulative total.
    if (wholeYear) {
        // "Итого за год" closes the year's book.
        closeQuartersBefore(5);
        return text;
    }
    // Any other period gets a single total over all lines instead of quarter totals.
    KudirTotals total;
    for (const KudirBookLine& line : book.lines) {
        total.income = total.income + line.income;
        total.expense = total.expense + line.expense;
    }
    appendCsvTotal(text, QStringLiteral("Итого"), total, withExpenses);
    return text;
}

} // namespace vildo
