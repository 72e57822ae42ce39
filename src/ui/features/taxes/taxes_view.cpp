/*
 * Taxes page: a header with the period and settings buttons above a scroll area. render rebuilds
 * the scroll area's whole content every time the view model emits changed. render picks cards from
 * the stored regime: a setup prompt when none is chosen; otherwise a notice, the matching УСН
 * estimate, deadlines, patents for ПСН, the income register, the book card and the rates card.
 * Dialogs opened from cards run modally, then the page renders again. pageShown only asks the
 * model to reload. A failure while building shows its message in place of the remaining cards.
 */
#include "ui/features/taxes/taxes_view.h"

#include "core/errors.h"
#include "core/formatters.h"
#include "ui/core/app_theme.h"
#include "ui/core/decorations.h"
#include "ui/core/dialogs.h"
#include "ui/core/icons.h"
#include "ui/core/page_header.h"
#include "ui/core/snack_bar.h"
#include "ui/features/finance/date_range_dialog.h"
#include "ui/features/finance/money_card.h"
#include "ui/features/taxes/contribution_dialog.h"
#include "ui/features/taxes/patent_dialog.h"
#include "ui/features/taxes/tax_book_cards.h"
#include "ui/features/taxes/tax_estimate_cards.h"
#include "ui/features/taxes/tax_rate_dialog.h"
#include "ui/features/taxes/tax_profile_dialog.h"
#include "ui/view_models/taxes_view_model.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vildo {

