#include "data/services/kudir_print_service.h"

#include "data/services/pdf_canvas.h"
#include "data/services/pdf_flow.h"

#include <QFontMetricsF>

#include <algorithm>

namespace vildo {

namespace {

// The flow's own margins. The band given to PdfFlow starts 22 points lower, for the continuation
// line and its rule at +14, and ends 16 points higher, for the 10-point footer line.
constexpr double kBookMargin = 28;
constexpr double kBookHairline = 0.5;

// Fixed day.month.year format, independent of locale, used for every date in the book and in the
// job name.
QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString amountText(const Money& amount)
{
    return amount.format();
}

// A table column: its heading, its share of the width relative to the other weights, and the
// alignment of body cells; head and centred rows ignore the alignment.
struct Column
{
    QString title;
    double weight;
    Qt::Alignment align;
};

class BookLayout
{
public:
    // The flow's band here is fixed and does not depend on the fonts, so the fonts can be set in
    // the body after m_flow is built.
    BookLayout(QPainter& painter, const KudirBook& book, const PageFormat& format, const PrintingService& printing)
        : m_painter(painter), m_book(book), m_format(format), m_width(format.width - 2 * kBookMargin),
          m_flow(kBookMargin, kBookMargin + 22, format.height - kBookMargin - 16)
    {
        const auto sized = [&](bool bold, double points) {
            QFont font = printing.font(bold);
            font.setPointSizeF(points);
            return font;
        };
        m_body = sized(false, 9);
        m_bold = sized(true, 9);
        m_cell = sized(false, 8);
        m_head = sized(true, 7.5);
        m_small = sized(false, 7);
        m_title = sized(true, 14);
        m_section = sized(true, 11);
    }

    QByteArray render(PdfCanvas& canvas)
    {
        titlePage();
        sectionOne();
        if (m_book.withExpenses())
            sectionThree();
        else if (m_book.regime == TaxRegime::usnIncome)
            sectionFour();
        // The continuation and footer draw in fixed 12- and 10-point boxes, which must stay inside
        // the 22 and 16 points reserved in the constructor. The counter is right-aligned over the
        // full width and the notice is left-aligned in all but the last 80 points, on the same
        // line.
        return m_flow.render(
            canvas,
            [this](QPainter& painter, int, int) {
                text(painter, m_small, QRectF(kBookMargin, kBookMargin, m_width, 12), Qt::AlignLeft,
                     KudirPrintService::jobName(m_book) + QStringLiteral(" — продолжение"));
                painter.fillRect(QRectF(kBookMargin, kBookMargin + 14, m_width, kBookHairline), Qt::gray);
            },
            [this](QPainter& painter, int page, int pages) {
                text(painter, m_small, QRectF(kBookMargin, m_format.height - kBookMargin - 10, m_width, 10),
                     Qt::AlignRight, QStringLiteral("лист %1 из %2").arg(page).arg(pages));
                text(painter, m_small, QRectF(kBookMargin, m_format.height - kBookMargin - 10, m_width - 80, 10),
                     Qt::AlignLeft, QStringLiteral("Предварительный расчёт: проверьте с бухгалтером"));
            });
    }

private:
    double heightOf(const QFont& font, double width, const QString& value) const
    {
        return wrappedTextHeight(font, m_painter.device(), width, value);
    }
    static void text(QPainter& painter, const QFont& font, const QRectF& rect, Qt::Alignment align,
                     const QString& value)
    {
        drawWrappedText(painter, font, rect, align, value);
    }
    void paragraph(const QFont& font, const QString& value, Qt::Alignment align = Qt::AlignLeft)
    {
        const double height = heightOf(font, m_width, value);
        m_flow.content(height, [this, font, value, align, height](QPainter& painter, double top) {
            text(painter, font, QRectF(kBookMargin, top, m_width, height), align, value);
        });
    }
    // A block as tall as what is left of the first page, so what follows starts a page of its own.
    void pageBreakAfterTitle(double used)
    {
        // rest runs from kBookMargin down to the footer reserve, less what the title used and 2
        // points of slack. For example, a page 842 points tall with 500 used gives 842 − 28 − 16 −
        // 28 − 500 − 2 = 268. Nothing is queued when the title already fills the page, and used
        // must count every block and space the title added.
        const double rest = m_format.height - kBookMargin - 16 - kBookMargin - used - 2;
        if (rest > 0)
            m_flow.content(rest, [](QPainter&, double) {});
    }

