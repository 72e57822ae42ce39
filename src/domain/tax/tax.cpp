#include "domain/tax/tax.h"

#include "core/errors.h"
#include "data/db/records.h"
#include "data/db/sqlite.h"
#include "domain/models/models.h"
#include "domain/tax/expense_recognition.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace vildo {

namespace {

using models::readMoney;
using models::readText;

QDateTime readLocal(const QVariant& value, const QDateTime& fallback)
{
    return Period::parseSql(value).value_or(fallback);
}

// A stored day: a date alone is that local day; a stored UTC time is read as the local day it falls on.
std::optional<QDate> localDayOf(const QVariant& value)
{
    if (const std::optional<QDateTime> moment = Period::parseSql(value))
        return moment->date();
    const QDate date = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A saturday or sunday moves to the next monday; public holidays are not considered.
QDate nextWorkingDay(QDate date)
{
    while (date.dayOfWeek() > 5)
        date = date.addDays(1);
    return date;
}

// Where goods sold came from: their cost by the supplier's receipt behind them, noReceipt for goods without
// one (opening stock, surpluses, a lost batch).
using CostByReceipt = QMap<qint64, Money>;
constexpr qint64 noReceipt = 0;

const QString consumptionColumns =
    QStringLiteral("c.qty, c.cost_minor, c.batch_id, b.product_id AS batch_product_id, b.document_id, "
                   "b.batch_number, b.received_at, d.id AS receipt_id, d.supplier_id");
const QString consumptionJoins = QStringLiteral(
    " LEFT JOIN stock_batches b ON b.id = c.batch_id LEFT JOIN documents d ON d.id = b.document_id AND "
    "d.type = 'receipt' AND d.status = 'posted' AND d.supplier_id IS NOT NULL");
const QString customerReturnBatch = QStringLiteral("Возврат покупателя");
// Goods returned, sold again and returned again are traced this far back; beyond it they count as goods
// without a receipt.
constexpr int traceDepth = 4;

// `pieces` scaled to add up to `target` exactly; the last piece takes the rounding.
CostByReceipt scaledTo(const CostByReceipt& pieces, Money target)
{
    const Money total = Money::sum(pieces.values());
    if (pieces.isEmpty() || total == Money())
        return {{noReceipt, target}};
    CostByReceipt scaled;
    Money given;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        if (std::next(it) == pieces.cend()) {
            scaled[it.key()] = target - given;
            break;
        }
        const Money part = Money::fromMinor(
            roundToInt(static_cast<double>(target.minor()) * static_cast<double>(it.value().minor()) /
                           static_cast<double>(total.minor()),
                       Rounding::halfUp));
        scaled[it.key()] = part;
        given = given + part;
    }
    return scaled;
}

void addTo(CostByReceipt& into, const CostByReceipt& pieces)
{
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        into[it.key()] = into.value(it.key()) + it.value();
}

// Follows goods to the receipts they were bought with. A customer's return puts goods back as a batch without
// a document; that batch is traced to the sale the goods came back from, so reselling them recognises their
// receipt again.
class GoodsTracer
{
public:
    explicit GoodsTracer(db::Connection& db) : m_db(db) {}

    const QHash<qint64, qint64>& supplierOf() const { return m_supplierOf; }

    // One consumption row (consumptionColumns) added by origin.
    void add(CostByReceipt& into, const QVariantMap& row, int depth = 0)
    {
        const Money cost = readMoney(row, QStringLiteral("cost"))
                               .multiply(models::readNumber(row.value(QStringLiteral("qty"))));
        if (const auto receipt = models::readOptionalInteger(row, QStringLiteral("receipt_id"))) {
            m_supplierOf.insert(*receipt, models::readId(row, QStringLiteral("supplier_id")));
            into[*receipt] = into.value(*receipt) + cost;
            return;
        }
        const auto batch = models::readOptionalInteger(row, QStringLiteral("batch_id"));
        const auto product = models::readOptionalInteger(row, QStringLiteral("batch_product_id"));
        if (batch && product && depth < traceDepth &&
            models::readOptionalInteger(row, QStringLiteral("document_id")) == std::nullopt &&
            readText(row, QStringLiteral("batch_number")) == customerReturnBatch) {
            addTo(into, scaledTo(_returnBatchOrigin(*batch, *product,
                                                    row.value(QStringLiteral("received_at")), depth + 1),
                                 cost));
            return;
        }
        into[noReceipt] = into.value(noReceipt) + cost;
    }