namespace {

// Every day on the page uses this dd.MM.yyyy form, which the calendar's fixed date column is sized
// for.
QString taxDayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// Any form other than ooo is titled as an individual entrepreneur.
QString formTitle(BusinessForm form)
{
    return form == BusinessForm::ooo ? QStringLiteral("ООО")
                                     : QStringLiteral("Индивидуальный предприниматель");
}

// A value outside the listed regimes gets an empty title.
QString regimeTitle(TaxRegime regime)
{
    switch (regime) {
    case TaxRegime::none:
        return QStringLiteral("Не выбран");
    case TaxRegime::psn:
        return QStringLiteral("Патент (ПСН)");
    case TaxRegime::usnIncome:
        return QStringLiteral("УСН «Доходы»");
    case TaxRegime::usnIncomeExpense:
        return QStringLiteral("УСН «Доходы минус расходы»");
    }
    return {};
}

// The label is 4 pixels larger than the icon so the centred pixmap has a margin. The default 22
// gives a 26×26 label.
QLabel* iconLabel(const QString& icon, const QColor& color, int size = 22)
{
    auto* label = new QLabel;
    label->setPixmap(materialIcon(icon, color, size).pixmap(size, size));
    label->setFixedSize(size + 4, size + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TaxesView::TaxesView(TaxesViewModel& taxes, KudirPrintService* books, QWidget* parent)
    : QWidget(parent), m_taxes(taxes), m_books(books)
{
    setObjectName(QStringLiteral("taxesView"));
    // The period button's text is filled only in render, from the model's current first and last
    // days.
    m_period = new QPushButton;
    m_period->setObjectName(QStringLiteral("taxPeriod"));
    m_period->setFlat(true);
    m_period->setIcon(materialIcon(QStringLiteral("calendar_today"), AppTheme::primary()));
    connect(m_period, &QPushButton::clicked, this, &TaxesView::choosePeriod);
    auto* settings = new QPushButton(QStringLiteral("Настройка"));
    settings->setObjectName(QStringLiteral("taxSettings"));
    settings->setFlat(true);
    settings->setIcon(materialIcon(QStringLiteral("tune"), AppTheme::primary()));
    connect(settings, &QPushButton::clicked, this, &TaxesView::openProfile);

    // The subtitle is left empty here; render sets it from the profile each time.
    m_header = new PageHeader(QStringLiteral("Налоги"), {}, {m_period, settings});
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("taxesScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 0);
    layout->setSpacing(16);
    layout->addWidget(m_header);
    layout->addWidget(m_scroll, 1);
    // Every model change rebuilds all cards, so the cards keep no state of their own between
    // drawings.
    connect(&m_taxes, &TaxesViewModel::changed, this, &TaxesView::render);
}

void TaxesView::pageShown()
{
    // Drawing is not done here. It follows from the changed signal connected in the constructor.
    m_taxes.reload();
}

void TaxesView::render()
{
    m_period->setText(taxDayText(m_taxes.first().date()) + QStringLiteral(" — ") +
                      taxDayText(m_taxes.last().date()));
    // The new content is built completely before it replaces the old one at the end, so a failure
    // never leaves the scroll area empty.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("taxesContent"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    // The column is capped at 900 pixels. Its stretch factor of 100 against the right stretch's 1
    // lets it take nearly all width up to that cap, and any wider window leaves the extra space on
    // the right.
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget;
    columnWidget->setMaximumWidth(900);
    columnWidget->setLayout(column);
    centred->addWidget(columnWidget, 100);
    centred->addStretch(1);

    // Any exception from the profile or from a card's model call stops the remaining cards. Cards
    // already added stay in the column, and the message is added below them in the error tone.
    try {
        const TaxProfile profile = m_taxes.profile();
        // Stretches of 1 above and 2 below place the prompt a little above the vertical middle.
        if (profile.taxRegime == TaxRegime::none) {
            m_header->setSubtitle(QStringLiteral("Выберите налоговый режим"));
            column->addStretch(1);
            column->addWidget(prompt());
            column->addStretch(2);
        } else {
            m_header->setSubtitle(formTitle(profile.businessForm) + QStringLiteral(" · ") +
                                  regimeTitle(profile.taxRegime));
            column->addWidget(notice());
            // At most one estimate card appears, because only the two УСН regimes have one.
            if (profile.taxRegime == TaxRegime::usnIncome)
                column->addWidget(usnIncomeCard());
            if (profile.taxRegime == TaxRegime::usnIncomeExpense)
                column->addWidget(usnExpenseCard());
            // calendarCard returns null when there are no deadlines, and the card is then left
            // out.
            if (QWidget* deadlines = calendarCard())
                column->addWidget(deadlines);
            if (profile.taxRegime == TaxRegime::psn)
                column->addWidget(patentsCard());
            column->addWidget(incomeCard());
            // The book card needs a print service, since both of its actions dereference m_books.
            // It is not shown for ПСН.
            if (m_books && profile.taxRegime != TaxRegime::psn)
                column->addWidget(kudirBookCard(m_taxes.bookYear(), [this] { saveKudirPdf(); },
                                                [this] { printKudir(); }));
            column->addWidget(taxRatesCard(m_taxes.taxParameters(), [this] { openTaxRate(); }));
            column->addStretch(1);
        }
    } catch (const std::exception& error) {
        auto* failure = new QLabel(QString::fromUtf8(error.what()));
        failure->setObjectName(QStringLiteral("taxesFailure"));
        failure->setWordWrap(true);
        AppTheme::setTone(failure, AppTheme::errorTone);
        column->addWidget(failure);
        column->addStretch(1);
    }
    // The old content goes later: the button that asked for this drawing may be inside it.
    if (QWidget* old = m_scroll->takeWidget()) {
        // hide takes the old content off screen at once. deleteLater waits until control returns
        // to the event loop, so the handler that called render finishes on live widgets.
        old->hide();
        old->deleteLater();
    }
    // The scroll area takes ownership of the new content.
    m_scroll->setWidget(content);
}

// Buttons inside the cards open their dialogs from the event loop (queued): saving redraws the page,
// and the old cards, the clicked button among them, may go while a dialog runs its own loop.

QWidget* TaxesView::prompt()
{
    // The box is centred by render's stretches, not by its own layout.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("taxPrompt"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    auto* icon = iconLabel(QStringLiteral("receipt_long"), AppTheme::primary(), 64);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("Укажите форму бизнеса и налоговый режим —\n"
                                           "программа начнёт готовить регистры для бухгалтера."));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto* configure = new QPushButton(QStringLiteral("Настроить"));
    configure->setObjectName(QStringLiteral("configureTaxes"));
    connect(configure, &QPushButton::clicked, this, &TaxesView::openProfile, Qt::QueuedConnection);
    layout->addWidget(configure, 0, Qt::AlignHCenter);
    return box;
}

QWidget* TaxesView::notice()
{
    QVBoxLayout* body = nullptr;
    // MoneyCard::make returns the card frame and fills body with the layout that the card's
    // contents go into.
    QFrame* frame = MoneyCard::make(QStringLiteral("taxNotice"), body);
    frame->setProperty("tint", true);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(QStringLiteral("info"), AppTheme::primary()), 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Предварительный расчёт. Перед отправкой проверьте данные с "
                                           "бухгалтером или налоговым консультантом."));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    body->addLayout(row);
    return frame;
}