    // Label in a 190-point column, bold value from 202 points on, with a hairline under the value
    // 6 points above the row's foot. The row is the taller text plus 8, and its height goes into
    // used so the page filler stays correct.
    void labelled(const QString& label, const QString& value, double& used)
    {
        constexpr double labelWidth = 190;
        constexpr double valueLeft = labelWidth + 12;
        const double height =
            std::max(heightOf(m_body, labelWidth, label), heightOf(m_bold, m_width - valueLeft, value)) + 8;
        used += height;
        m_flow.content(height, [=, this](QPainter& painter, double top) {
            text(painter, m_body, QRectF(kBookMargin, top, labelWidth, height), Qt::AlignLeft, label);
            text(painter, m_bold, QRectF(kBookMargin + valueLeft, top, m_width - valueLeft, height),
                 Qt::AlignLeft, value);
            painter.fillRect(QRectF(kBookMargin + valueLeft, top + height - 6, m_width - valueLeft, kBookHairline),
                             Qt::black);
        });
    }

    // add queues a centred paragraph and a space and counts both in used. Patent books name the
    // patent system. Whole-year books print "на <year> год" and others print the date range. An
    // empty INN or address prints a dash.
    void titlePage()
    {
        const int year = m_book.first.year();
        const bool patent = m_book.regime == TaxRegime::psn;
        double used = 0;
        const auto add = [&](const QFont& font, const QString& value, double space) {
            used += heightOf(font, m_width, value) + space;
            paragraph(font, value, Qt::AlignHCenter);
            m_flow.space(space);
        };
        // A block, not a space: spaces vanish at the top of a page.
        m_flow.content(60, [](QPainter&, double) {});
        used += 60;
        add(m_title, QStringLiteral("КНИГА"), 6);
        add(m_section,
            patent ? QStringLiteral("учёта доходов индивидуальных предпринимателей, применяющих патентную "
                                    "систему налогообложения")
                   : QStringLiteral("учёта доходов и расходов организаций и индивидуальных "
                                    "предпринимателей, применяющих упрощённую систему налогообложения"),
            10);
        add(m_section,
            m_book.wholeYear() ? QStringLiteral("на %1 год").arg(year)
                               : QStringLiteral("за период с %1 по %2").arg(dayText(m_book.first),
                                                                            dayText(m_book.last)),
            40);
        labelled(QStringLiteral("Налогоплательщик (наименование организации / фамилия, имя, отчество "
                                "индивидуального предпринимателя)"),
                 m_book.taxpayer, used);
        labelled(QStringLiteral("Идентификационный номер налогоплательщика (ИНН)"),
                 m_book.inn.isEmpty() ? QStringLiteral("—") : m_book.inn, used);
        labelled(QStringLiteral("Объект налогообложения"),
                 m_book.withExpenses() ? QStringLiteral("доходы, уменьшенные на величину расходов")
                 : patent              ? QStringLiteral("патентная система налогообложения")
                                       : QStringLiteral("доходы"),
                 used);
        labelled(QStringLiteral("Единица измерения"), QStringLiteral("руб."), used);
        labelled(QStringLiteral("Адрес места нахождения организации (места жительства индивидуального "
                                "предпринимателя)"),
                 m_book.address.isEmpty() ? QStringLiteral("—") : m_book.address, used);
        m_flow.space(30);
        used += 30;
        const QString notice = QStringLiteral(
            "Предварительный расчёт по данным программы. Перед подачей проверьте книгу с бухгалтером или "
            "налоговым консультантом.");
        // The notice is counted in used but has no space after it, so the filler follows it
        // directly.
        used += heightOf(m_small, m_width, notice);
        paragraph(m_small, notice);
        pageBreakAfterTitle(used);
    }

    QList<double> widthsOf(const QList<Column>& columns) const
    {
        double weights = 0;
        for (const Column& column : columns)
            weights += column.weight;
        QList<double> widths;
        for (const Column& column : columns)
            widths << m_width * column.weight / weights;
        return widths;
    }

    // Row height is the tallest cell wrapped to its width less 6, plus 3 points of padding top and
    // bottom. Head rows use the small bold head font, and bold selects total rows. Head and
    // centred rows centre every cell both ways; other rows follow each column's alignment.
    void row(const QList<Column>& columns, const QStringList& cells, bool head, bool bold = false,
             bool centred = false)
    {
        const QFont& font = head ? m_head : (bold ? m_bold : m_cell);
        const QList<double> widths = widthsOf(columns);
        double height = 0;
        for (qsizetype i = 0; i < columns.size(); ++i)
            height = std::max(height, heightOf(font, widths[i] - 6, cells.value(i)));
        height += 6;
        const auto draw = [=, this](QPainter& painter, double top) {
            double x = kBookMargin;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QRectF cell(x, top, widths[i], height);
                if (head)
                    painter.fillRect(cell, QColor(235, 235, 235));
                painter.setPen(QPen(Qt::black, kBookHairline));
                painter.drawRect(cell);
                text(painter, font, cell.adjusted(3, 3, -3, -3),
                     head || centred ? Qt::AlignHCenter | Qt::AlignVCenter : columns[i].align, cells.value(i));
                x += widths[i];
            }
        };
        if (head)
            m_flow.tableHead(height, draw);
        else
            m_flow.tableRow(height, draw);
    }

