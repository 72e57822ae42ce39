#pragma once
// Domain layer: the simplified tax and patent rules over the shop's own data. Every figure is preliminary.

#include "core/app_clock.h"
#include "core/money.h"
#include "core/period.h"
#include "domain/tax/expense_recognition.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vildo {

namespace db {
class Connection;
}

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

struct UsnIncomeEstimate
{
    Money income{};
    double rate = 0;
    Money tax{};           // before the reduction
    Money contributions{}; // paid in the period
    Money reduction{};     // accepted
    Money payable{};
    bool reductionCapped = false;
};

// The "income" regime: the tax reduced by the contributions paid, at most by limitPercent of it with
// employees.
UsnIncomeEstimate usnIncomeEstimateOf(Money income, double rate, Money contributions, bool hasEmployees,
                                      double limitPercent);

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

    Money pendingGoodsMoney() const { return goodsPending; }
    Money recognisedExpensesMoney() const { return goodsRecognised + otherExpenses; }
    Money taxBaseMoney() const;
    bool hasLoss() const { return income < recognisedExpensesMoney(); }
    Money ordinaryTaxMoney() const { return taxBaseMoney().percent(rate); }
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

// Tax figures read from the database. Reads need no transaction; the writes are single statements, and the
// repository wraps them in its own transaction and checks the rights.
class TaxService
{
public:
    // The accessor is asked at every use, because a restore replaces the connection.
    TaxService(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock);

    TaxProfile profile() const;
    void saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime);

    // The value in force on the moment's local day: a row counts from the whole local day of valid_from
    // up to and including the whole local day of valid_to. Fails with "Для «…» нет значения, действующего на
    // выбранную дату. Обновите налоговые настройки.".
    TaxConfigValue configOn(const QString& code, const QDateTime& moment) const;

    QList<IncomeRegisterRow> incomeRegister(const QDateTime& first, const QDateTime& last) const;
    Money incomeTotal(const QDateTime& first, const QDateTime& last) const;

    QList<KudirRow> kudirRows(const QDateTime& first, const QDateTime& last) const;
    QString kudirCsv(const QDateTime& first, const QDateTime& last) const;
    // "kudir-2026-03.csv": the year and month of the first day.
    static QString kudirFileName(const QDateTime& first);

    Money contributionsPaid(const QDateTime& first, const QDateTime& last) const;
    // Fails with "Введите сумму взноса" below one kopeck. Returns the new row's id.
    qint64 recordContribution(Money amount, const QString& note, const QDateTime& paidAt);

    UsnIncomeEstimate usnIncomeEstimate(const QDateTime& first, const QDateTime& last) const;
    UsnExpenseEstimate usnExpenseEstimate(const QDateTime& first, const QDateTime& last) const;

    QList<PatentStatus> patentStatuses() const;
    // Fails with "Назовите патент" or "Период патента задан неверно". Returns the new id.
    qint64 savePatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                      const QDateTime& last);

    // The deadlines of the current local year, with last year's still ahead.
    QList<TaxDeadline> calendar() const;

private:
    db::Connection& _db() const { return m_database(); }
    QList<IncomeRegisterRow> _incomeRegister(const Period& period) const;
    Money _incomeTotal(const Period& period) const;
    struct SoldGoods;
    SoldGoods _soldGoods(const QString& from, const QString& to) const;
    GoodsRecognition _goodsRecognition(const Period& period) const;

    std::function<db::Connection&()> m_database;
    std::shared_ptr<const AppClock> m_clock;
};

} // namespace vildo