    // What `quantity` of a product brought back from a sale takes back: its share of that sale's goods.
    CostByReceipt returned(qint64 saleId, qint64 productId, double quantity, int depth)
    {
        const double sold = models::readNumber(
            m_db.scalar(QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM sale_items WHERE sale_id = ? AND "
                                       "product_id = ?"),
                        {saleId, productId}));
        CostByReceipt goods;
        for (const QVariantMap& row : m_db.select(
                 QStringLiteral("SELECT ") + consumptionColumns +
                     QStringLiteral(" FROM stock_batch_consumption c") + consumptionJoins +
                     QStringLiteral(" WHERE c.ref_type = 'sale' AND c.ref_id = ? AND c.product_id = ?"),
                 {saleId, productId}))
            add(goods, row, depth);
        if (goods.isEmpty() || !(sold > 0))
            return {};
        const Money total = Money::sum(goods.values());
        return scaledTo(goods, total.multiply(std::min(quantity / sold, 1.0)));
    }

private:
    CostByReceipt _returnBatchOrigin(qint64 batchId, qint64 productId, const QVariant& receivedAt, int depth)
    {
        if (const auto found = m_batchOrigins.constFind(batchId); found != m_batchOrigins.cend())
            return *found;
        CostByReceipt origin;
        // The return and its batch are written in one transaction, the batch a moment after the return.
        // "+r.sale_id" keeps the planner on the returns' time index instead of walking them all by sale.
        if (const std::optional<QDateTime> at = Period::parseSql(receivedAt)) {
            for (const QVariantMap& row : m_db.select(
                     QStringLiteral(
                         "SELECT r.sale_id, SUM(ri.qty) AS qty FROM sale_returns r "
                         "CROSS JOIN sale_return_items ri ON ri.return_id = r.id WHERE r.created_at >= ? "
                         "AND r.created_at <= ? AND ri.product_id = ? GROUP BY +r.sale_id"),
                     {Period::formatForSql(at->addSecs(-5)), Period::formatForSql(*at), productId}))
                addTo(origin, returned(models::readId(row, QStringLiteral("sale_id")), productId,
                                       models::readNumber(row.value(QStringLiteral("qty"))), depth));
        }
        m_batchOrigins.insert(batchId, origin);
        return origin;
    }

    db::Connection& m_db;
    QHash<qint64, qint64> m_supplierOf;
    QHash<qint64, CostByReceipt> m_batchOrigins;
};

