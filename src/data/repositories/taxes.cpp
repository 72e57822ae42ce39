// The tax figures and changes to the tax data: the profile, contributions paid and patents. Everything here
// needs "view_taxes"; the rules are the domain's (domain/tax), the reads and writes TaxBooks'.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "data/db/sqlite.h"
#include "data/repositories/tax_books.h"

#include <QDir>
#include <QSaveFile>

namespace vildo {

namespace {

// Parameter codes of the two regimes' rates, looked up through TaxBooks::configRows.
const QString incomeRateCode = QStringLiteral("usn_income_rate");
const QString expenseRateCode = QStringLiteral("usn_expense_rate");
// Losses are carried forward at most ten years.
constexpr int lossYears = 10;
// What marks a row the owner added.
const QString ownerSource = QStringLiteral("Задано владельцем");

// The calendar day a moment falls on in local time.
QDate localDay(const QDateTime& moment)
{
    return moment.toLocalTime().date();
}

// Period::days is given the starts of both days.
Period periodOf(const QDate& first, const QDate& last)
{
    return Period::days(first.startOfDay(), last.startOfDay());
}

// The "income minus expenses" figures cut into quarters and rate runs: what the book prints and the
// estimates add up, so the two never disagree.
struct ExpenseFigures
{
    // Each part spans one quarter, or the piece of one run of a single rate within a quarter.
    QList<TaxRatePart> parts; // each with income less expenses as its base
    QList<KudirGoodsPart> goods;
    // Kept in the same order as parts, so index i of each list refers to the same span.
    QList<GoodsRecognition> recognition; // one per part
    QList<IncomeRegisterRow> income;
    QList<TaxExpense> expenses;
    QList<TaxContribution> contributions;
};

// Reads income, expenses and contributions once for the whole span, then splits it with
// quarterPartsOf and reads goods recognition per part; rateParts must not be empty, as its first
// and last are taken.
ExpenseFigures expenseFiguresOf(TaxBooks& books, const QList<TaxRatePart>& rateParts)
{
    ExpenseFigures figures;
    // The span runs from the first rate part's first day to the last one's last day.
    const Period period = periodOf(rateParts.first().first, rateParts.last().last);
    figures.income = books.incomeRegister(period).rows();
    figures.expenses = books.expenses(period);
    figures.contributions = books.contributions(period);
    // part is a copy, so setting its base below does not touch the caller's list.
    for (TaxRatePart part : quarterPartsOf(rateParts)) {
        const GoodsRecognition goods = books.goodsRecognition(periodOf(part.first, part.last));
        figures.recognition.append(goods);
        figures.goods.append({part.first, part.last, goods.recognised});
        // Example: income 100000, goods 40000, expenses 20000, contributions 5000 give a base of
        // 35000; the base goes negative when costs exceed income, which is how a loss year shows.
        part.base = incomeIn(figures.income, part.first, part.last) - goods.recognised -
                    expensesIn(figures.expenses, part.first, part.last) -
                    contributionsIn(figures.contributions, part.first, part.last);
        figures.parts.append(part);
    }
    return figures;
}

// The runs of the rate over the days; one run at no rate when no day has one (the book needs none).
QList<TaxRatePart> ratePartsOrNone(TaxBooks& books, const QString& code, const QDate& first, const QDate& last)
{
    // A UserError from ratePartsOf, such as no rate defined for the days, is swallowed here so the
    // book can still be built.
    try {
        return ratePartsOf(code, books.configRows(code), first, last);
    } catch (const UserError&) {
        // One part over all the days, at rate 0 with an empty base.
        return {{first, last, 0, {}}};
    }
}

// Earlier years' losses still to be carried into `year`: each year's result by the same figures.
QList<KudirLossYear> lossesBefore(TaxBooks& books, db::Connection& db, int year)
{
    // MIN over no rows gives null, which does not parse; with no sales there are no earlier
    // losses.
    const std::optional<QDateTime> firstSale =
        Period::parseSql(db.scalar(QStringLiteral("SELECT MIN(created_at) FROM sales")));
    if (!firstSale)
        return {};
    QList<KudirLossYear> results;
    // Years run from the later of the first sale's year and ten years back up to the year before:
    // with the first sale three years back only three years are computed, with it fifteen years
    // back only ten.
    for (int y = std::max(firstSale->date().year(), year - lossYears); y < year; ++y) {
        Money result;
        // Each year is built as one whole-year part at rate 0; its result is the sum of its
        // quarters' bases.
        for (const TaxRatePart& part :
             expenseFiguresOf(books, {{QDate(y, 1, 1), QDate(y, 12, 31), 0, {}}}).parts)
            result = result + part.base;
        results.append({y, result});
    }
    // Which results are still to be carried in is left to lossesLeftBefore.
    return lossesLeftBefore(results);
}

} // namespace

// Every public method checks the permission first and builds a fresh TaxBooks stamped with the
// clock's current moment.
TaxProfile VildoRepository::taxProfile()
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).profile();
}

