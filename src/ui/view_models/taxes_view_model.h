#pragma once
// State layer: the tax figures of a period and the changes to the tax data.

#include "data/repositories/vildo_repository.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/page_period.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

namespace vildo {

class KudirPrintService;

// The taxes page's period and everything it shows. Figures are computed anew on every call, nothing is
// kept; a change notifies, so the page draws itself again. Every call needs "view_taxes", which the
// repository checks against the employee as stored now ("Недостаточно прав для этого действия"); its
// failures pass through unchanged.
class TaxesViewModel : public QObject
{
    Q_OBJECT

public:
    // The book's export reads in the background on a connection of its own, or in place for tests that
    // step the event loop themselves.
    explicit TaxesViewModel(VildoRepository& repository, AsyncRunner::Mode mode = AsyncRunner::Mode::inPlace,
                            QObject* parent = nullptr);

    // This year up to now until setPeriod; reload() moves it up to the clock's now.
    const QDateTime& first() const { return m_period.start(); }
    const QDateTime& last() const { return m_period.end(); }
    void setPeriod(const QDateTime& first, const QDateTime& last);
    // Nothing is kept to read again: brings the period up to now and notifies, so the page draws anew.
    void reload();

    bool canView() const;
    QDate today() const { return m_repository.clock().now().date(); }
    QDateTime now() const { return m_repository.clock().now(); }

    TaxProfile profile() const;
    // Fail with the missing tax parameter sentence for a period before the parameters start.
    UsnIncomeEstimate usnIncomeEstimate() const;
    UsnExpenseEstimate usnExpenseEstimate() const;
    QList<TaxDeadline> calendar() const;
    QList<PatentStatus> patentStatuses() const;
    // Days with sales or returns, oldest first.
    QList<IncomeRegisterRow> incomeRegister() const;

    void saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime);
    // Fails with "Введите сумму взноса".
    void recordContribution(Money amount, const QString& note, const QDateTime& paidAt);
    // Fails with "Назовите патент" or "Период патента задан неверно".
    void savePatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                    const QDateTime& last);
    // Writes the book of income of the period beside the database; returns the file's full path.
    QString exportKudir();
    // The same export off the window's thread, on a connection of its own: `done` hears the path, `failed`
    // the failure as it stands. A second call while one runs supersedes it.
    void exportKudirInBackground(std::function<void(const QString& path)> done,
                                 std::function<void(const QString& message)> failed);
    bool exportingKudir() const { return m_reader.busy(); }

    // The book of income and expenses for the year of the period's first day.
    int bookYear() const { return first().date().year(); }
    KudirBook kudirBook() const;
    // The book's A4 PDF saved beside the database as "exports/kudir-<year>.pdf"; returns the full path.
    QString saveKudirPdf(const KudirPrintService& printing);
    // Through the print dialog; false when cancelled.
    bool printKudir(KudirPrintService& printing);

    // The dated rates and limits, and a new one of the owner's region (fails with the repository's
    // sentences); a change notifies.
    QList<TaxParameterEntry> taxParameters() const;
    void addTaxParameter(const TaxParameterChange& change);

signals:
    void changed();

private:
    VildoRepository& m_repository;
    PagePeriod m_period;
    AsyncReader m_reader;
};

} // namespace vildo
