/*
 * Builds the tax page's estimate cards for the income-only and the income-minus-expenses objects.
 * Each card calls its estimate function once. A UserError turns the card into a failure card that
 * shows the error's message, while any other exception passes on to the caller. The fields of the
 * result then become money lines, notes that appear only under conditions, and a final line
 * flagged with true. taxCardButton makes the flat, primary-coloured heading buttons.
 */
#include "ui/features/taxes/tax_estimate_cards.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/icons.h"
#include "ui/features/finance/money_card.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// A rate as the page shows it: without decimals.
QString rateText(double rate)
{
    // The rate goes through decimalText with zero places, so 6.0 shows as "6".
    return decimalText(rate, 0);
}

// "6 %", or "6 % → 4 % с 01.07.2026" when a new rate starts inside the period.
QString ratesText(double rate, const QList<TaxRatePart>& parts)
{
    // With zero or one part, the single rate argument is shown. The parts' own rates are used only
    // from two parts up: for example, 6 then 4 give "6 % → 4 % с <day of the second part>", and
    // three parts give two arrows.
    if (parts.size() < 2)
        return rateText(rate) + QStringLiteral(" %");
    QString text = rateText(parts.first().rate) + QStringLiteral(" %");
    for (qsizetype i = 1; i < parts.size(); ++i)
        text += QStringLiteral(" → ") + rateText(parts[i].rate) + QStringLiteral(" % с ") +
                parts[i].first.toString(QStringLiteral("dd.MM.yyyy"));
    return text;
}

// Only the sentence of a failure meant for the user replaces a card; anything else is a fault.
QWidget* failureCard(const QString& name, const QString& title, const QString& message)
{
    // The failure card keeps the object name of the card it replaces, and its message is always
    // named usnError, whichever card failed.
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(name, body);
    body->addLayout(MoneyCard::heading(title));
    body->addWidget(MoneyCard::note(message, AppTheme::errorTone, QStringLiteral("usnError")));
    return frame;
}

} // namespace

// No click is connected here; the caller wires the button itself.
QPushButton* taxCardButton(const QString& text, const QString& icon, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setIcon(materialIcon(icon, AppTheme::primary()));
    return button;
}

QWidget* usnIncomeCard(const std::function<UsnIncomeEstimate()>& estimateOf, bool hasEmployees,
                       const std::function<void()>& addContribution)
{
    const QString title = QStringLiteral("УСН «Доходы» — предварительный расчёт");
    UsnIncomeEstimate estimate;
    // estimate is default-built and then assigned inside the try, so the catch can return the
    // failure card before anything else is made. Only UserError is caught.
    try {
        estimate = estimateOf();
    } catch (const UserError& error) {
        return failureCard(QStringLiteral("usnIncomeCard"), title, error.message());
    }
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("usnIncomeCard"), body);
    QPushButton* paid =
        taxCardButton(QStringLiteral("Взнос уплачен"), QStringLiteral("add"), QStringLiteral("addContribution"));
    // Queued, so addContribution runs after the click handler has returned; the callback is copied
    // into the lambda.
    QObject::connect(paid, &QPushButton::clicked, paid, [addContribution] { addContribution(); },
                     Qt::QueuedConnection);
    body->addLayout(MoneyCard::heading(title, paid));
    MoneyCard::line(body, QStringLiteral("Доходы за период"), moneyText(estimate.income),
                    QStringLiteral("usnIncome"));
    MoneyCard::line(body, QStringLiteral("Ставка"), ratesText(estimate.rate, estimate.rateParts),
                    QStringLiteral("usnRate"));
    MoneyCard::line(body, QStringLiteral("Налог до уменьшения"), moneyText(estimate.tax),
                    QStringLiteral("usnTax"));
    MoneyCard::line(body, QStringLiteral("Страховые взносы уплачено"), moneyText(estimate.contributions),
                    QStringLiteral("usnContributions"));
    MoneyCard::line(body, QStringLiteral("Принято к уменьшению"), moneyText(estimate.reduction),
                    QStringLiteral("usnReduction"));
    // Without employees the cap is the whole tax, and the note about employees would not be true.
    if (estimate.reductionCapped && hasEmployees)
        body->addWidget(
            MoneyCard::note(QStringLiteral("С работниками налог уменьшается не более чем наполовину."),
                            AppTheme::errorTone, QStringLiteral("usnCapped")));
    // The divider separates the breakdown from the payable line that closes the card.
    body->addWidget(makeDivider(Qt::Horizontal));
    MoneyCard::line(body, QStringLiteral("Налог к уплате (предварительно)"), moneyText(estimate.payable),
                    QStringLiteral("usnPayable"), true);
    return frame;
}