TaxConfigValue VildoRepository::taxConfigOn(const QString& code, const QDateTime& moment)
{
    _requirePermission(Permission::viewTaxes);
    // The value in force at the given moment is chosen from all the code's dated rows.
    return configValueOn(code, TaxBooks(_db(), m_clock->now()).configRows(code), moment);
}

QList<IncomeRegisterRow> VildoRepository::taxIncomeRegister(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).incomeRegister(Period::days(first, last)).rows();
}

Money VildoRepository::taxIncomeTotal(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).incomeRegister(Period::days(first, last)).total();
}

// The three income lists are read separately and merged into book rows by kudirRowsOf.
QList<KudirRow> VildoRepository::kudirRows(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const Period period = Period::days(first, last);
    return kudirRowsOf(books.incomeSales(period), books.incomeReturns(period), books.incomePayments(period));
}

// The permission is checked inside kudirBook.
QString VildoRepository::kudirCsv(const QDateTime& first, const QDateTime& last)
{
    return kudirCsvOf(kudirBook(first, last));
}

KudirBook VildoRepository::kudirBook(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const ShopRequisites shop = shopRequisites();
    KudirBookSources sources;
    sources.first = localDay(first);
    sources.last = localDay(last);
    sources.regime = books.profile().taxRegime;
    // The legal name is used unless it is blank, in which case the shop's name stands in.
    sources.taxpayer = shop.legalName.trimmed().isEmpty() ? shop.shopName : shop.legalName;
    sources.inn = shop.inn;
    sources.address = shop.address;
    const Period period = Period::days(first, last);
    sources.income =
        kudirRowsOf(books.incomeSales(period), books.incomeReturns(period), books.incomePayments(period));
    // Only the income-minus-expenses regime fills goods and expenses; every other regime gets
    // contributions alone.
    if (sources.regime == TaxRegime::usnIncomeExpense) {
        const ExpenseFigures figures =
            expenseFiguresOf(books, ratePartsOrNone(books, expenseRateCode, sources.first, sources.last));
        sources.goods = figures.goods;
        sources.expenses = figures.expenses;
        sources.contributions = figures.contributions;
        // Earlier losses are added only when the range is a whole tax year.
        if (isTaxYear(first, last))
            sources.priorLosses = lossesBefore(books, _db(), sources.first.year());
    } else {
        sources.contributions = books.contributions(period);
    }
    return kudirBookOf(sources);
}

Money VildoRepository::taxContributionsPaid(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    return TaxBooks(_db(), m_clock->now()).contributionsPaid(Period::days(first, last));
}

UsnIncomeEstimate VildoRepository::usnIncomeEstimate(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const QList<TaxConfigRow> rateRows = books.configRows(incomeRateCode);
    // Both rate and limit are taken as in force at the period's last moment, while the parts below
    // follow the rate day by day.
    const double rate = configValueOn(incomeRateCode, rateRows, last).asNumber();
    const double limitPercent =
        configValueOn(QStringLiteral("usn_employee_reduction_limit"),
                      books.configRows(QStringLiteral("usn_employee_reduction_limit")), last)
            .asNumber();
    const Period period = Period::days(first, last);
    const QList<IncomeRegisterRow> income = books.incomeRegister(period).rows();
    // Each rate run gets as its base the register's income within its days.
    QList<TaxRatePart> parts = ratePartsOf(incomeRateCode, rateRows, localDay(first), localDay(last));
    for (TaxRatePart& part : parts)
        part.base = incomeIn(income, part.first, part.last);
    return usnIncomeEstimateOf(parts, rate, books.contributionsPaid(period), books.profile().hasEmployees,
                               limitPercent);
}

