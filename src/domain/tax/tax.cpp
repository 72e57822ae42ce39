/*
 * Implements the tax rules the header declares: stored codes for business form, regime and
 * parameter kind; the dated parameter value in force on a local day; a period cut into runs of one
 * rate and into quarters; sums of income, expenses and contributions over day ranges; the two
 * simplified-tax estimates; and the deadlines of a year. Every stored date goes through
 * localDayOf, so plain days and UTC moments compare as local days. ratePartsOf asks configValueOn
 * for each run's value and merges equal neighbours with joinedRateParts. Failures the user must
 * act on are thrown as UserError carrying the sentence to show.
 */
#include "domain/tax/tax.h"

#include "core/errors.h"
#include "core/period.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vildo {

namespace {

// A stored day: a date alone is that local day; a stored UTC time is read as the local day it falls on.
std::optional<QDate> localDayOf(const QString& text)
{
    // A text that Period::parseSql accepts as a moment gives that moment's date. Only when it does
    // not are the first ten characters, after trimming, read as an ISO day, so a day followed by
    // other text still parses.
    if (const std::optional<QDateTime> moment = Period::parseSql(text))
        return moment->date();
    const QDate date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A saturday or sunday moves to the next monday; public holidays are not considered.
QDate nextWorkingDay(QDate date)
{
    // dayOfWeek is 6 for Saturday and 7 for Sunday, so the loop runs at most twice: a Saturday the
    // 28th becomes Monday the 30th.
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

} // namespace

// ------------------------------------------------------------------------------------------------ Codes

QString businessFormCode(BusinessForm form)
{
    return form == BusinessForm::ooo ? QStringLiteral("ooo") : QStringLiteral("ip");
}

BusinessForm businessFormFromCode(const QString& code)
{
    return code == QLatin1String("ooo") ? BusinessForm::ooo : BusinessForm::ip;
}

QString taxRegimeCode(TaxRegime regime)
{
    // The none case breaks to the shared return, so none and any value outside the enum both give
    // "none".
    switch (regime) {
    case TaxRegime::psn:
        return QStringLiteral("psn");
    case TaxRegime::usnIncome:
        return QStringLiteral("usn_income");
    case TaxRegime::usnIncomeExpense:
        return QStringLiteral("usn_income_expense");
    case TaxRegime::none:
        break;
    }
    return QStringLiteral("none");
}

TaxRegime taxRegimeFromCode(const QString& code)
{
    // none is left out of the list, so "none" and any unknown text both reach the fallback below.
    for (TaxRegime regime : {TaxRegime::psn, TaxRegime::usnIncome, TaxRegime::usnIncomeExpense})
        if (code == taxRegimeCode(regime))
            return regime;
    return TaxRegime::none;
}

// ------------------------------------------------------------------------------------------------ Values

double TaxConfigValue::asNumber() const
{
    return parseDecimal(value.trimmed()).value_or(0.0);
}

Money TaxConfigValue::asMoney() const
{
    bool ok = false;
    // The text must be a whole number of kopecks: "12.50" fails toLongLong and gives zero money,
    // not 12.
    const qint64 minor = value.trimmed().toLongLong(&ok);
    return ok ? Money::fromMinor(minor) : Money();
}

Money UsnExpenseEstimate::taxBaseMoney() const
{
    // Recognised expenses and the carried loss come off the income. A negative result becomes
    // zero, so income 100 000 against expenses of 120 000 gives a base of 0.
    const Money base = income - recognisedExpensesMoney() - lossCarriedIn;
    return base.minor() < 0 ? Money() : base;
}

double PatentStatus::limitUsedPercent() const
{
    // Guards the division below; with a limit of 30 000 000 and income of 15 000 000 the result is
    // 50.
    if (limit.minor() == 0)
        return 0;
    return static_cast<double>(income.minor()) / static_cast<double>(limit.minor()) * 100.0;
}

Money taxOfParts(const QList<TaxRatePart>& parts)
{
    Money tax;
    for (const TaxRatePart& part : parts)
        tax = tax + part.base.percent(part.rate);
    // A part with a negative base lowers the sum, and a sum below zero is returned as zero.
    return std::max(tax, Money());
}

UsnIncomeEstimate usnIncomeEstimateOf(const QList<TaxRatePart>& parts, double rate, Money contributions,
                                      bool hasEmployees, double limitPercent)
{
    Money income;
    for (const TaxRatePart& part : parts)
        income = income + part.base;
    // The single-rate overload fills in the income, rate and contributions and clamps negative
    // income. With fewer than two parts its result stands unchanged.
    UsnIncomeEstimate estimate = usnIncomeEstimateOf(income, rate, contributions, hasEmployees, limitPercent);
    if (parts.size() < 2)
        return estimate;
    estimate.rateParts = parts;
    // The tax is recomputed part by part. When the total income is not positive it is zero, even
    // if one part's base is positive.
    estimate.tax = estimate.income.minor() > 0 ? taxOfParts(parts) : Money();
    // The reduction is repeated because the tax changed. Example: tax 9 000 with employees and
    // limitPercent 50 caps it at 4 500, so contributions of 6 000 give reduction 4 500, capped,
    // payable 4 500.
    const Money most = hasEmployees ? estimate.tax.percent(limitPercent) : estimate.tax;
    estimate.reduction = std::min(most, contributions);
    estimate.reductionCapped = most < contributions;
    estimate.payable = estimate.tax - estimate.reduction;
    return estimate;
}

UsnIncomeEstimate usnIncomeEstimateOf(Money income, double rate, Money contributions, bool hasEmployees,
                                      double limitPercent)
{
    UsnIncomeEstimate estimate;
    // Negative income, which returns can produce, is taxed as zero.
    estimate.income = income.minor() < 0 ? Money() : income;
    estimate.rate = rate;
    estimate.tax = estimate.income.percent(rate);
    estimate.contributions = contributions;
    // Without employees the contributions can bring the tax down to zero at most, never below it.
    const Money most = hasEmployees ? estimate.tax.percent(limitPercent) : estimate.tax;
    estimate.reduction = std::min(most, contributions);
    estimate.reductionCapped = most < contributions;
    estimate.payable = estimate.tax - estimate.reduction;
    return estimate;
}

QList<TaxDeadline> taxCalendar(int year, const TaxProfile& profile, const QList<PatentStatus>& patents)
{
    QList<TaxDeadline> deadlines;
    // No regime means no deadlines at all, not even the contributions.
    if (profile.taxRegime == TaxRegime::none)
        return deadlines;
    // A company files and pays the annual tax in March, an individual entrepreneur in April; only
    // the latter gets the contribution deadlines.
    const bool ooo = profile.businessForm == BusinessForm::ooo;
    const QString y = QString::number(year);
    if (profile.taxRegime == TaxRegime::usnIncome || profile.taxRegime == TaxRegime::usnIncomeExpense) {
        deadlines.append({QStringLiteral("Авансовый платёж за I квартал"), QDate(year, 4, 28), {}});
        deadlines.append({QStringLiteral("Авансовый платёж за полугодие"), QDate(year, 7, 28), {}});
        deadlines.append({QStringLiteral("Авансовый платёж за 9 месяцев"), QDate(year, 10, 28), {}});
        deadlines.append({QStringLiteral("Декларация по УСН за ") + y + QStringLiteral(" год"),
                          QDate(year + 1, ooo ? 3 : 4, 25),
                          {}});
        deadlines.append({QStringLiteral("Налог по УСН за ") + y + QStringLiteral(" год"),
                          QDate(year + 1, ooo ? 3 : 4, 28),
                          {}});
    }
    if (!ooo) {
        deadlines.append({QStringLiteral("Фиксированные страховые взносы за ") + y + QStringLiteral(" год"),
                          QDate(year, 12, 28),
                          QStringLiteral("Уплата до конца года уменьшает налог этого года")});
        deadlines.append({QStringLiteral("Взносы 1 % с дохода свыше 300 000 ₽"),
                          QDate(year + 1, 7, 1),
                          {}});
    }
    if (profile.taxRegime == TaxRegime::psn) {
        for (const PatentStatus& patent : patents) {
            // Only patents ending in this year add a payment, dated on the patent's last day.
            if (patent.validTo.date().year() != year)
                continue;
            deadlines.append(
                {QStringLiteral("Оплата патента «") + patent.name + QStringLiteral("»"),
                 patent.validTo.date(),
                 QStringLiteral("Срок зависит от периода патента — уточните в уведомлении ФНС")});
        }
    }
    // Weekend dates are moved before the sort, so the order follows the moved dates. stable_sort
    // keeps deadlines of the same day in the order they were appended.
    for (TaxDeadline& deadline : deadlines)
        deadline.date = nextWorkingDay(deadline.date);
    std::stable_sort(deadlines.begin(), deadlines.end(),
                     [](const TaxDeadline& a, const TaxDeadline& b) { return a.date < b.date; });
    return deadlines;
}

QList<TaxDeadline> taxCalendarOn(const QDate& today, const TaxProfile& profile,
                                 const QList<PatentStatus>& patents)
{
    // Deadlines of last year that are still ahead of today are appended. Example: on 1 May the 1 %
    // contribution due 1 July of last year's cycle stays, while last year's fixed contributions,
    // due by 28 December, are dropped.
    QList<TaxDeadline> deadlines = taxCalendar(today.year(), profile, patents);
    // Only the annual ones of last year fall in this year; everything else of it has passed.
    for (const TaxDeadline& deadline : taxCalendar(today.year() - 1, profile, patents))
        if (deadline.date >= today)
            deadlines.append(deadline);
    std::stable_sort(deadlines.begin(), deadlines.end(),
                     [](const TaxDeadline& a, const TaxDeadline& b) { return a.date < b.date; });
    return deadlines;
}

// ------------------------------------------------------------------------------------------------ Figures

TaxConfigValue configValueOn(const QString& code, const QList<TaxConfigRow>& rows, const QDateTime& moment)
{
    // The moment is taken in local time first, so a UTC moment late in the evening counts for the
    // right local day.
    const QDate day = moment.toLocalTime().date();
    std::optional<QDate> bestFrom;
    QString value;
    // Compared by local day, never as UTC texts.
    for (const TaxConfigRow& row : rows) {
        const std::optional<QDate> from = localDayOf(row.validFrom);
        // A row whose start does not parse or lies after the day is ignored.
        if (!from || *from > day)
            continue;
        // An empty validTo leaves the row open-ended, but a non-empty one that does not parse
        // excludes the row.
        if (!row.validTo.trimmed().isEmpty()) {
            const std::optional<QDate> to = localDayOf(row.validTo);
            if (!to || *to < day)
                continue;
        }
        // Only a strictly later start replaces the current choice, so among equal starts the first
        // row given wins.
        if (bestFrom && *from <= *bestFrom)
            continue;
        bestFrom = from;
        value = row.value;
    }
    if (!bestFrom)
        throw UserError(QStringLiteral("Для «") + code +
                        QStringLiteral("» нет значения, действующего на выбранную дату. Обновите налоговые "
                                       "настройки."));
    return {value};
}

QList<TaxRatePart> ratePartsOf(const QString& code, const QList<TaxConfigRow>& rows, const QDate& first,
                               const QDate& last)
{
    // The value can change only on a row's first day or the day after its last.
    QList<QDate> starts{first};
    for (const TaxConfigRow& row : rows) {
        // Only starts strictly inside the period add a cut; a start on `first` is already in the
        // list.
        if (const std::optional<QDate> from = localDayOf(row.validFrom); from && *from > first && *from <= last)
            starts.append(*from);
        if (row.validTo.trimmed().isEmpty())
            continue;
        // An end before `last` cuts the period on the following day. An end on `last` adds
        // nothing, since no day of the period follows it.
        if (const std::optional<QDate> to = localDayOf(row.validTo); to && *to >= first && *to < last)
            starts.append(to->addDays(1));
    }
    // Sorting and removing duplicates leaves each cut once, even when one row ends the day before
    // another starts.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    QList<TaxRatePart> parts;
    std::optional<QString> missing;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // Each run ends the day before the next start; the last run ends on `last`.
        const QDate partLast = i + 1 < starts.size() ? starts[i + 1].addDays(-1) : last;
        // A run with no value is skipped only while no earlier run has a value, which covers days
        // before the first row. Example: rows from 1 March in a calendar year drop 1 January to 28
        // February here. A gap after a run with a value rethrows instead.
        try {
            parts.append({starts[i], partLast, configValueOn(code, rows, starts[i].startOfDay()).asNumber(), {}});
        } catch (const UserError& error) {
            if (!parts.isEmpty())
                throw;
            missing = error.message();
        }
    }
    if (parts.isEmpty())
        throw UserError(missing.value_or(QString()));
    // Days before the parameter's first row join the run after them.
    parts.first().first = first;
    // Cuts where the value did not actually change are merged back into one run.
    return joinedRateParts(parts);
}

QList<TaxRatePart> quarterPartsOf(const QList<TaxRatePart>& parts)
{
    QList<TaxRatePart> cut;
    for (TaxRatePart part : parts) {
        for (;;) {
            const QDate quarterEnd =
                QDate(part.first.year(), (part.first.month() - 1) / 3 * 3 + 3, 1).addMonths(1).addDays(-1);
            // A run that ends within its quarter is appended whole.
            if (quarterEnd >= part.last)
                break;
            cut.append({part.first, quarterEnd, part.rate, {}});
            part.first = quarterEnd.addDays(1);
        }
        cut.append(part);
    }
    return cut;
}

QList<TaxRatePart> joinedRateParts(const QList<TaxRatePart>& parts)
{
    QList<TaxRatePart> joined;
    for (const TaxRatePart& part : parts) {
        // Runs merge only when their rates compare exactly equal as doubles and the second starts
        // on the day after the first ends.
        if (!joined.isEmpty() && joined.last().rate == part.rate && joined.last().last.addDays(1) == part.first) {
            joined.last().last = part.last;
            joined.last().base = joined.last().base + part.base;
            continue;
        }
        joined.append(part);
    }
    return joined;
}

Money incomeIn(const QList<IncomeRegisterRow>& rows, const QDate& first, const QDate& last)
{
    Money total;
    for (const IncomeRegisterRow& row : rows)
        if (row.date.date() >= first && row.date.date() <= last)
            total = total + row.totalMoney();
    return total;
}

Money expensesIn(const QList<TaxExpense>& expenses, const QDate& first, const QDate& last)
{
    Money total;
    for (const TaxExpense& expense : expenses)
        if (expense.at.date() >= first && expense.at.date() <= last)
            total = total + expense.amount;
    return total;
}

Money contributionsIn(const QList<TaxContribution>& contributions, const QDate& first, const QDate& last)
{
    Money total;
    for (const TaxContribution& contribution : contributions)
        if (contribution.paidAt.date() >= first && contribution.paidAt.date() <= last)
            total = total + contribution.amount;
    return total;
}

QString taxParameterCode(TaxParameterKind kind)
{
    switch (kind) {
    case TaxParameterKind::usnExpenseRate:
        return QStringLiteral("usn_expense_rate");
    case TaxParameterKind::psnIncomeLimit:
        return QStringLiteral("psn_income_limit");
    case TaxParameterKind::usnIncomeRate:
        break;
    }
    return QStringLiteral("usn_income_rate");
}

std::optional<TaxParameterKind> taxParameterKindOf(const QString& code)
{
    for (TaxParameterKind kind :
         {TaxParameterKind::usnIncomeRate, TaxParameterKind::usnExpenseRate, TaxParameterKind::psnIncomeLimit})
        if (code == taxParameterCode(kind))
            return kind;
    return std::nullopt;
}

QString taxParameterTitle(TaxParameterKind kind)
{
    switch (kind) {
    case TaxParameterKind::usnExpenseRate:
        return QStringLiteral("Ставка УСН «Доходы минус расходы»");
    case TaxParameterKind::psnIncomeLimit:
        return QStringLiteral("Лимит доходов по патентам");
    case TaxParameterKind::usnIncomeRate:
        break;
    }
    return QStringLiteral("Ставка УСН «Доходы»");
}

QString checkedTaxParameter(const TaxParameterChange& change, const QList<TaxConfigRow>& rows)
{
    QString value;
    if (change.kind == TaxParameterKind::psnIncomeLimit) {
        // A zero or negative limit is rejected.
        if (change.limit <= Money())
            throw UserError(QStringLiteral("Укажите лимит доходов больше нуля."));
        // The limit is stored as a whole number of kopecks, which is what asMoney reads back.
        value = QString::number(change.limit.minor());
    } else {
        const bool income = change.kind == TaxParameterKind::usnIncomeRate;
        const double lowest = income ? 1 : 5;
        const double highest = income ? 6 : 15;
        // Rates are set in hundredths of a percent at the finest.
        const double rate = std::round(change.rate * 100) / 100;
        // The negated test also rejects a rate that is not a number.
        if (!(rate >= lowest && rate <= highest))
            throw UserError(taxParameterTitle(change.kind) + QStringLiteral(" может быть от ") +
                            QString::number(lowest) + QStringLiteral(" до ") + QString::number(highest) +
                            QStringLiteral(" %."));
        // The 'g' format with six digits stores "4.5" rather than "4.500000".
        value = QString::number(rate, 'g', 6);
    }
    if (!change.validFrom.isValid())
        throw UserError(QStringLiteral("Укажите день, с которого действует новое значение."));
    std::optional<QDate> earliest;
    for (const TaxConfigRow& row : rows) {
        // Rows whose start does not parse take no part in either check.
        const std::optional<QDate> from = localDayOf(row.validFrom);
        if (!from)
            continue;
        if (*from == change.validFrom)
            throw UserError(QStringLiteral("С ") + change.validFrom.toString(QStringLiteral("dd.MM.yyyy")) +
                            QStringLiteral(" значение уже задано — выберите другой день."));
        if (!earliest || *from < *earliest)
            earliest = from;
    }
    // With no dated rows at all, any valid day is accepted.
    if (earliest && change.validFrom < *earliest)
        throw UserError(QStringLiteral("Новое значение может действовать не раньше ") +
                        earliest->toString(QStringLiteral("dd.MM.yyyy")) +
                        QStringLiteral(", когда начинается значение по умолчанию."));
    return value;
}

QString TaxParameterEntry::valueText() const
{
    const TaxConfigValue stored{value};
    // The rate is shown with a decimal comma: a stored "4.5" becomes "4,5 %".
    if (kind == TaxParameterKind::psnIncomeLimit)
        return stored.asMoney().format(true);
    return QString::number(stored.asNumber(), 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" %");
}

bool isTaxYear(const QDateTime& first, const QDateTime& last)
{
    const QDate firstDay = first.toLocalTime().date();
    // Both ends are compared as local days, so the times of day on the two moments do not matter.
    return firstDay.month() == 1 && firstDay.day() == 1 &&
           last.toLocalTime().date() == QDate(firstDay.year(), 12, 31);
}

UsnExpenseEstimate usnExpenseEstimateOf(Money income, const GoodsRecognition& goods,
                                        const QList<TaxExpense>& expenses, double rate, double minimumRate,
                                        bool taxYear)
{
    UsnExpenseEstimate estimate;
    estimate.rate = rate;
    estimate.minimumRate = minimumRate;
    // Negative income is counted as zero.
    estimate.income = income.minor() < 0 ? Money() : income;
    estimate.taxYear = taxYear;
    estimate.goodsSold = goods.sold;
    estimate.goodsRecognised = goods.recognised;
    estimate.goodsPending = goods.pending;
    estimate.goodsWithoutDocument = goods.withoutDocument;
    // Every expense is added whether documented or not; the undocumented ones are also counted.
    for (const TaxExpense& expense : expenses) {
        estimate.otherExpenses = estimate.otherExpenses + expense.amount;
        if (!expense.documented)
            ++estimate.undocumentedCount;
    }
    // The rate parts, contributions and carried loss are left at their defaults here.
    return estimate;
}

} // namespace vildo