// A whole calendar year, the tax period: 1 January to 31 December.
bool isTaxYear(const QDateTime& first, const QDateTime& last)
{
    const QDate firstDay = first.toLocalTime().date();
    return firstDay.month() == 1 && firstDay.day() == 1 &&
           last.toLocalTime().date() == QDate(firstDay.year(), 12, 31);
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

// ------------------------------------------------------------------------------------------------ Service

TaxService::TaxService(std::function<db::Connection&()> database, std::shared_ptr<const AppClock> clock)
    : m_database(std::move(database)), m_clock(std::move(clock))
{
}

TaxProfile TaxService::profile() const
{
    const QList<QVariantMap> rows = _db().select(
        QStringLiteral("SELECT business_form, tax_regime, has_employees FROM tax_profile WHERE id = 1"));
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
    const QDate day = moment.toLocalTime().date();
    std::optional<QDate> bestFrom;
    QString value;
    // A code has a handful of dated rows; they are compared by local day, never as UTC texts.
    for (const QVariantMap& row :
         _db().select(QStringLiteral("SELECT value, valid_from, valid_to FROM tax_configs WHERE code = ? "
                                     "ORDER BY valid_from DESC, id DESC"),
                      {code})) {
        const std::optional<QDate> from = localDayOf(row.value(QStringLiteral("valid_from")));
        if (!from || *from > day)
            continue;
        const QVariant toText = row.value(QStringLiteral("valid_to"));
        if (!toText.isNull() && !readText(row, QStringLiteral("valid_to")).trimmed().isEmpty()) {
            const std::optional<QDate> to = localDayOf(toText);
            if (!to || *to < day)
                continue;
        }
        if (bestFrom && *from <= *bestFrom)
            continue;
        bestFrom = from;
        value = readText(row, QStringLiteral("value"));
    }
    if (!bestFrom)
        throw UserError(QStringLiteral("Для «") + code +
                        QStringLiteral("» нет значения, действующего на выбранную дату. Обновите налоговые "
                                       "настройки."));
    return {value};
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

struct TaxService::SoldGoods
{
    QMap<qint64, Money> byReceipt; // net cost by supplier's receipt
    Money withoutDocument{};
    QHash<qint64, qint64> supplierOf; // receipt → supplier
};

TaxService::SoldGoods TaxService::_soldGoods(const QString& from, const QString& to) const
{
    GoodsTracer tracer(_db());
    CostByReceipt goods;
    // Through the sales of the range (indexed by time); CROSS JOIN keeps them the outer loop, so the planner
    // never walks every consumption ever made.
    for (const QVariantMap& row :
         _db().select(QStringLiteral("SELECT ") + consumptionColumns +
                          QStringLiteral(" FROM sales s CROSS JOIN stock_batch_consumption c "
                                         "ON c.ref_type = 'sale' AND c.ref_id = s.id") +
                          consumptionJoins + QStringLiteral(" WHERE s.created_at >= ? AND s.created_at < ?"),
                      {from, to}))
        tracer.add(goods, row);
    // Goods brought back take their cost back in the period of the return.
    for (const QVariantMap& row : _db().select(
             QStringLiteral(
                 "SELECT r.sale_id, ri.product_id, SUM(ri.qty) AS qty FROM sale_returns r "
                 "CROSS JOIN sale_return_items ri ON ri.return_id = r.id WHERE r.created_at >= ? AND "
                 "r.created_at < ? AND ri.product_id IS NOT NULL GROUP BY r.sale_id, ri.product_id"),
             {from, to})) {
        const CostByReceipt back = tracer.returned(models::readId(row, QStringLiteral("sale_id")),
                                                   models::readId(row, QStringLiteral("product_id")),
                                                   models::readNumber(row.value(QStringLiteral("qty"))), 0);
        for (auto it = back.cbegin(); it != back.cend(); ++it)
            goods[it.key()] = goods.value(it.key()) - it.value();
    }
    SoldGoods sold;
    sold.withoutDocument = goods.take(noReceipt);
    sold.byReceipt = goods;
    sold.supplierOf = tracer.supplierOf();
    return sold;
}

GoodsRecognition TaxService::_goodsRecognition(const Period& period) const
{
    const QString start = period.sqlStart();
    const QString end = period.sqlEnd();
    const SoldGoods inPeriod = _soldGoods(start, end);

    // Paid amounts can change only for the suppliers of the goods sold and for those paid, refunded or
    // delivering in the period. Suppliers are the outer loop, so each one's own index gives the range.
    QSet<qint64> suppliers;
    for (const qint64 supplier : inPeriod.supplierOf)
        suppliers.insert(supplier);
    for (const QVariantMap& row :
         _db().select(QStringLiteral("SELECT p.supplier_id FROM suppliers s CROSS JOIN supplier_payments p "
                                     "ON p.supplier_id = s.id WHERE p.paid_at >= ? AND p.paid_at < ? "
                                     "UNION SELECT d.supplier_id FROM suppliers s CROSS JOIN documents d "
                                     "ON d.supplier_id = s.id WHERE d.created_at >= ? AND d.created_at < ? "
                                     "AND d.type = 'receipt' AND d.status = 'posted'"),
                      {start, end, start, end}))
        suppliers.insert(models::readId(row, QStringLiteral("supplier_id")));

    struct Receipt
    {
        Money total;
        QString createdAt;
        Money paidAtStart;
        Money paidAtEnd;
    };
    QHash<qint64, Receipt> receipts;
    for (const qint64 supplier : std::as_const(suppliers)) {
        // What was paid by a moment: payments and advances, less the money the supplier gave back.
        // Adjustments change the debt, never what was paid.
        QList<std::pair<QString, Money>> paid;
        for (const QVariantMap& row :
             _db().select(QStringLiteral("SELECT kind, amount_minor, paid_at FROM supplier_payments "
                                         "WHERE supplier_id = ? AND paid_at < ?"),
                          {supplier, end})) {
            const QString kind = readText(row, QStringLiteral("kind"));
            if (kind == QLatin1String("adjustment"))
                continue;
            const Money amount = readMoney(row, QStringLiteral("amount"));
            paid.append({readText(row, QStringLiteral("paid_at")),
                         kind == QLatin1String("refund") ? -amount : amount});
        }
        const auto paidBy = [&](const QString& moment) {
            Money total;
            for (const auto& [at, amount] : std::as_const(paid))
                if (at < moment)
                    total = total + amount;
            return std::max(total, Money());
        };
        QList<ReceiptToPay> atStart;
        QList<ReceiptToPay> atEnd;
        for (const QVariantMap& row : _db().select(
                 QStringLiteral("SELECT id, total_minor, created_at FROM documents WHERE supplier_id = ? AND "
                                "type = 'receipt' AND status = 'posted' "
                                "ORDER BY COALESCE(document_date, created_at), id"),
                 {supplier})) {
            const qint64 id = models::readId(row);
            const Receipt receipt{
                readMoney(row, QStringLiteral("total")), readText(row, QStringLiteral("created_at")), {}, {}};
            receipts.insert(id, receipt);
            // A receipt takes payments only once it exists, so a later one never reaches into a past period.
            if (receipt.createdAt < start)
                atStart.append({id, supplier, receipt.total});
            if (receipt.createdAt < end)
                atEnd.append({id, supplier, receipt.total});
        }
        const QMap<qint64, Money> paidAtStart = paidAmounts({{supplier, paidBy(start)}}, atStart);
        const QMap<qint64, Money> paidAtEnd = paidAmounts({{supplier, paidBy(end)}}, atEnd);
        for (auto it = paidAtStart.cbegin(); it != paidAtStart.cend(); ++it)
            receipts[it.key()].paidAtStart = it.value();
        for (auto it = paidAtEnd.cbegin(); it != paidAtEnd.cend(); ++it)
            receipts[it.key()].paidAtEnd = it.value();
    }

    // Receipts paid (or unpaid) in the period recognise, or take back, the goods sold before it as well.
    // Those goods are found through the sales since the oldest such receipt arrived, not through all history.
    QSet<qint64> changed;
    QString oldest;
    for (auto it = receipts.cbegin(); it != receipts.cend(); ++it) {
        if (it->paidAtStart == it->paidAtEnd || !(it->createdAt < start))
            continue;
        changed.insert(it.key());
        if (oldest.isEmpty() || it->createdAt < oldest)
            oldest = it->createdAt;
    }
    SoldGoods before;
    if (!changed.isEmpty())
        before = _soldGoods(oldest, start);

    QSet<qint64> involved = changed;
    for (auto it = inPeriod.byReceipt.cbegin(); it != inPeriod.byReceipt.cend(); ++it)
        involved.insert(it.key());
    QList<ReceiptGoods> goods;
    for (const qint64 id : std::as_const(involved)) {
        const Receipt receipt = receipts.value(id);
        goods.append({receipt.total, changed.contains(id) ? before.byReceipt.value(id) : Money(),
                      inPeriod.byReceipt.value(id), receipt.paidAtStart, receipt.paidAtEnd});
    }
    return recogniseGoods(goods, inPeriod.withoutDocument);
}

UsnExpenseEstimate TaxService::usnExpenseEstimate(const QDateTime& first, const QDateTime& last) const
{
    UsnExpenseEstimate estimate;
    estimate.rate = configOn(QStringLiteral("usn_expense_rate"), last).asNumber();
    estimate.minimumRate = configOn(QStringLiteral("usn_min_tax_rate"), last).asNumber();
    const Period period = Period::days(first, last);
    const Money income = _incomeTotal(period);
    estimate.income = income.minor() < 0 ? Money() : income;

    estimate.taxYear = isTaxYear(first, last);
    const GoodsRecognition goods = _goodsRecognition(period);
    estimate.goodsSold = goods.sold;
    estimate.goodsRecognised = goods.recognised;
    estimate.goodsPending = goods.pending;
    estimate.goodsWithoutDocument = goods.withoutDocument;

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
         _db().select(QStringLiteral("SELECT id, name, number, valid_from, valid_to FROM patents WHERE "
                                     "archived = 0 ORDER BY valid_from"))) {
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
    return taxCalendarOn(m_clock->now().toLocalTime().date(), taxProfile, patents);
}

} // namespace vildo
