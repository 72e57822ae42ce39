#pragma once
// Domain layer: the simplified tax and patent rules over records the repository reads. Every figure is
// preliminary.

#include "core/money.h"
#include "domain/partners/customer_account.h"
#include "domain/tax/expense_recognition.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <optional>

namespace vildo {

enum class BusinessForm
{
    ip,  // individual entrepreneur, "ip"
    ooo, // limited company, "ooo"
};
QString businessFormCode(BusinessForm form);
// "ooo" exactly gives ooo; anything else, NULL included, ip.
BusinessForm businessFormFromCode(const QString& code);

enum class TaxRegime
{
    none,             // "none"
    psn,              // "psn"
    usnIncome,        // "usn_income"
    usnIncomeExpense, // "usn_income_expense"
};
QString taxRegimeCode(TaxRegime regime);
// Each of the stored texts gives its regime; anything else none.
TaxRegime taxRegimeFromCode(const QString& code);

struct TaxProfile
{
    BusinessForm businessForm = BusinessForm::ip;
    TaxRegime taxRegime = TaxRegime::none;
    bool hasEmployees = false;
};

// The value text of a dated tax parameter.
struct TaxConfigValue
{
    QString value{};
    // The text as a decimal number; 0 when it does not parse.
    double asNumber() const;
    // The text as a whole number of kopecks; 0 when it does not parse.
    Money asMoney() const;
};

// One local day of the income register (cash method).
struct IncomeRegisterRow
{
    QDateTime date{}; // local midnight
    Money cash{};
    Money card{}; // card and mixed sales alike
    Money refunds{};
    Money totalMoney() const { return cash + card - refunds; }
};

// One line of the book of income.
struct KudirRow
{
    int number = 0;
    QDateTime at{}; // the local time of the sale or return, with that moment's offset fixed on it
    QString document{};
    QString description{};
    Money income{}; // negative for a return
};

// A run of days with one rate, and the base it applies to: income for "income", income less expenses
// (possibly negative) for "income minus expenses".
struct TaxRatePart
{
    QDate first{};
    QDate last{};
    double rate = 0;
    Money base{};
};

// The tax of parts taxed at different rates: each part's base at its rate, never below zero in all.
Money taxOfParts(const QList<TaxRatePart>& parts);

struct UsnIncomeEstimate
{
    Money income{};
    double rate = 0;
    Money tax{};           // before the reduction
    Money contributions{}; // paid in the period
    Money reduction{};     // accepted
    Money payable{};
    bool reductionCapped = false;
    QList<TaxRatePart> rateParts{}; // more than one when a new rate starts inside the period
};

// The "income" regime: the tax reduced by the contributions paid, at most by limitPercent of it with
// employees.
UsnIncomeEstimate usnIncomeEstimateOf(Money income, double rate, Money contributions, bool hasEmployees,
                                      double limitPercent);
// The same when the rate changed inside the period: each part's income at its own rate; `rate` is the one
// in force on the last day.
UsnIncomeEstimate usnIncomeEstimateOf(const QList<TaxRatePart>& parts, double rate, Money contributions,
                                      bool hasEmployees, double limitPercent);

struct UsnExpenseEstimate
{
    Money income{};
    Money goodsSold{};       // cost of all goods sold in the period, returns taken off
    Money goodsRecognised{}; // goods that became an expense in the period (sold and paid to the supplier)
    Money otherExpenses{};
    double rate = 0;
    double minimumRate = 0;
    int undocumentedCount = 0;
    Money goodsPending{};         // sold in the period, not yet paid to the supplier by its end
    Money goodsWithoutDocument{}; // sold in the period with no supplier's receipt behind them (opening stock)
    bool taxYear = false;         // the period is a whole calendar year, the only one with the minimum tax
    Money contributions{};        // insurance contributions paid in the period: an expense here
    QList<TaxRatePart> rateParts{}; // more than one when a new rate starts inside the period
    Money lossCarriedIn{};        // earlier years' losses taken off the year's base (a tax year only)