    // Leaves number and document empty, puts the label under the description column and adds the
    // expense cell only when the book has expenses, so the cell count matches sectionOne's
    // columns.
    QStringList totalCells(const QString& label, const KudirTotals& totals) const
    {
        QStringList cells{QString(), QString(), label, amountText(totals.income)};
        if (m_book.withExpenses())
            cells << amountText(totals.expense);
        return cells;
    }

    void sectionOne()
    {
        paragraph(m_section, QStringLiteral("I. Доходы и расходы"), Qt::AlignHCenter);
        m_flow.space(8);
        QList<Column> columns{{QStringLiteral("№ п/п"), 0.6, Qt::AlignHCenter},
                              {QStringLiteral("Дата и номер первичного документа"), 2.2, Qt::AlignLeft},
                              {QStringLiteral("Содержание операции"), 3.4, Qt::AlignLeft},
                              {QStringLiteral("Доходы, учитываемые при исчислении налоговой базы"), 1.6,
                               Qt::AlignRight}};
        if (m_book.withExpenses())
            columns.append({QStringLiteral("Расходы, учитываемые при исчислении налоговой базы"), 1.6,
                            Qt::AlignRight});
        QStringList heads;
        for (const Column& column : columns)
            heads << column.title;
        row(columns, heads, true);
        // A row of column numbers, 1 to 4 or 1 to 5 with expenses, drawn centred under the head.
        QStringList numbers;
        for (qsizetype i = 0; i < columns.size(); ++i)
            numbers << QString::number(i + 1);
        row(columns, numbers, false, false, true);

        const bool year = m_book.wholeYear();
        int quarter = 1;
        // quarter only moves forward. Each call closes every quarter below next, printing that
        // quarter's own total and, from the second quarter on, the total since the year's start. A
        // line dated in August gives next = (8 − 1) / 3 + 1 = 3, which closes quarters 1 and 2
        // first. Lines are therefore expected in date order.
        const auto closeQuartersBefore = [&](int next) {
            for (; quarter < next; ++quarter) {
                row(columns, totalCells(QStringLiteral("Итого за ") + quarterTitle(quarter),
                                        m_book.quarter(quarter)),
                    false, true);
                if (quarter > 1)
                    row(columns, totalCells(QStringLiteral("Итого за ") + cumulativeTitle(quarter),
                                            m_book.through(quarter)),
                        false, true);
            }
        };
        for (const KudirBookLine& line : m_book.lines) {
            // Quarter totals appear only for a whole-year book; a shorter period gets a single
            // total at the end.
            if (year)
                closeQuartersBefore((line.date.month() - 1) / 3 + 1);
            QStringList cells{QString::number(line.number), dayText(line.date) + QStringLiteral(", ") + line.document,
                              line.description, line.hasIncome ? amountText(line.income) : QString()};
            if (m_book.withExpenses())
                cells << (line.hasExpense ? amountText(line.expense) : QString());
            row(columns, cells, false);
        }
        if (year) {
            // Passing 5 closes every remaining quarter through the fourth, so quarters without
            // lines still get their total rows.
            closeQuartersBefore(5);
        } else {
            // For a part-year book the period total is summed here from the lines rather than
            // taken from the book's quarter totals.
            KudirTotals total;
            for (const KudirBookLine& line : m_book.lines) {
                total.income = total.income + line.income;
                total.expense = total.expense + line.expense;
            }
            row(columns, totalCells(QStringLiteral("Итого за период"), total), false, true);
        }
        // The summary under the table is printed only for books with expenses: income, expenses,
        // tax base and the year's loss.
        if (m_book.withExpenses()) {
            m_flow.space(12);
            const KudirTotals total = m_book.total();
            paragraph(m_bold, QStringLiteral("Справка к разделу I"));
            paragraph(m_body, QStringLiteral("Доходы: ") + amountText(total.income) + QStringLiteral(" руб.; расходы: ") +
                                  amountText(total.expense) + QStringLiteral(" руб.; налоговая база: ") +
                                  amountText(m_book.taxBase()) + QStringLiteral(" руб.; убыток: ") +
                                  amountText(m_book.lossOfYear()) + QStringLiteral(" руб."));
        }
    }

