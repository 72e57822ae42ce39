#include "domain/tax/tax.h"

#include "core/errors.h"
#include "data/db/records.h"
#include "data/db/sqlite.h"
#include "domain/models/models.h"
#include "domain/tax/expense_recognition.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace vildo {

namespace {

using models::readMoney;
using models::readText;

const QString cashCode = QStringLiteral("cash");

QDateTime readLocal(const QVariant& value, const QDateTime& fallback)
{
    return Period::parseSql(value).value_or(fallback);
}

// A saturday or sunday moves to the next monday; public holidays are not considered.
QDate nextWorkingDay(QDate date)
{
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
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

QString kudirCsvOf(const QList<KudirRow>& rows)
{
    const QChar lf = QLatin1Char('\n');
    QString text =
        QChar(0xFEFF) +
        QStringLiteral("Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером или "
                       "налоговым консультантом.") +
        lf + QStringLiteral("№;Дата;Документ;Содержание операции;Доход") + lf;
    Money total;
    for (const KudirRow& row : rows) {
        const QStringList fields = {QString::number(row.number),
                                    row.at.toString(QStringLiteral("dd.MM.yyyy")), quoted(row.document),
                                    quoted(row.description), row.income.format()};
        text += fields.join(QLatin1Char(';')) + lf;
        total = total + row.income;
    }
    text += QStringLiteral(";;;Итого;") + total.format() + lf;
    return text;
}

// ------------------------------------------------------------------------------------------------ Service

TaxService::TaxService(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock)
    : m_database(std::move(database)), m_clock(std::move(clock))
{
}

TaxProfile TaxService::profile() const
{
    const QList<QVariantMap> rows = _db().select(QStringLiteral("SELECT * FROM tax_profile WHERE id = 1"));
    TaxProfile profile;
    if (rows.isEmpty())
        return profile;
    const QVariantMap& row = rows.first();
    profile.businessForm = businessFormFromCode(readText(row, QStringLiteral("business_form")));
    profile.taxRegime = taxRegimeFromCode(readText(row, QStringLiteral("tax_regime")));
    profile.hasEmployees = models::readFlag(row, QStringLiteral("has_employees"));
    return profile;
}

void TaxService::saveProfile(BusinessForm businessForm, bool hasEmployees, TaxRegime taxRegime)
{
    const QString now = Period::formatForSql(m_clock->now());
    // The single row may be missing in a damaged file; writing it back is better than saving nothing.
    _db().run(QStringLiteral("INSERT INTO tax_profile (id) VALUES (1) ON CONFLICT(id) DO NOTHING"));
    _db().run(QStringLiteral("UPDATE tax_profile SET business_form = ?, tax_regime = ?, has_employees = ?, "
                             "region_code = ?, configured_at = COALESCE(configured_at, ?), updated_at = ? "
                             "WHERE id = 1"),
              {businessFormCode(businessForm), taxRegimeCode(taxRegime), hasEmployees ? 1 : 0, QString(), now,
               now});
}

TaxConfigValue TaxService::configOn(const QString& code, const QDateTime& moment) const
{
    const QString at = Period::formatForSql(moment);
    const QList<QVariantMap> rows =
        _db().select(QStringLiteral("SELECT * FROM tax_configs WHERE code = ? AND valid_from <= ? AND "
                                    "(valid_to IS NULL OR valid_to >= ?) ORDER BY valid_from DESC LIMIT 1"),
                     {code, at, at});
    if (rows.isEmpty())
        throw UserError(QStringLiteral("Для «") + code +
                        QStringLiteral("» нет значения, действующего на выбранную дату. Обновите налоговые "
                                       "настройки."));
    return {readText(rows.first(), QStringLiteral("value"))};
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
    const QDateTime now = m_clock->now();
    QMap<QDate, IncomeRegisterRow> days;
    const auto dayOf = [&](const QVariant& stamp) -> IncomeRegisterRow& {
        const QDate date = readLocal(stamp, now).date();
        IncomeRegisterRow& row = days[date];
        row.date = date.startOfDay();
        return row;
    };
    for (const QVariantMap& sale :
         _db().select(QStringLiteral("SELECT created_at, payment_method, total_minor FROM sales "
                                     "WHERE created_at >= ? AND created_at < ?"),
                      {period.sqlStart(), period.sqlEnd()})) {
        IncomeRegisterRow& row = dayOf(sale.value(QStringLiteral("created_at")));
        const Money total = readMoney(sale, QStringLiteral("total"));
        if (readText(sale, QStringLiteral("payment_method")) == cashCode)
            row.cash = row.cash + total;
        else
            row.card = row.card + total;
    }
    for (const QVariantMap& refund :
         _db().select(QStringLiteral("SELECT created_at, total_minor FROM sale_returns "
                                     "WHERE created_at >= ? AND created_at < ?"),
                      {period.sqlStart(), period.sqlEnd()})) {
        IncomeRegisterRow& row = dayOf(refund.value(QStringLiteral("created_at")));
        row.refunds = row.refunds + readMoney(refund, QStringLiteral("total"));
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
    const QDateTime now = m_clock->now();
    QList<KudirRow> rows;
    for (const QVariantMap& sale :
         _db().select(QStringLiteral("SELECT id, created_at, payment_method, total_minor FROM sales "
                                     "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id"),
                      {period.sqlStart(), period.sqlEnd()})) {
        const bool cash = readText(sale, QStringLiteral("payment_method")) == cashCode;
        rows.append({0, readLocal(sale.value(QStringLiteral("created_at")), now),
                     QStringLiteral("Чек №") + readText(sale, QStringLiteral("id")),
                     cash ? QStringLiteral("Выручка от розничной продажи, наличные")
                          : QStringLiteral("Выручка от розничной продажи, безналичная оплата (сверьте дату с "
                                           "банковской выпиской)"),
                     readMoney(sale, QStringLiteral("total"))});
    }
    for (const QVariantMap& refund :
         _db().select(QStringLiteral("SELECT id, sale_id, number, created_at, total_minor FROM sale_returns "
                                     "WHERE created_at >= ? AND created_at < ? ORDER BY created_at, id"),
                      {period.sqlStart(), period.sqlEnd()})) {
        const QString number = readText(refund, QStringLiteral("number"));
        rows.append({0, readLocal(refund.value(QStringLiteral("created_at")), now),
                     number.isEmpty()
                         ? QStringLiteral("Возврат к чеку №") + readText(refund, QStringLiteral("sale_id"))
                         : number,
                     QStringLiteral("Возврат покупателю — уменьшение дохода"),
                     -readMoney(refund, QStringLiteral("total"))});
    }
    // Stable, so a sale and a return of the same second keep sales first, each in id order.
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

Money TaxService::contributionsPaid(const QDateTime& first, const QDateTime& last) const
{
    const Period period = Period::days(first, last);
    return Money::fromSql(
        _db().scalar(QStringLiteral("SELECT COALESCE(SUM(amount_minor), 0) AS total FROM tax_payments "
                                    "WHERE kind = 'contribution' AND paid_at >= ? AND paid_at < ?"),
                     {period.sqlStart(), period.sqlEnd()}));
}

qint64 TaxService::recordContribution(Money amount, const QString& note, const QDateTime& paidAt)
{
    if (amount.minor() < 1)
        throw UserError(QStringLiteral("Введите сумму взноса"));
    _db().run(
        QStringLiteral("INSERT INTO tax_payments (kind, amount_minor, paid_at, note, created_at) "
                       "VALUES ('contribution', ?, ?, ?, ?)"),
        {amount.minor(), Period::formatForSql(paidAt), note.trimmed(), Period::formatForSql(m_clock->now())});
    return _db().lastInsertId();
}

UsnIncomeEstimate TaxService::usnIncomeEstimate(const QDateTime& first, const QDateTime& last) const
{
    const double rate = configOn(QStringLiteral("usn_income_rate"), last).asNumber();
    const double limitPercent = configOn(QStringLiteral("usn_employee_reduction_limit"), last).asNumber();
    return usnIncomeEstimateOf(incomeTotal(first, last), rate, contributionsPaid(first, last),
                               profile().hasEmployees, limitPercent);
}

UsnExpenseEstimate TaxService::usnExpenseEstimate(const QDateTime& first, const QDateTime& last) const
{
    UsnExpenseEstimate estimate;
    estimate.rate = configOn(QStringLiteral("usn_expense_rate"), last).asNumber();
    estimate.minimumRate = configOn(QStringLiteral("usn_min_tax_rate"), last).asNumber();
    const Period period = Period::days(first, last);
    const Money income = _incomeTotal(period);
    estimate.income = income.minor() < 0 ? Money() : income;

    // What the period's sales took from the batches, found through the sales of the period (indexed by time),
    // each with its batch's receipt document. CROSS JOIN keeps the sales as the outer loop: left to itself
    // the planner walks every sale's consumption ever made.
    QList<SoldFromBatch> consumption;
    QSet<qint64> documents;
    for (const QVariantMap& row : _db().select(
             QStringLiteral("SELECT c.qty, c.cost_minor, b.document_id FROM sales s "
                            "CROSS JOIN stock_batch_consumption c ON c.ref_type = 'sale' AND c.ref_id = s.id "
                            "LEFT JOIN stock_batches b ON b.id = c.batch_id "
                            "WHERE s.created_at >= ? AND s.created_at < ?"),
             {period.sqlStart(), period.sqlEnd()})) {
        SoldFromBatch sold{models::readNumber(row.value(QStringLiteral("qty"))),
                           readMoney(row, QStringLiteral("cost")),
                           models::readOptionalInteger(row, QStringLiteral("document_id"))};
        if (sold.documentId)
            documents.insert(*sold.documentId);
        consumption.append(sold);
    }

    // Only the suppliers of those receipts matter; each one's receipts are walked oldest first against all
    // he has been paid.
    QSet<qint64> paid;
    if (!documents.isEmpty()) {
        const QString suppliersOfPeriod = QStringLiteral(
            "SELECT d.supplier_id FROM sales s "
            "CROSS JOIN stock_batch_consumption c ON c.ref_type = 'sale' AND c.ref_id = s.id "
            "JOIN stock_batches b ON b.id = c.batch_id JOIN documents d ON d.id = b.document_id "
            "WHERE s.created_at >= ? AND s.created_at < ? AND d.supplier_id IS NOT NULL");
        const QVariantList bounds = {period.sqlStart(), period.sqlEnd()};
        QMap<qint64, Money> payments;
        for (const QVariantMap& row : _db().select(
                 QStringLiteral("SELECT supplier_id, COALESCE(SUM(amount_minor), 0) AS total_minor "
                                "FROM supplier_payments WHERE kind <> 'refund' AND supplier_id IN (") +
                     suppliersOfPeriod + QStringLiteral(") GROUP BY supplier_id"),
                 bounds))
            payments.insert(models::readId(row, QStringLiteral("supplier_id")),
                            readMoney(row, QStringLiteral("total")));
        QList<ReceiptToPay> receipts;
        for (const QVariantMap& row : _db().select(
                 QStringLiteral("SELECT id, supplier_id, total_minor FROM documents WHERE type = 'receipt' "
                                "AND status = 'posted' AND supplier_id IN (") +
                     suppliersOfPeriod + QStringLiteral(") ORDER BY COALESCE(document_date, created_at), id"),
                 bounds))
            receipts.append({models::readId(row), models::readId(row, QStringLiteral("supplier_id")),
                             readMoney(row, QStringLiteral("total"))});
        paid = paidReceipts(payments, receipts);
    }
    const GoodsRecognition goods = recogniseGoods(consumption, paid);
    estimate.goodsSold = goods.sold;
    estimate.goodsRecognised = goods.recognised;

    for (const QVariantMap& row : _db().select(
             QStringLiteral(
                 "SELECT e.spent_at, e.amount_minor, e.document_number, e.attachment_path, e.note, "
                 "c.name AS category FROM expenses e JOIN expense_categories c ON c.id = e.category_id "
                 "WHERE e.spent_at >= ? AND e.spent_at < ? ORDER BY e.spent_at"),
             {period.sqlStart(), period.sqlEnd()})) {
        estimate.otherExpenses = estimate.otherExpenses + readMoney(row, QStringLiteral("amount"));
        if (readText(row, QStringLiteral("document_number")).isEmpty() &&
            readText(row, QStringLiteral("attachment_path")).isEmpty())
            ++estimate.undocumentedCount;
    }
    return estimate;
}

QList<PatentStatus> TaxService::patentStatuses() const
{
    const Money limit = configOn(QStringLiteral("psn_income_limit"), m_clock->now()).asMoney();
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    QList<PatentStatus> statuses;
    for (const QVariantMap& row :
         _db().select(QStringLiteral("SELECT * FROM patents WHERE archived = 0 ORDER BY valid_from"))) {
        PatentStatus status;
        status.id = models::readId(row);
        status.name = readText(row, QStringLiteral("name"));
        status.number = readText(row, QStringLiteral("number"));
        status.validFrom = readLocal(row.value(QStringLiteral("valid_from")), fallback);
        status.validTo = readLocal(row.value(QStringLiteral("valid_to")), fallback);
        status.income = _incomeTotal(Period::days(status.validFrom, status.validTo));
        status.limit = limit;
        statuses.append(status);
    }
    return statuses;
}

qint64 TaxService::savePatent(Money cost, const QString& name, const QString& number, const QDateTime& first,
                              const QDateTime& last)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw UserError(QStringLiteral("Назовите патент"));
    if (!(last > first))
        throw UserError(QStringLiteral("Период патента задан неверно"));
    _db().run(
        QStringLiteral("INSERT INTO patents (name, number, valid_from, valid_to, cost_minor) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {trimmed, number.trimmed(), Period::formatForSql(first), Period::formatForSql(last), cost.minor()});
    return _db().lastInsertId();
}

QList<TaxDeadline> TaxService::calendar() const
{
    const TaxProfile taxProfile = profile();
    QList<PatentStatus> patents;
    if (taxProfile.taxRegime == TaxRegime::psn) {
        // Only the names and last days are needed here, not the income or the limit.
        const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
        for (const QVariantMap& row : _db().select(QStringLiteral(
                 "SELECT name, valid_to FROM patents WHERE archived = 0 ORDER BY valid_from"))) {
            PatentStatus status;
            status.name = readText(row, QStringLiteral("name"));
            status.validTo = readLocal(row.value(QStringLiteral("valid_to")), fallback);
            patents.append(status);
        }
    }
    return taxCalendar(m_clock->now().date().year(), taxProfile, patents);
}

} // namespace vildo