    Money pendingGoodsMoney() const { return goodsPending; }
    Money recognisedExpensesMoney() const { return goodsRecognised + otherExpenses + contributions; }
    Money taxBaseMoney() const;
    bool hasLoss() const { return income < recognisedExpensesMoney(); }
    Money ordinaryTaxMoney() const
    {
        if (rateParts.size() < 2)
            return taxBaseMoney().percent(rate);
        // The carried loss is taken off at the year's last rate.
        return std::max(taxOfParts(rateParts) - lossCarriedIn.percent(rate), Money());
    }
    // The minimum tax belongs to the tax period: zero for quarters, half-years and nine months.
    Money minimumTaxMoney() const { return taxYear ? income.percent(minimumRate) : Money(); }
    bool minimumTaxApplies() const { return taxYear && ordinaryTaxMoney() < minimumTaxMoney(); }
    Money taxMoney() const { return minimumTaxApplies() ? minimumTaxMoney() : ordinaryTaxMoney(); }
};

struct PatentStatus
{
    qint64 id = 0;
    QString name{};
    QString number{};
    QDateTime validFrom{};
    QDateTime validTo{};
    Money income{}; // all sales over the patent's days: the limit is shared by every patent
    Money limit{};
    // income / limit × 100; 0 when the limit is 0.
    double limitUsedPercent() const;
    bool limitExceeded() const { return limit.minor() > 0 && income > limit; }
};

struct TaxDeadline
{
    QString title{};
    QDate date{};
    QString note{};
    // Whole days from today to the deadline, negative once it has passed.
    qint64 daysLeft(const QDate& today) const { return today.daysTo(date); }
};

// The deadlines of year `year` for the profile, weekend dates moved to the next Monday, by date.
// `patents` are the active ones; those ending in the year add their payment.
QList<TaxDeadline> taxCalendar(int year, const TaxProfile& profile, const QList<PatentStatus>& patents);
// What the calendar shows on `today`: the deadlines of its year and, until they pass, those of the year
// before that fall in it (the declaration, the tax for the year and the 1 % contribution).
QList<TaxDeadline> taxCalendarOn(const QDate& today, const TaxProfile& profile,
                                 const QList<PatentStatus>& patents);

// The book's text export: byte order mark, the notice, the header, ";"-separated lines and the total,
// each ended by a single line feed.
QString kudirCsvOf(const QList<KudirRow>& rows);
// "kudir-2026-03.csv": the year and month of the first day.
QString kudirFileName(const QDateTime& first);

// A sale as the income counts it: its local time (the moment's offset fixed on it), paid in cash or not.
// What the customer owes of it is no income yet: it becomes income when he pays it (IncomePayment).
struct IncomeSale
{
    qint64 id = 0;
    QDateTime at{};
    bool cash = false; // card and mixed sales are not
    Money total{};
    Money credit{};

    Money paidMoney() const { return total - credit; }
};

// Money a customer paid the shop (a debt repaid, an advance) or was paid back, on the day it moved.
struct IncomePayment
{
    qint64 id = 0;
    QDateTime at{};
    CustomerPaymentKind kind = CustomerPaymentKind::repayment;
    bool cash = false; // card and bank transfers are not
    Money amount{};
};

// Money given back to a customer, on the day of the return.
struct IncomeReturn
{
    qint64 id = 0;
    qint64 saleId = 0;
    QString number{}; // empty for returns from before returns were numbered
    QDateTime at{};
    Money total{};
};

// The income register summed as the sales and returns are read, one local day a row.
class IncomeRegister
{
public:
    void add(const IncomeSale& sale);
    void add(const IncomeReturn& refund);
    void add(const IncomePayment& payment);
    // Days with sales or returns, oldest first.
    QList<IncomeRegisterRow> rows() const { return m_days.values(); }
    Money total() const;

private:
    IncomeRegisterRow& _day(const QDateTime& at);