QWidget* TaxesView::usnIncomeCard()
{
    // The estimate is passed as a function, so the card computes it itself. hasEmployees is read
    // from the profile at drawing time, and the contribution action opens the dialog through the
    // page.
    return vildo::usnIncomeCard([this] { return m_taxes.usnIncomeEstimate(); }, m_taxes.profile().hasEmployees,
                                [this] { openContribution(); });
}

QWidget* TaxesView::usnExpenseCard()
{
    return vildo::usnExpenseCard([this] { return m_taxes.usnExpenseEstimate(); });
}

QWidget* TaxesView::calendarCard()
{
    // No deadlines means no card. render checks for the null result.
    const QList<TaxDeadline> deadlines = m_taxes.calendar();
    if (deadlines.isEmpty())
        return nullptr;
    const QDate today = m_taxes.today();
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("taxCalendarCard"), body);
    body->addLayout(MoneyCard::heading(QStringLiteral("Налоговый календарь")));
    for (const TaxDeadline& deadline : deadlines) {
        // Negative values mean the day has passed, as the branches below show.
        const qint64 left = deadline.daysLeft(today);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("deadlineRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        QLabel* icon = nullptr;
        // There are three states: already passed in the error colour, 0 to 14 days in the warning
        // colour, later in muted grey. So 14 days left counts as soon and 15 as later. The "state"
        // property carries the same three-way choice.
        if (left < 0) {
            icon = iconLabel(QStringLiteral("event_busy"), AppTheme::error());
            icon->setProperty("state", QStringLiteral("passed"));
        } else if (left <= 14) {
            icon = iconLabel(QStringLiteral("notifications_active"), AppTheme::warning());
            icon->setProperty("state", QStringLiteral("soon"));
        } else {
            icon = iconLabel(QStringLiteral("event"), AppTheme::muted());
            icon->setProperty("state", QStringLiteral("later"));
        }
        icon->setObjectName(QStringLiteral("deadlineIcon"));
        layout->addWidget(icon, 0, Qt::AlignTop);
        // Text lines start level with the middle of the icon.
        auto* date = new QLabel(taxDayText(deadline.date));
        date->setObjectName(QStringLiteral("deadlineDate"));
        date->setContentsMargins(0, 4, 0, 0);
        // The date column is sized to eleven characters, one digit wider than a dd.MM.yyyy day, so
        // all dates line up whatever the digit widths of the font.
        date->setFixedWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")));
        layout->addWidget(date, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 4, 0, 0);
        texts->setSpacing(2);
        auto* title = new QLabel(deadline.title);
        title->setObjectName(QStringLiteral("deadlineTitle"));
        title->setWordWrap(true);
        texts->addWidget(title);
        if (!deadline.note.isEmpty())
            texts->addWidget(
                MoneyCard::note(deadline.note, AppTheme::mutedTone, QStringLiteral("deadlineNote")));
        texts->addStretch(1);
        layout->addLayout(texts, 1);
        // The countdown appears only in the same 0–14 window as the warning icon. A deadline due
        // today reads "через 0 дн.".
        if (left >= 0 && left <= 14) {
            auto* soon =
                new QLabel(QStringLiteral("через ") + QString::number(left) + QStringLiteral(" дн."));
            soon->setObjectName(QStringLiteral("deadlineDays"));
            soon->setContentsMargins(0, 4, 0, 0);
            AppTheme::setTone(soon, AppTheme::warningTone);
            layout->addWidget(soon, 0, Qt::AlignTop);
        }
        body->addWidget(row);
    }
    body->addWidget(
        MoneyCard::note(QStringLiteral("Сроки приведены по общим правилам и без учёта праздничных "
                                       "дней и региональных особенностей — сверьтесь с бухгалтером."),
                        AppTheme::mutedTone));
    return frame;
}