UsnExpenseEstimate VildoRepository::usnExpenseEstimate(const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    TaxBooks books(_db(), m_clock->now());
    const QList<TaxConfigRow> rateRows = books.configRows(expenseRateCode);
    const double rate = configValueOn(expenseRateCode, rateRows, last).asNumber();
    const double minimumRate = configValueOn(QStringLiteral("usn_min_tax_rate"),
                                             books.configRows(QStringLiteral("usn_min_tax_rate")), last)
                                   .asNumber();
    // Unlike kudirBook this uses ratePartsOf directly, so a missing rate is not caught here.
    const ExpenseFigures figures =
        expenseFiguresOf(books, ratePartsOf(expenseRateCode, rateRows, localDay(first), localDay(last)));
    // Goods become an expense quarter by quarter; what is sold and still unpaid is the whole period's.
    GoodsRecognition goods = figures.recognition.size() == 1
                                 ? figures.recognition.first()
                                 : books.goodsRecognition(Period::days(first, last));
    // The recognised amount is replaced by the quarters' sum, so it matches the book: quarters of
    // 30000 and 20000 give 50000.
    goods.recognised = Money();
    for (const KudirGoodsPart& part : figures.goods)
        goods.recognised = goods.recognised + part.recognised;
    Money income;
    for (const IncomeRegisterRow& row : figures.income)
        income = income + row.totalMoney();
    const bool taxYear = isTaxYear(first, last);
    UsnExpenseEstimate estimate =
        usnExpenseEstimateOf(income, goods, figures.expenses, rate, minimumRate, taxYear);
    for (const TaxContribution& contribution : figures.contributions)
        estimate.contributions = estimate.contributions + contribution.amount;
    // Rate runs are reported only when joining leaves more than one.
    if (const QList<TaxRatePart> runs = joinedRateParts(figures.parts); runs.size() > 1)
        estimate.rateParts = runs;
    if (taxYear) {
        Money earlier;
        for (const KudirLossYear& loss : lossesBefore(books, _db(), localDay(first).year()))
            earlier = earlier + loss.loss;
        // The loss carried in is capped at the tax base: earlier losses of 80000 against a base of
        // 50000 carry in 50000.
        estimate.lossCarriedIn = std::min(earlier, estimate.taxBaseMoney());
    }
    return estimate;
}

QList<PatentStatus> VildoRepository::taxPatentStatuses()
{
    _requirePermission(Permission::viewTaxes);
    // One moment is used both for the TaxBooks stamp and for picking the limit in force.
    const QDateTime now = m_clock->now();
    TaxBooks books(_db(), now);
    const Money limit = configValueOn(QStringLiteral("psn_income_limit"),
                                      books.configRows(QStringLiteral("psn_income_limit")), now)
                            .asMoney();
    QList<PatentStatus> statuses = books.patents();
    // The limit is shared by every patent: each counts all sales over its days.
    for (PatentStatus& status : statuses) {
        // Each patent's income is every sale from its first to last day, so patents with
        // overlapping days count the same sales.
        status.income = books.incomeRegister(Period::days(status.validFrom, status.validTo)).total();
        status.limit = limit;
    }
    return statuses;
}

QList<TaxDeadline> VildoRepository::taxDeadlines()
{
    _requirePermission(Permission::viewTaxes);
    const QDateTime now = m_clock->now();
    TaxBooks books(_db(), now);
    const TaxProfile profile = books.profile();
    // Only patents' names and last days count here, not their income or the limit.
    const QList<PatentStatus> patents =
        profile.taxRegime == TaxRegime::psn ? books.patents() : QList<PatentStatus>();
    // The calendar is computed for today's local day.
    return taxCalendarOn(now.toLocalTime().date(), profile, patents);
}

void VildoRepository::saveTaxProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    _requirePermission(Permission::viewTaxes);
    // The write runs inside a database transaction.
    m_databaseService.transaction(
        [&] { TaxBooks(_db(), m_clock->now()).saveProfile(businessForm, hasEmployees, taxRegime); });
}

qint64 VildoRepository::recordTaxContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    _requirePermission(Permission::viewTaxes);
    // Zero and negative amounts are rejected before any transaction starts.
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму взноса"));
    return m_databaseService.transaction(
        [&] { return TaxBooks(_db(), m_clock->now()).addContribution(amount, note, paidAt); });
}

