#pragma once
// Domain layer: the book of income and expenses for a period (a year when printed): section I with every
// operation and its totals by quarter, section III (losses carried forward) for "income minus expenses" and
// section IV (contributions that reduce the tax) for "income". Built from the same records and parts the
// estimates use, so the book and the estimate of any quarter, half-year, nine months or year agree.

#include "core/money.h"
#include "domain/tax/tax.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>

namespace vildo {

struct KudirBookLine
{
    int number = 0;
    QDate date{};
    QString document{}; // the primary document's number
    QString description{};
    Money income{};  // counted income, negative for a return
    Money expense{}; // counted expense ("income minus expenses" only), negative when goods came back
    bool hasIncome = false;
    bool hasExpense = false;
};

struct KudirTotals
{
    Money income{};
    Money expense{};
};

// Goods that became an expense in a part of the period (a quarter, or less where a new rate starts).
struct KudirGoodsPart
{
    QDate first{};
    QDate last{};
    Money recognised{};
};

// A loss of an earlier year, as far as it is still to be carried forward at the start of the book's year.
struct KudirLossYear
{
    int year = 0;
    Money loss{};
};

// Section IV: a contribution paid that reduces the "income" tax.
struct KudirContributionLine
{
    int number = 0;
    QDate date{};
    QString document{};
    Money amount{};
};

struct KudirBook
{
    QDate first{};
    QDate last{};
    TaxRegime regime = TaxRegime::usnIncome;
    QString taxpayer{};
    QString inn{};
    QString address{};
    QList<KudirBookLine> lines{};
    QList<KudirContributionLine> contributions{}; // "income" only
    QList<KudirLossYear> priorLosses{};           // "income minus expenses" only

    bool withExpenses() const { return regime == TaxRegime::usnIncomeExpense; }
    bool wholeYear() const;
    // Quarter 1…4 of the first day's year; through(q) adds quarters 1…q (2: half-year, 3: nine months).
    KudirTotals quarter(int q) const;
    KudirTotals through(int q) const;
    KudirTotals total() const;
    Money contributionsIn(int q) const;
    Money contributionsThrough(int q) const;

    // Section III: the earlier losses that reduce this year's base (never more than the base), this year's
    // own loss, and what is left to carry into later years.
    Money taxBase() const;          // income less expenses, 0 when negative
    Money lossOfYear() const;       // expenses over income
    Money lossCarriedIn() const;    // min(earlier losses, base)
    Money lossLeftForLater() const; // earlier losses not used, plus this year's
};

struct KudirBookSources
{
    QDate first{};
    QDate last{};
    TaxRegime regime = TaxRegime::usnIncome;
    QString taxpayer{};
    QString inn{};
    QString address{};
    QList<KudirRow> income{}; // kudirRowsOf
    QList<KudirGoodsPart> goods{};
    QList<TaxExpense> expenses{};
    QList<TaxContribution> contributions{};
    QList<KudirLossYear> priorLosses{};
};

// Lines in date order, income before expenses of the same moment, goods of a part on its last day after
// everything else of that day; numbered from 1. Only "income minus expenses" counts expenses, and there
// the contributions are expenses; under "income" they go to section IV.
KudirBook kudirBookOf(const KudirBookSources& sources);

// Earlier years' results (income less expenses, negative for a loss), oldest first, carried forward as far
// as each later year's base takes them; what is left at the start of `year`, by year of origin.
QList<KudirLossYear> lossesLeftBefore(const QList<KudirLossYear>& results);

// The CSV export: byte order mark, the notice, the header, ";"-separated lines and the total, each ended by
// a single line feed. "Income minus expenses" adds the column "Расход"; a whole year has the totals of each
// quarter, the half-year, nine months and the year after their last line in place of the one total.
QString kudirCsvOf(const KudirBook& book);

// "I квартал", "полугодие", "9 месяцев", "год" for the totals after quarter q.
QString quarterTitle(int q);
QString cumulativeTitle(int q);

} // namespace vildo
