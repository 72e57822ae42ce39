/*
 * Builds two cards for the taxes page from plain data and callbacks: the year's
 * income-and-expenses book, with a PDF action and an optional print action, and a list of dated
 * rates and limits with a button to add a regional rate. Both cards use MoneyCard's frame, heading
 * and note helpers. Every action button runs its callback queued through flatButton.
 */
#include "ui/features/taxes/tax_book_cards.h"

#include "ui/core/app_theme.h"
#include "ui/core/icons.h"
#include "ui/features/finance/money_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vildo {

namespace {

// The callback is captured by value, so it stays valid after the caller's std::function is gone.
QPushButton* flatButton(const QString& text, const QString& icon, const QString& name,
                        const std::function<void()>& run)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setIcon(materialIcon(icon, AppTheme::primary()));
    // Queued: what the button does redraws the page, and the button with it.
    QObject::connect(button, &QPushButton::clicked, button, [run] { run(); }, Qt::QueuedConnection);
    return button;
}

} // namespace

QWidget* kudirBookCard(int year, const std::function<void()>& savePdf, const std::function<void()>& print)
{
    // body starts null and is used only after MoneyCard::make; every later line relies on make
    // setting it.
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("kudirBookCard"), body);
    body->addLayout(MoneyCard::heading(QStringLiteral("Книга учёта доходов и расходов за %1 год").arg(year)));
    body->addWidget(MoneyCard::note(
        QStringLiteral("Титульный лист, раздел I с итогами по кварталам и раздел для вашего объекта "
                       "налогообложения. Суммы те же, что в расчёте выше."),
        AppTheme::mutedTone));
    auto* actions = new QHBoxLayout;
    actions->addWidget(flatButton(QStringLiteral("Сохранить PDF"), QStringLiteral("picture_as_pdf"),
                                  QStringLiteral("saveKudirPdf"), savePdf));
    // An empty print function leaves the print button out, so the card then offers only "Сохранить
    // PDF".
    if (print)
        actions->addWidget(
            flatButton(QStringLiteral("Печать"), QStringLiteral("print"), QStringLiteral("printKudir"), print));
    actions->addStretch(1);
    body->addLayout(actions);
    return frame;
}

QWidget* taxRatesCard(const QList<TaxParameterEntry>& entries, const std::function<void()>& add)
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("taxRatesCard"), body);
    body->addLayout(MoneyCard::heading(
        QStringLiteral("Ставки и лимиты"),
        flatButton(QStringLiteral("Ставка региона"), QStringLiteral("add"), QStringLiteral("addTaxRate"), add)));
    // Each entry becomes one row: the title of its kind, a line "с <from>" with " по <to>" added
    // only when validTo is valid, the owner mark, and the value on the right.
    for (const TaxParameterEntry& entry : entries) {
        QString days = QStringLiteral("с ") + entry.validFrom.toString(QStringLiteral("dd.MM.yyyy"));
        if (entry.validTo.isValid())
            days += QStringLiteral(" по ") + entry.validTo.toString(QStringLiteral("dd.MM.yyyy"));
        days += entry.ownerSet ? QStringLiteral(" · задано вами") : QStringLiteral(" · по умолчанию");
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new QLabel(taxParameterTitle(entry.kind)));
        texts->addWidget(MoneyCard::note(days, AppTheme::mutedTone));
        row->addLayout(texts, 1);
        auto* value = new QLabel(entry.valueText());
        // The object name carries the entry id, so for example id 7 gives taxRateValue7, and each
        // value label can be found separately.
        value->setObjectName(QStringLiteral("taxRateValue%1").arg(entry.id));
        row->addWidget(value);
        body->addLayout(row);
    }
    body->addWidget(MoneyCard::note(QStringLiteral("Значения по умолчанию — федеральные. Новое значение "
                                                   "действует с выбранного дня; расчёт берёт ставку каждого дня."),
                                    AppTheme::mutedTone));
    return frame;
}

} // namespace vildo
