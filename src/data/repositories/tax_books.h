#pragma once
// Repository layer: the reads and writes of the tax data (profile, parameters, contributions, patents) and
// the figures read for it (income, expenses, goods sold and paid). Used only by the repository's tax
// operations, which check the right; the rules over what is read are the domain's (domain/tax).

#include "core/money.h"
#include "core/period.h"
#include "domain/tax/tax.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vildo {

namespace db {
class Connection;
}

class TaxBooks
{
public:
    // `now` stamps what is written and stands in for a stored time that does not parse.
    TaxBooks(db::Connection& db, const QDateTime& now) : m_db(db), m_now(now) {}

    TaxProfile profile();
    void saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime);

    // Every dated row of the parameter, latest start first.
    QList<TaxConfigRow> configRows(const QString& code);

    // The sales (each with the part owed) and returns of the period, each by time and id.
    QList<IncomeSale> incomeSales(const Period& period);
    QList<IncomeReturn> incomeReturns(const Period& period);
    // Money customers paid (repaying what they bought on credit, in advance) or were paid back.
    QList<IncomePayment> incomePayments(const Period& period);
    // All three summed per local day, as they are read.
    IncomeRegister incomeRegister(const Period& period);

    Money contributionsPaid(const Period& period);
    // The contributions paid in the period, by date.
    QList<TaxContribution> contributions(const Period& period);
    // Returns the new row's id.
    qint64 addContribution(Money amount, const QString& note, const QDateTime& paidAt);

    // Patents not archived, by first day; their income and limit left for the caller.
    QList<PatentStatus> patents();
    // Returns the new id.
    qint64 addPatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                     const QDateTime& last);

    // The shop's expenses of the period, by time.
    QList<TaxExpense> expenses(const Period& period);

    // Every dated row of every parameter, by code and start.
    struct ConfigEntry
    {
        qint64 id = 0;
        QString code{};
        TaxConfigRow row{};
        QString source{};
        QString note{};
    };
    QList<ConfigEntry> configEntries();
    // Returns the new row's id.
    qint64 addConfig(const QString& code, const QString& value, const QDate& validFrom, const QString& source,
                     const QString& note);

    // Goods sold in the period and what of them became an expense (tax_goods.cpp).
    GoodsRecognition goodsRecognition(const Period& period);

private:
    struct SoldGoods;
    SoldGoods _soldGoods(const QString& from, const QString& to);

    db::Connection& m_db;
    QDateTime m_now;
};

} // namespace vildo
