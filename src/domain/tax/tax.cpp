#include "domain/tax/tax.h"

#include "core/errors.h"
#include "core/period.h"

#include <algorithm>
#include <optional>

namespace vildo {

namespace {

// A stored day: a date alone is that local day; a stored UTC time is read as the local day it falls on.
std::optional<QDate> localDayOf(const QString& text)
{
    if (const std::optional<QDateTime> moment = Period::parseSql(text))
        return moment->date();
    const QDate date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A saturday or sunday moves to the next monday; public holidays are not considered.
QDate nextWorkingDay(QDate date)
{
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
    const qint64 minor = value.trimmed().toLongLong(&ok);
    return ok ? Money::fromMinor(minor) : Money();
}

Money UsnExpenseEstimate::taxBaseMoney() const
{
    const Money base = income - recognisedExpensesMoney();
    return base.minor() < 0 ? Money() : base;
}

double PatentStatus::limitUsedPercent() const
{
    if (limit.minor() == 0)
        return 0;
    return static_cast<double>(income.minor()) / static_cast<double>(limit.minor()) * 100.0;
}

UsnIncomeEstimate usnIncomeEstimateOf(Money income, double rate, Money contributions, bool hasEmployees,
                                      double limitPercent)
{
    UsnIncomeEstimate estimate;
    estimate.income = income.minor() < 0 ? Money() : income;
    estimate.rate = rate;
    estimate.tax = estimate.income.percent(rate);
    estimate.contributions = contributions;
    const Money most = hasEmployees ? estimate.tax.percent(limitPercent) : estimate.tax;
    estimate.reduction = std::min(most, contributions);
    estimate.reductionCapped = most < contributions;
    estimate.payable = estimate.tax - estimate.reduction;
    return estimate;
}

QList<TaxDeadline> taxCalendar(int year, const TaxProfile& profile, const QList<PatentStatus>& patents)
{
    QList<TaxDeadline> deadlines;
    if (profile.taxRegime == TaxRegime::none)
        return deadlines;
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
            if (patent.validTo.date().year() != year)
                continue;
            deadlines.append(
                {QStringLiteral("Оплата патента «") + patent.name + QStringLiteral("»"),
                 patent.validTo.date(),
                 QStringLiteral("Срок зависит от периода патента — уточните в уведомлении ФНС")});
        }
    }
    for (TaxDeadline& deadline : deadlines)
        deadline.date = nextWorkingDay(deadline.date);
    std::stable_sort(deadlines.begin(), deadlines.end(),
                     [](const TaxDeadline& a, const TaxDeadline& b) { return a.date < b.date; });
    return deadlines;
}

QList<TaxDeadline> taxCalendarOn(const QDate& today, const TaxProfile& profile,
                                 const QList<PatentStatus>& patents)
{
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
    const QDate day = moment.toLocalTime().date();
    std::optional<QDate> bestFrom;
    QString value;
    // Compared by local day, never as UTC texts.
    for (const TaxConfigRow& row : rows) {
        const std::optional<QDate> from = localDayOf(row.validFrom);
        if (!from || *from > day)
            continue;
        if (!row.validTo.trimmed().isEmpty()) {
            const std::optional<QDate> to = localDayOf(row.validTo);
            if (!to || *to < day)
                continue;
        }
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

bool isTaxYear(const QDateTime& first, const QDateTime& last)
{
    const QDate firstDay = first.toLocalTime().date();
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
    estimate.income = income.minor() < 0 ? Money() : income;
    estimate.taxYear = taxYear;
    estimate.goodsSold = goods.sold;
    estimate.goodsRecognised = goods.recognised;
    estimate.goodsPending = goods.pending;
    estimate.goodsWithoutDocument = goods.withoutDocument;
    for (const TaxExpense& expense : expenses) {
        estimate.otherExpenses = estimate.otherExpenses + expense.amount;
        if (!expense.documented)
            ++estimate.undocumentedCount;
    }
    return estimate;
}

} // namespace vildo