    QMap<QDate, IncomeRegisterRow> m_days;
};

// The book's lines: sales, returns and customers' payments by time, within a second in that order, each in
// the order given (by id); numbered from 1. A sale owed in full has no line: its payments have.
QList<KudirRow> kudirRowsOf(const QList<IncomeSale>& sales, const QList<IncomeReturn>& refunds,
                            const QList<IncomePayment>& payments = {});

// One dated row of a tax parameter as stored: a day ("2026-01-01") or a UTC moment, valid_to empty when open.
struct TaxConfigRow
{
    QString value{};
    QString validFrom{};
    QString validTo{};
};

// The value in force on the moment's local day among the code's rows: a row counts from the whole local day
// of valid_from up to and including the whole local day of valid_to; the latest start wins, the first of
// equals in the given order. Fails with "Для «…» нет значения, действующего на выбранную дату. Обновите
// налоговые настройки.".
TaxConfigValue configValueOn(const QString& code, const QList<TaxConfigRow>& rows, const QDateTime& moment);

// The parameters the owner may set for his region, each from a day of his choosing.
enum class TaxParameterKind
{
    usnIncomeRate,  // "usn_income_rate", 1 to 6 %
    usnExpenseRate, // "usn_expense_rate", 5 to 15 %
    psnIncomeLimit, // "psn_income_limit", kopecks
};
QString taxParameterCode(TaxParameterKind kind);
std::optional<TaxParameterKind> taxParameterKindOf(const QString& code);
// "Ставка УСН «Доходы»", "Лимит доходов по патентам".
QString taxParameterTitle(TaxParameterKind kind);

struct TaxParameterChange
{
    TaxParameterKind kind = TaxParameterKind::usnIncomeRate;
    double rate = 0;  // percent, for the rates
    Money limit{};    // for the limit
    QDate validFrom{}; // local day it takes effect
};

// The value as stored ("4", "4.5", kopecks for the limit) once the change passes the checks against the
// code's rows: a rate out of its range, a limit of zero, no date, a day before the first row (the seeded
// default) or a day that already starts a row each fail with their sentence.
QString checkedTaxParameter(const TaxParameterChange& change, const QList<TaxConfigRow>& rows);

// A dated parameter as the taxes page lists it.
struct TaxParameterEntry
{
    qint64 id = 0;
    TaxParameterKind kind = TaxParameterKind::usnIncomeRate;
    QString value{}; // as stored
    QDate validFrom{};
    QDate validTo{}; // invalid when open-ended
    QString source{};
    bool ownerSet = false; // added by the owner, not seeded
    // "4 %" or "60 000 000,00 ₽".
    QString valueText() const;
};

// A whole calendar year, the tax period: 1 January to 31 December in local days.
bool isTaxYear(const QDateTime& first, const QDateTime& last);

// An expense of the period as the estimate counts it.
struct TaxExpense
{
    Money amount{};
    bool documented = false; // it has a document number or an attached scan
    QDateTime at{};          // local
    QString documentNumber{};
    QString description{}; // the category, and the note after a dash when there is one
};

// An insurance contribution paid.
struct TaxContribution
{
    QDateTime paidAt{}; // local
    Money amount{};
    QString note{};
};

// The days first…last cut where the parameter's value in force changes, each run with its value as a
// number. A run before the parameter's first row takes the value of the run after it. Fails with
// configValueOn's sentence when no day of the period has a value.
QList<TaxRatePart> ratePartsOf(const QString& code, const QList<TaxConfigRow>& rows, const QDate& first,
                               const QDate& last);
// The same runs cut again at the first day of every calendar quarter inside them.
QList<TaxRatePart> quarterPartsOf(const QList<TaxRatePart>& parts);
// Runs next to each other with the same rate joined, their bases added.
QList<TaxRatePart> joinedRateParts(const QList<TaxRatePart>& parts);

// What falls in the local days first…last.
Money incomeIn(const QList<IncomeRegisterRow>& rows, const QDate& first, const QDate& last);
Money expensesIn(const QList<TaxExpense>& expenses, const QDate& first, const QDate& last);
Money contributionsIn(const QList<TaxContribution>& contributions, const QDate& first, const QDate& last);

// The "income minus expenses" figures of a period from what it sold, recognised and spent. `taxYear` says
// whether the period is a whole calendar year.
UsnExpenseEstimate usnExpenseEstimateOf(Money income, const GoodsRecognition& goods,
                                        const QList<TaxExpense>& expenses, double rate, double minimumRate,
                                        bool taxYear);

} // namespace vildo