    void sectionThree()
    {
        m_flow.space(18);
        paragraph(m_section, QStringLiteral("III. Расчёт суммы убытка, уменьшающей налоговую базу"),
                  Qt::AlignHCenter);
        m_flow.space(8);
        const QList<Column> columns{{QStringLiteral("Наименование показателя"), 5, Qt::AlignLeft},
                                    {QStringLiteral("Сумма, руб."), 1.6, Qt::AlignRight}};
        row(columns, {columns[0].title, columns[1].title}, true);
        Money earlier;
        // earlier sums the prior years' losses for the subtotal row that follows them.
        for (const KudirLossYear& loss : m_book.priorLosses) {
            row(columns, {QStringLiteral("Убыток за %1 год, не перенесённый на начало года").arg(loss.year),
                          amountText(loss.loss)},
                false);
            earlier = earlier + loss.loss;
        }
        row(columns, {QStringLiteral("Сумма убытков прошлых лет, не перенесённых на начало года"),
                      amountText(earlier)},
            false, true);
        row(columns, {QStringLiteral("Сумма убытка, уменьшающая налоговую базу за этот год"),
                      amountText(m_book.lossCarriedIn())},
            false);
        row(columns, {QStringLiteral("Сумма убытка за этот год"), amountText(m_book.lossOfYear())}, false);
        row(columns, {QStringLiteral("Остаток убытка, переносимый на будущие годы"),
                      amountText(m_book.lossLeftForLater())},
            false, true);
    }

    void sectionFour()
    {
        m_flow.space(18);
        paragraph(m_section, QStringLiteral("IV. Расходы, уменьшающие сумму налога (п. 3.1 ст. 346.21 НК РФ)"),
                  Qt::AlignHCenter);
        m_flow.space(8);
        const QList<Column> columns{
            {QStringLiteral("№ п/п"), 0.6, Qt::AlignHCenter},
            {QStringLiteral("Дата и номер первичного документа"), 2.6, Qt::AlignLeft},
            {QStringLiteral("Период, за который уплачено"), 1.2, Qt::AlignLeft},
            {QStringLiteral("Страховые взносы"), 1.5, Qt::AlignRight},
            {QStringLiteral("Пособия по временной нетрудоспособности"), 1.5, Qt::AlignRight},
            {QStringLiteral("Итого"), 1.5, Qt::AlignRight}};
        QStringList heads;
        for (const Column& column : columns)
            heads << column.title;
        row(columns, heads, true);
        // Default Money, printed in the benefits column of every row, so each row's Итого equals
        // its contributions.
        const Money none;
        for (const KudirContributionLine& line : m_book.contributions)
            row(columns,
                {QString::number(line.number), dayText(line.date) + QStringLiteral(", ") + line.document,
                 QStringLiteral("%1 год").arg(line.date.year()), amountText(line.amount), amountText(none),
                 amountText(line.amount)},
                false);
        const auto total = [&](const QString& label, const Money& amount) {
            row(columns, {QString(), QString(), label, amountText(amount), amountText(none), amountText(amount)},
                false, true);
        };
        // For a whole year, a total per quarter and, from the second quarter on, a running total;
        // otherwise one total through quarter 4, which covers the whole period.
        if (m_book.wholeYear()) {
            for (int q = 1; q <= 4; ++q) {
                total(QStringLiteral("Итого за ") + quarterTitle(q), m_book.contributionsIn(q));
                if (q > 1)
                    total(QStringLiteral("Итого за ") + cumulativeTitle(q), m_book.contributionsThrough(q));
            }
        } else {
            total(QStringLiteral("Итого за период"), m_book.contributionsThrough(4));
        }
    }

    QPainter& m_painter;
    const KudirBook& m_book;
    PageFormat m_format;
    double m_width;
    PdfFlow m_flow;
    QFont m_body, m_bold, m_cell, m_head, m_small, m_title, m_section;
};

} // namespace

KudirPrintService::KudirPrintService(PrintingService& printing) : m_printing(printing) {}

bool KudirPrintService::print(const KudirBook& book, const PrinterSettings& chosen)
{
    // The builder lambda holds its own copy of book, so printDocument can call it with the page
    // format and printer for as long as it keeps the lambda.
    return m_printing.printDocument(
        PageFormat::a4(units::mm(20)), jobName(book),
        [this, book](const PageFormat& format, QPrinter* printer) { return build(book, format, printer); },
        chosen);
}

QByteArray KudirPrintService::build(const KudirBook& book, const PageFormat& pageFormat, QPrinter* printer) const
{
    PdfCanvas canvas(pageFormat, jobName(book), printer);
    BookLayout layout(canvas.painter(), book, pageFormat, m_printing);
    return layout.render(canvas);
}

// Also used for the continuation line. A whole year gives "КУДиР за <year> год"; any other period
// gives its first and last days with a dash between.
QString KudirPrintService::jobName(const KudirBook& book)
{
    if (book.wholeYear())
        return QStringLiteral("КУДиР за %1 год").arg(book.first.year());
    return QStringLiteral("КУДиР за %1 — %2").arg(dayText(book.first), dayText(book.last));
}

} // namespace vildo