qint64 VildoRepository::saveTaxPatent(Money cost, const QString& name, const QString& number,
                                      const QDateTime& first, const QDateTime& last)
{
    _requirePermission(Permission::viewTaxes);
    // The trimmed name is both checked and stored.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("Назовите патент"));
    // The end must be strictly after the start; equal moments are rejected.
    if (!(last > first))
        throw UserError(QStringLiteral("Период патента задан неверно"));
    return m_databaseService.transaction(
        [&] { return TaxBooks(_db(), m_clock->now()).addPatent(cost, trimmed, number, first, last); });
}

QString VildoRepository::exportKudirCsv(const QDateTime& first, const QDateTime& last)
{
    // The text is built by kudirCsv, then written out and logged by writeKudirCsv.
    return writeKudirCsv(first, kudirCsv(first, last));
}

QString VildoRepository::writeKudirCsv(const QDateTime& first, const QString& text)
{
    _requirePermission(Permission::viewTaxes);
    // The file is written before the audit entry, so the log records only a path that was written.
    const QString path = _writeExport(kudirFileName(first), text);
    m_databaseService.transaction([&] {
        m_auditService.record(AuditAction::dataExported, QStringLiteral("kudir"), {.newValue = path});
    });
    return path;
}

QString VildoRepository::saveKudirPdf(int year, const QByteArray& pdf)
{
    _requirePermission(Permission::viewTaxes);
    // Files go to an exports folder beside the data, created here if it is missing.
    const QDir folder(QDir(m_databaseService.dataFolder()).filePath(QStringLiteral("exports")));
    if (!folder.mkpath(QStringLiteral(".")))
        throw UserError(QStringLiteral("Не удалось создать папку «") + folder.absolutePath() +
                        QStringLiteral("»"));
    // One file per year: saving the same year again replaces it.
    const QString path = folder.absoluteFilePath(QStringLiteral("kudir-%1.pdf").arg(year));
    // Written aside and swapped in, as the other exports.
    QSaveFile file(path);
    // Failure at open, write or commit raises an error with Qt's message; QSaveFile leaves any
    // existing file as it was when commit is not reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) < 0 || !file.commit())
        throw UserError(QStringLiteral("Не удалось записать файл «") + path + QStringLiteral("»: ") +
                        file.errorString());
    // The export is logged only after the file is committed.
    m_databaseService.transaction([&] {
        m_auditService.record(AuditAction::dataExported, QStringLiteral("kudir"), {.newValue = path});
    });
    return path;
}

QList<TaxParameterEntry> VildoRepository::taxParameters()
{
    _requirePermission(Permission::viewTaxes);
    QList<TaxParameterEntry> entries;
    // A blank date gives a null QDate; otherwise an SQL moment is tried first, then the first ten
    // characters as an ISO day.
    const auto dayOf = [](const QString& text) {
        if (text.trimmed().isEmpty())
            return QDate();
        if (const std::optional<QDateTime> moment = Period::parseSql(text))
            return moment->date();
        return QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    };
    for (const TaxBooks::ConfigEntry& entry : TaxBooks(_db(), m_clock->now()).configEntries()) {
        const std::optional<TaxParameterKind> kind = taxParameterKindOf(entry.code);
        // Rows whose code maps to no parameter kind are skipped.
        if (!kind)
            continue;
        entries.append({entry.id, *kind, entry.row.value, dayOf(entry.row.validFrom), dayOf(entry.row.validTo),
                        entry.source, entry.source == ownerSource});
    }
    return entries;
}

qint64 VildoRepository::addTaxParameter(const TaxParameterChange& change)
{
    _requirePermission(Permission::viewTaxes);
    // The check, the insert and the audit entry run in one transaction, so a failure in any of
    // them leaves no new row.
    return m_databaseService.transaction([&] {
        TaxBooks books(_db(), m_clock->now());
        const QString code = taxParameterCode(change.kind);
        // The new value is checked against the code's existing dated rows before it is stored.
        const QString value = checkedTaxParameter(change, books.configRows(code));
        const qint64 id = books.addConfig(code, value, change.validFrom, ownerSource,
                                          QStringLiteral("Задано владельцем для своего региона."));
        // The audit value reads as code, value and the ISO start day, keyed by the new row's id.
        m_auditService.record(AuditAction::settingsChanged, QStringLiteral("tax_config"),
                              {.entityId = id,
                               .newValue = code + QStringLiteral(": ") + value + QStringLiteral(" с ") +
                                           change.validFrom.toString(Qt::ISODate)});
        return id;
    });
}

} // namespace vildo