QWidget* usnExpenseCard(const std::function<UsnExpenseEstimate()>& estimateOf)
{
    const QString title = QStringLiteral("УСН «Доходы минус расходы» — предварительный расчёт");
    UsnExpenseEstimate estimate;
    try {
        estimate = estimateOf();
    } catch (const UserError& error) {
        return failureCard(QStringLiteral("usnExpenseCard"), title, error.message());
    }
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("usnExpenseCard"), body);
    body->addLayout(MoneyCard::heading(title));
    MoneyCard::line(body, QStringLiteral("Доходы"), moneyText(estimate.income), QStringLiteral("usnxIncome"));
    MoneyCard::line(body, QStringLiteral("Товары проданы и оплачены поставщику"),
                    moneyText(estimate.goodsRecognised), QStringLiteral("usnxGoods"));
    // Goods sold but not in the expenses are of two kinds: a debt to a supplier, which becomes an expense
    // once paid, and goods that came without a purchase document (opening stock), which never do.
    if (estimate.pendingGoodsMoney() > Money())
        body->addWidget(
            MoneyCard::note(QStringLiteral("Ещё ") + moneyText(estimate.pendingGoodsMoney()) +
                                QStringLiteral(" нельзя учесть: товар продан, но поставщику не оплачен"),
                            AppTheme::errorTone, QStringLiteral("usnxPending")));
    // Both goods notes appear only for amounts strictly above Money(). The pending note uses the
    // error tone, while the opening-stock note is muted.
    if (estimate.goodsWithoutDocument > Money())
        body->addWidget(MoneyCard::note(
            QStringLiteral("Товар на ") + moneyText(estimate.goodsWithoutDocument) +
                QStringLiteral(" продан без документа поступления (начальные остатки): в расходы он не входит"),
            AppTheme::mutedTone, QStringLiteral("usnxWithoutDocument")));
    MoneyCard::line(body, QStringLiteral("Прочие оплаченные расходы"), moneyText(estimate.otherExpenses),
                    QStringLiteral("usnxOther"));
    // The contributions line and the carried-loss line appear only when their minor units are
    // non-zero, so a zero amount leaves no line rather than showing a zero.
    if (estimate.contributions.minor() != 0)
        MoneyCard::line(body, QStringLiteral("Страховые взносы уплачено"), moneyText(estimate.contributions),
                        QStringLiteral("usnxContributions"));
    body->addWidget(makeDivider(Qt::Horizontal));
    MoneyCard::line(body, QStringLiteral("Принято к расходам"), moneyText(estimate.recognisedExpensesMoney()),
                    QStringLiteral("usnxRecognised"));
    if (estimate.lossCarriedIn.minor() != 0)
        MoneyCard::line(body, QStringLiteral("Убыток прошлых лет"), moneyText(estimate.lossCarriedIn),
                        QStringLiteral("usnxLossCarried"));
    // The card does no arithmetic of its own. The base, the taxes and the total all come from the
    // estimate's methods.
    MoneyCard::line(body, QStringLiteral("Налоговая база"), moneyText(estimate.taxBaseMoney()),
                    QStringLiteral("usnxBase"));
    // The label includes the rate text, for example "Налог 15 %", or with a mid-period change
    // "Налог 15 % → 10 % с <day>".
    MoneyCard::line(body, QStringLiteral("Налог ") + ratesText(estimate.rate, estimate.rateParts),
                    moneyText(estimate.ordinaryTaxMoney()), QStringLiteral("usnxOrdinary"));
    // The minimum tax is always listed, with minimumRate shown without decimals.
    MoneyCard::line(body,
                    QStringLiteral("Минимальный налог ") + rateText(estimate.minimumRate) +
                        QStringLiteral(" % с дохода"),
                    moneyText(estimate.minimumTaxMoney()), QStringLiteral("usnxMinimum"));
    body->addWidget(makeDivider(Qt::Horizontal));
    // minimumTaxApplies chooses the wording of the due line, while taxMoney gives its amount in
    // either case.
    QLabel* due =
        MoneyCard::line(body,
                        estimate.minimumTaxApplies() ? QStringLiteral("К уплате — минимальный налог")
                                                     : QStringLiteral("К уплате (предварительно)"),
                        moneyText(estimate.taxMoney()), QStringLiteral("usnxDue"), true);
    // The same flag is stored as the dynamic property minimumTax on the label, so it can be read
    // through QObject::property without parsing the text.
    due->setProperty("minimumTax", estimate.minimumTaxApplies());
    // The loss note is passed nullptr in place of a tone.
    if (estimate.hasLoss())
        body->addWidget(MoneyCard::note(
            QStringLiteral("За период получен убыток. Минимальный налог платится независимо от него."),
            nullptr, QStringLiteral("usnxLoss")));
    // Shown only when the count is positive; for example, 3 gives "Расходов без подтверждающего
    // документа: 3." followed by the warning sentence.
    if (estimate.undocumentedCount > 0)
        body->addWidget(MoneyCard::note(QStringLiteral("Расходов без подтверждающего документа: ") +
                                            QString::number(estimate.undocumentedCount) +
                                            QStringLiteral(". Такой расход налоговая может не принять."),
                                        AppTheme::errorTone, QStringLiteral("usnxUndocumented")));
    // This closing muted note is added on every successful card.
    body->addWidget(MoneyCard::note(QStringLiteral("Допустимость конкретного расхода определяет бухгалтер: "
                                                   "программа видит только свои документы."),
                                    AppTheme::mutedTone));
    return frame;
}

} // namespace vildo