QWidget* TaxesView::patentsCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("patentsCard"), body);
    // This button is connected as queued, like the prompt's, because openPatent ends in render,
    // which replaces this card.
    QPushButton* add =
        taxCardButton(QStringLiteral("Патент"), QStringLiteral("add"), QStringLiteral("addPatent"));
    connect(add, &QPushButton::clicked, this, &TaxesView::openPatent, Qt::QueuedConnection);
    body->addLayout(MoneyCard::heading(QStringLiteral("Патенты"), add));
    const QList<PatentStatus> patents = m_taxes.patentStatuses();
    // With no patents the card shows only its heading and an invitation, with no rows.
    if (patents.isEmpty()) {
        body->addWidget(
            MoneyCard::note(QStringLiteral("Добавьте патент, чтобы вести книгу доходов и следить за "
                                           "лимитом."),
                            AppTheme::mutedTone, QStringLiteral("noPatents")));
        return frame;
    }
    for (const PatentStatus& patent : patents) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("patentRow"));
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(4);
        auto* head = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The number is appended only when there is one, so a patent without a number shows just
        // its name.
        QString name = patent.name;
        if (!patent.number.isEmpty())
            name += QStringLiteral(" · ") + patent.number;
        auto* title = new QLabel(name);
        title->setObjectName(QStringLiteral("patentTitle"));
        title->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(MoneyCard::note(taxDayText(patent.validFrom.date()) + QStringLiteral(" — ") +
                                             taxDayText(patent.validTo.date()),
                                         AppTheme::mutedTone));
        head->addLayout(texts, 1);
        auto* income = new QLabel(moneyText(patent.income));
        income->setObjectName(QStringLiteral("patentIncome"));
        head->addWidget(income, 0, Qt::AlignTop);
        layout->addLayout(head);

        const double percent = patent.limitUsedPercent();
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("patentBar"));
        bar->setTextVisible(false);
        // The 0–1000 range shows tenths of a percent. For example, 83.46 % becomes int(834.6) =
        // 834. Values above 100 % are clamped to a full bar, and a zero limit leaves the bar
        // empty.
        bar->setRange(0, 1000);
        bar->setValue(patent.limit.minor() > 0 ? int(std::clamp(percent, 0.0, 100.0) * 10) : 0);
        // The overrun is judged on money, not on the rounded percent, so income exactly equal to
        // the limit is not over. The warning level starts at 80 %.
        const bool over = patent.income > patent.limit;
        bar->setProperty("level", over              ? QStringLiteral("error")
                                  : percent >= 80.0 ? QStringLiteral("warning")
                                                    : QStringLiteral("normal"));
        layout->addWidget(bar);
        if (over)
            layout->addWidget(
                MoneyCard::note(QStringLiteral("Лимит доходов превышен — срочно к бухгалтеру: право "
                                               "на патент теряется с начала периода"),
                                AppTheme::errorTone, QStringLiteral("patentNote")));
        else
            layout->addWidget(MoneyCard::note(QStringLiteral("Использовано ") + decimalText(percent, 1) +
                                                  QStringLiteral(" % лимита ") + moneyText(patent.limit),
                                              AppTheme::mutedTone, QStringLiteral("patentNote")));
        body->addWidget(row);
    }
    return frame;
}

QWidget* TaxesView::incomeCard()
{
    QVBoxLayout* body = nullptr;
    QFrame* frame = MoneyCard::make(QStringLiteral("incomeCard"), body);
    QPushButton* exportButton =
        taxCardButton(QStringLiteral("КУДиР в CSV"), QStringLiteral("download"), QStringLiteral("exportKudir"));
    connect(exportButton, &QPushButton::clicked, this, &TaxesView::exportKudir);
    body->addLayout(MoneyCard::heading(QStringLiteral("Доходы по дням (кассовый метод)"), exportButton));
    body->addWidget(
        MoneyCard::note(QStringLiteral("Безналичные суммы указаны по дате продажи — сверьте с датой "
                                       "зачисления в банковской выписке."),
                        AppTheme::mutedTone));
    body->addWidget(makeDivider(Qt::Horizontal));
    const QList<IncomeRegisterRow> rows = m_taxes.incomeRegister();
    if (rows.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("За период доходов нет"));
        none->setObjectName(QStringLiteral("noIncome"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 12, 0, 12);
        AppTheme::setTone(none, AppTheme::mutedTone);
        body->addWidget(none);
        return frame;
    }
    // The total covers every row, including days not listed below.
    Money total;
    for (const IncomeRegisterRow& row : rows)
        total = total + row.totalMoney();
    // The loop draws the last `shown` rows from the end backwards. For example, with 40 rows and a
    // limit of 10, indices 39 down to 30 are drawn.
    const qsizetype shown = std::min<qsizetype>(rows.size(), kIncomeDaysShown);
    for (qsizetype i = rows.size() - 1; i >= rows.size() - shown; --i) {
        const IncomeRegisterRow& day = rows[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("incomeRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 3, 0, 3);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* date = new QLabel(taxDayText(day.date.date()));
        date->setObjectName(QStringLiteral("incomeDate"));
        texts->addWidget(date);
        QString split =
            QStringLiteral("нал. ") + day.cash.format() + QStringLiteral(" · безнал. ") + day.card.format();
        // Refunds are named only on days that have them.
        if (day.refunds.minor() != 0)
            split += QStringLiteral(" · возвраты ") + day.refunds.format();
        texts->addWidget(MoneyCard::note(split, AppTheme::mutedTone, QStringLiteral("incomeSplit")));
        layout->addLayout(texts, 1);
        auto* amount = new QLabel(moneyText(day.totalMoney()));
        amount->setObjectName(QStringLiteral("incomeAmount"));
        layout->addWidget(amount);
        body->addWidget(row);
    }
    body->addWidget(makeDivider(Qt::Horizontal));
    MoneyCard::line(body, QStringLiteral("Итого за период"), moneyText(total), QStringLiteral("incomeTotal"),
                    true);
    return frame;
}

void TaxesView::choosePeriod()
{
    // The picker's upper bound is tomorrow relative to the model's today, not the system clock.
    const QDate tomorrow = m_taxes.today().addDays(1);
    DateRangeDialog picker(m_taxes.first().date(), m_taxes.last().date(), QDate(2020, 1, 1), tomorrow, this);
    if (Dialogs::exec(picker) != QDialog::Accepted)
        return;
    // Both picked days are passed as the start of the day. The model's changed signal then redraws
    // the page with the new period.
    m_taxes.setPeriod(QDateTime(picker.first(), QTime(0, 0)), QDateTime(picker.last(), QTime(0, 0)));
}

void TaxesView::openProfile()
{
    // The try covers both building and running the dialog. render follows in every case, whether
    // the owner saved, cancelled or an error was shown.
    try {
        TaxProfileDialog dialog(m_taxes, this);
        Dialogs::exec(dialog);
    } catch (const std::exception& error) {
        showError(this, error);
    }
    render();
}

void TaxesView::openContribution()
{
    // The page is redrawn after the dialog, whatever it returned.
    ContributionDialog dialog(m_taxes, this);
    Dialogs::exec(dialog);
    render();
}

void TaxesView::openPatent()
{
    PatentDialog dialog(m_taxes, this);
    Dialogs::exec(dialog);
    render();
}

void TaxesView::exportKudir()
{
    // A year's book takes a while to read: the window keeps drawing, and the button waits for the file.
    QPointer<QPushButton> button = findChild<QPushButton*>(QStringLiteral("exportKudir"));
    // The button is found by object name because render may have rebuilt the cards since the
    // click.
    if (button)
        button->setEnabled(false);
    // The callbacks may run after the page or its cards are gone. A QPointer becomes null when its
    // object is deleted, so each is checked before use. A rebuilt card's new button is enabled
    // already.
    QPointer<TaxesView> page = this;
    // Both callbacks share this lambda. The message is the file path on success and the error text
    // on failure.
    const auto finished = [page, button](const QString& message, bool failed) {
        if (button)
            button->setEnabled(true);
        if (!page)
            return;
        if (failed)
            showError(page, message);
        else
            showSuccess(page, QStringLiteral("КУДиР выгружена: ") + message);
    };
    m_taxes.exportKudirInBackground([finished](const QString& path) { finished(path, false); },
                                    [finished](const QString& message) { finished(message, true); });
}

void TaxesView::saveKudirPdf()
{
    // The override cursor is restored in both branches before any message appears. Each set must
    // be matched by a restore, or the wait cursor would persist.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // m_books is dereferenced without a check. This action is reachable only from the book
        // card, which render adds only when m_books is set.
        const QString path = m_taxes.saveKudirPdf(*m_books);
        QApplication::restoreOverrideCursor();
        showSuccess(this, QStringLiteral("Книга учёта сохранена: ") + path);
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        showError(this, error);
    }
}

void TaxesView::printKudir()
{
    try {
        // The same reasoning applies here: only the book card, present when m_books is set, calls
        // this method.
        m_taxes.printKudir(*m_books);
    } catch (const std::exception& error) {
        showError(this, error);
    }
}

void TaxesView::openTaxRate()
{
    // As with the other dialogs, the page renders again after the rate dialog closes.
    TaxRateDialog dialog(m_taxes, this);
    Dialogs::exec(dialog);
    render();
}

} // namespace vildo
