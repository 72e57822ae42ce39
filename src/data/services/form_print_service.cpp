/*
 * Lays out one PrintableForm as flowing PDF pages and hands the result to PrintingService for
 * printing. build creates the fonts and a PdfCanvas. Layout then queues every block into a PdfFlow
 * as a height plus a drawing callback, in this order: header, table, summary, note and signatures.
 * At render the flow paints the queued blocks and calls back for the continuation header and the
 * page-counter footer. Heights are measured on the painter's device before anything is drawn, so
 * each callback must stay within the height it declared.
 */
#include "data/services/form_print_service.h"

#include "data/services/pdf_canvas.h"
#include "data/services/pdf_flow.h"
#include "domain/documents/money_in_words.h"
#include "core/quantity.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace vildo {

namespace {

// The flow's own margins; the page format's margins are the printer's business.
constexpr double kMargin = 28;
// Thickness of the table cell borders and of the signature underlines, in points.
constexpr double kHairline = 0.5;

// A signature position equal to this word, ignoring case and surrounding spaces, counts as
// unfilled, so its line is left blank instead of repeating the word above its own caption.
const QString kPositionBlank = QStringLiteral("должность");

// Equal red, green and blue components, where 0 is black and 1 is white; 0.93 gives the light head
// fill and 0.62 the grey continuation rule.
QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

// Maps a column's alignment to Qt's horizontal flag; the trailing return covers a value outside
// the three enumerators.
Qt::Alignment alignmentOf(FormAlign align)
{
    switch (align) {
    case FormAlign::left:
        return Qt::AlignLeft;
    case FormAlign::center:
        return Qt::AlignHCenter;
    case FormAlign::right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

// Built once per build call from the printer's regular and bold faces, so every block uses the
// family PrintingService chooses; Layout holds it by reference, so it must outlive render.
struct Fonts
{
    QFont body;     // regular 9
    QFont bodyBold; // bold 9
    QFont small;    // regular 8
    QFont cell;     // regular 8.5
    QFont head;     // bold 8.5
    QFont tiny;     // regular 7
    QFont name;     // bold 11
    QFont title;    // bold 13

    explicit Fonts(const PrintingService& printing)
    {
        const auto sized = [&](bool bold, double points) {
            QFont font = printing.font(bold);
            font.setPointSizeF(points);
            return font;
        };
        body = sized(false, 9);
        bodyBold = sized(true, 9);
        small = sized(false, 8);
        cell = sized(false, 8.5);
        head = sized(true, 8.5);
        tiny = sized(false, 7);
        name = sized(true, 11);
        title = sized(true, 13);
    }
};

// Measures with the painter's own device, so the PDF's 72 dpi and not the screen's decide the layout.
class Layout
{
public:
    // m_flow is declared last because its initialiser calls continuationHeight and footerHeight,
    // which read m_painter, m_form, m_fonts and m_width; moving it above them would measure with
    // uninitialised members. Its top is kMargin plus the continuation height and its bottom is the
    // page height less kMargin and the footer height.
    Layout(QPainter& painter, const PrintableForm& form, const PageFormat& format, const Fonts& fonts)
        : m_painter(painter), m_form(form), m_format(format), m_fonts(fonts), m_left(kMargin),
          m_width(format.width - 2 * kMargin),
          m_flow(kMargin, kMargin + continuationHeight(), format.height - kMargin - footerHeight())
    {
    }

    QByteArray render(PdfCanvas& canvas);

private:
    double lineHeight(const QFont& font) const { return QFontMetricsF(font, m_painter.device()).height(); }
    double textWidth(const QFont& font, const QString& text) const
    {
        return QFontMetricsF(font, m_painter.device()).horizontalAdvance(text);
    }
    // Height of the text wrapped to the given width; every block passes the same width to
    // drawText, so what is measured and what is drawn agree.
    double textHeight(const QFont& font, double width, const QString& text) const
    {
        return wrappedTextHeight(font, m_painter.device(), width, text);
    }
    static void drawText(QPainter& painter, const QFont& font, const QRectF& rect, Qt::Alignment align,
                         const QString& text)
    {
        drawWrappedText(painter, font, rect, align, text);
    }

    void space(double height) { m_flow.space(height); }
    // Queues a block of the given height; draw runs later, at render, with the top the flow has
    // chosen for it.
    void content(double height, PdfFlow::Draw draw) { m_flow.content(height, std::move(draw)); }
    void paragraph(const QFont& font, const QString& text, Qt::Alignment align = Qt::AlignLeft);

    void header();
    void labelled(const QString& label, const QString& value);
    void table();
    void tableRow(bool isHead, const QStringList& cells);
    void summary();
    void signatures();
    void signatureLine(QPainter& painter, double x, double top, double width, const QString& value,
                       const QString& caption) const;

    double continuationHeight() const;
    double footerHeight() const;
    void drawContinuation(QPainter& painter) const;
    void drawFooter(QPainter& painter, int page, int pages) const;

    QPainter& m_painter;
    const PrintableForm& m_form;
    PageFormat m_format;
    const Fonts& m_fonts;
    double m_left;
    double m_width;
    PdfFlow m_flow;
};

// The callback captures font and text by value because it runs only at render, after the caller's
// temporaries are gone; its rectangle is exactly the measured height.
void Layout::paragraph(const QFont& font, const QString& text, Qt::Alignment align)
{
    const double height = textHeight(font, m_width, text);
    content(height, [this, font, text, align, height](QPainter& painter, double top) {
        drawText(painter, font, QRectF(m_left, top, m_width, height), align, text);
    });
}

// Organisation name and requisites, a black rule, the centred title and subtitle, then labelled
// counterparty lines and the basis; empty requisites, bank or basis, and an absent or empty
// counterparty, add no line.
void Layout::header()
{
    const FormParty& organization = m_form.organization;
    paragraph(m_fonts.name, organization.displayName());
    if (const QString requisites = organization.requisitesLine(); !requisites.isEmpty())
        paragraph(m_fonts.small, requisites);
    // 4 points above the 0.8-point rule and 12 below it; the block's height must cover the rule's
    // offset plus its thickness.
    content(4 + 0.8 + 12, [this](QPainter& painter, double top) {
        painter.fillRect(QRectF(m_left, top + 4, m_width, 0.8), Qt::black);
    });

    // Title and subtitle are measured first and queued as one block: title, a 3-point gap,
    // subtitle, then 12 points below.
    const double titleHeight = textHeight(m_fonts.title, m_width, m_form.title);
    const QString subtitle = FormPrintService::_subtitle(m_form);
    const double subtitleHeight = textHeight(m_fonts.body, m_width, subtitle);
    content(titleHeight + 3 + subtitleHeight + 12, [this, titleHeight, subtitle,
                                                    subtitleHeight](QPainter& painter, double top) {
        drawText(painter, m_fonts.title, QRectF(m_left, top, m_width, titleHeight), Qt::AlignHCenter,
                 m_form.title);
        drawText(painter, m_fonts.body, QRectF(m_left, top + titleHeight + 3, m_width, subtitleHeight),
                 Qt::AlignHCenter, subtitle);
    });

    if (m_form.counterparty && !m_form.counterparty->isEmpty()) {
        const FormParty& party = *m_form.counterparty;
        labelled(QStringLiteral("Контрагент"), party.displayName());
        if (const QString requisites = party.requisitesLine(); !requisites.isEmpty())
            labelled(QStringLiteral("Реквизиты"), requisites);
        if (!party.bank.isEmpty())
            labelled(QStringLiteral("Банк"), party.bank);
    }
    if (!m_form.basis.isEmpty())
        labelled(QStringLiteral("Основание"), m_form.basis);
}

// Label in the regular font in an 80-point column, value in bold across the rest. The row is the
// taller of the two wrapped texts plus 3 points, so a long value wraps inside its own column
// without overlapping the next row.
void Layout::labelled(const QString& label, const QString& value)
{
    constexpr double labelWidth = 80;
    const QString labelText = label + QLatin1Char(':');
    const double valueWidth = m_width - labelWidth;
    const double height = std::max(textHeight(m_fonts.body, labelWidth, labelText),
                                   textHeight(m_fonts.bodyBold, valueWidth, value));
    content(height + 3, [=, this](QPainter& painter, double top) {
        drawText(painter, m_fonts.body, QRectF(m_left, top, labelWidth, height), Qt::AlignLeft, labelText);
        drawText(painter, m_fonts.bodyBold, QRectF(m_left + labelWidth, top, valueWidth, height),
                 Qt::AlignLeft, value);
    });
}

void Layout::table()
{
    // A form without columns prints no table at all, neither head nor rows.
    if (m_form.columns.isEmpty())
        return;
    QStringList titles;
    for (const FormColumn& column : m_form.columns)
        titles << column.title;
    tableRow(true, titles);
    for (const FormRow& row : m_form.rows)
        tableRow(false, row.cells);
}

// Negative weights count as zero, and if the weights sum to zero the width is split evenly. For
// example, weights 1, 2 and 1 on a 540-point width give 135, 270 and 135, while weights 0 and 0
// give 270 each.
void Layout::tableRow(bool isHead, const QStringList& cells)
{
    const QFont& font = isHead ? m_fonts.head : m_fonts.cell;
    const double padX = 3;
    const double padY = isHead ? 5 : 4;

    double weights = 0;
    for (const FormColumn& column : m_form.columns)
        weights += std::max(column.weight, 0.0);
    QList<double> widths;
    for (const FormColumn& column : m_form.columns)
        widths << (weights > 0 ? m_width * std::max(column.weight, 0.0) / weights
                               : m_width / m_form.columns.size());

    // Starts at one line so that a row of empty cells still has a line's height. Each cell wraps
    // to its column less 3 points of padding on each side. A missing cell reads as empty through
    // value(i), and cells beyond the column count are ignored.
    double textHeightMax = lineHeight(font);
    for (qsizetype i = 0; i < widths.size(); ++i)
        textHeightMax = std::max(textHeightMax, textHeight(font, widths[i] - 2 * padX, cells.value(i)));
    const double height = textHeightMax + 2 * padY;

    const PdfFlow::Draw draw = [=, this](QPainter& painter, double top) {
        double x = m_left;
        painter.setPen(QPen(Qt::black, kHairline));
        for (qsizetype i = 0; i < widths.size(); ++i) {
            const QRectF box(x, top, widths[i], height);
            // The head is filled before drawRect so the hairline border is painted over the grey.
            if (isHead)
                painter.fillRect(box, grey(0.93));
            painter.setPen(QPen(Qt::black, kHairline));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            // Head cells take the same horizontal alignment as their column, and all text sits at
            // the top of the padded box.
            const Qt::Alignment align = alignmentOf(m_form.columns[i].align) | Qt::AlignTop;
            drawText(painter, font, box.adjusted(padX, padY, -padX, -padY), align, cells.value(i));
            x += widths[i];
        }
    };
    // The head goes through tableHead and body rows through tableRow, so the flow can tell the
    // heading from the body.
    if (isHead)
        m_flow.tableHead(height, draw);
    else
        m_flow.tableRow(height, draw);
}

// Adds nothing when the form has no totals, no count line and no spelled total. Each total is one
// line right-aligned to the table's edge, with the amount in bold and its label just to its left.
void Layout::summary()
{
    const QString countLine = FormPrintService::_countLine(m_form);
    const std::optional<QString> spelled = FormPrintService::_spelledTotal(m_form);
    if (countLine.isEmpty() && m_form.totals.isEmpty() && !spelled)
        return;
    for (const FormTotal& total : m_form.totals) {
        const QString label = total.label + QStringLiteral(": ");
        const QString amount = total.amountMoney.format() + QStringLiteral(" руб.");
        const double height = std::max(lineHeight(m_fonts.body), lineHeight(m_fonts.bodyBold));
        // Widths are measured inside the callback, with one point of slack on each box. With right
        // at 568, an amount 50 wide and a label 40 wide, the amount box spans 517 to 568 and the
        // label box 476 to 517.
        content(height + 2, [=, this](QPainter& painter, double top) {
            const double amountWidth = textWidth(m_fonts.bodyBold, amount);
            const double labelWidth = textWidth(m_fonts.body, label);
            const double right = m_left + m_width;
            drawText(painter, m_fonts.bodyBold, QRectF(right - amountWidth - 1, top, amountWidth + 1, height),
                     Qt::AlignRight, amount);
            drawText(painter, m_fonts.body,
                     QRectF(right - amountWidth - labelWidth - 2, top, labelWidth + 1, height),
                     Qt::AlignRight, label);
        });
    }
    if (!countLine.isEmpty()) {
        space(4);
        paragraph(m_fonts.body, countLine);
    }
    if (spelled) {
        space(2);
        paragraph(m_fonts.body, *spelled);
    }
}

// Each signature is one row: the role, then the position, signature and name lines, 10 points
// apart and 475 points wide in all. lineColumn must equal signatureLine's 13-point box, its
// 2-point gap and one tiny caption line, so change them together. Rows are 18 points apart.
void Layout::signatures()
{
    constexpr double roleWidth = 110;
    constexpr double gap = 10;
    constexpr double positionWidth = 100;
    constexpr double signWidth = 95;
    constexpr double nameWidth = 140;
    const double lineColumn = 13 + 2 + lineHeight(m_fonts.tiny);
    for (const FormSignature& signature : m_form.signatures) {
        const QString role = signature.role + QLatin1Char(':');
        const double roleHeight = textHeight(m_fonts.body, roleWidth, role);
        // The taller of the wrapped role and the line column sets the row height. Role and lines
        // both end at the row's foot, so a short role sits level with the captions' bottom.
        const double height = std::max(roleHeight, lineColumn);
        const QString trimmed = signature.position.trimmed();
        const QString position =
            trimmed.compare(kPositionBlank, Qt::CaseInsensitive) == 0 ? QString() : trimmed;
        const QString name = signature.name;
        content(height + 18, [=, this](QPainter& painter, double top) {
            double x = m_left;
            drawText(painter, m_fonts.body, QRectF(x, top + height - roleHeight, roleWidth, roleHeight),
                     Qt::AlignLeft, role);
            x += roleWidth + gap;
            const double lineTop = top + height - lineColumn;
            signatureLine(painter, x, lineTop, positionWidth, position, QStringLiteral("должность"));
            x += positionWidth + gap;
            signatureLine(painter, x, lineTop, signWidth, QString(), QStringLiteral("подпись"));
            x += signWidth + gap;
            signatureLine(painter, x, lineTop, nameWidth, name, QStringLiteral("расшифровка подписи"));
        });
    }
}

// Draws the underline at the foot of a 13-point box, the value in small type above it (cut with an
// ellipsis to the line's width) and the caption centred in tiny type 2 points below; an empty
// value leaves the line bare.
void Layout::signatureLine(QPainter& painter, double x, double top, double width, const QString& value,
                           const QString& caption) const
{
    constexpr double boxHeight = 13;
    painter.fillRect(QRectF(x, top + boxHeight - kHairline, width, kHairline), Qt::black);
    if (!value.isEmpty()) {
        const QFontMetricsF metrics(m_fonts.small, painter.device());
        painter.setFont(m_fonts.small);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x, top, width, boxHeight - 2), int(Qt::AlignLeft | Qt::AlignBottom),
                         metrics.elidedText(value, Qt::ElideRight, width));
    }
    const double captionHeight = lineHeight(m_fonts.tiny);
    painter.setFont(m_fonts.tiny);
    painter.drawText(QRectF(x, top + boxHeight + 2, width, captionHeight),
                     int(Qt::AlignHCenter | Qt::AlignTop), caption);
}

// Shared by the measurement and the drawing, so the reserved height always matches the text drawn.
QString continuationText(const PrintableForm& form)
{
    return form.title + QLatin1Char(' ') + FormPrintService::_subtitle(form) +
           QStringLiteral(" — продолжение");
}

// Text height, a 4-point gap, the 0.5-point rule, then 8 points before the content;
// drawContinuation places the first three at the same offsets from kMargin.
double Layout::continuationHeight() const
{
    return textHeight(m_fonts.small, m_width, continuationText(m_form)) + 4 + 0.5 + 8;
}

void Layout::drawContinuation(QPainter& painter) const
{
    const QString text = continuationText(m_form);
    const double height = textHeight(m_fonts.small, m_width, text);
    drawText(painter, m_fonts.small, QRectF(m_left, kMargin, m_width, height), Qt::AlignLeft, text);
    painter.fillRect(QRectF(m_left, kMargin + height + 4, m_width, 0.5), grey(0.62));
}

// Wraps the footer text beside a counter as wide as "лист 9999 из 9999", because the flow's bottom
// is fixed in the constructor before the page count is known. The reserve is sized for four-digit
// page numbers. It adds 6 points above and is never less than one tiny line.
double Layout::footerHeight() const
{
    const double counterWidth = textWidth(m_fonts.tiny, QStringLiteral("лист 9999 из 9999"));
    const double textWidthFree = m_width - counterWidth - 12;
    const double footer =
        m_form.footer.isEmpty() ? 0 : textHeight(m_fonts.tiny, textWidthFree, m_form.footer);
    return 6 + std::max(footer, lineHeight(m_fonts.tiny));
}

void Layout::drawFooter(QPainter& painter, int page, int pages) const
{
    const QString counter = QStringLiteral("лист %1 из %2").arg(page).arg(pages);
    const double counterWidth = textWidth(m_fonts.tiny, QStringLiteral("лист 9999 из 9999"));
    // The block sits flush on the bottom margin, leaving the 6-point gap above it, between the
    // content and the footer.
    const double height = footerHeight() - 6;
    const double top = m_format.height - kMargin - height;
    if (!m_form.footer.isEmpty())
        drawText(painter, m_fonts.tiny, QRectF(m_left, top, m_width - counterWidth - 12, height),
                 Qt::AlignLeft, m_form.footer);
    drawText(painter, m_fonts.tiny, QRectF(m_left + m_width - counterWidth, top, counterWidth, height),
             Qt::AlignRight, counter);
}

// Vertical spaces are 14 after the header, 8 after the table, 10 before a note and 26 before the
// signatures; the note and the signatures are skipped when empty.
QByteArray Layout::render(PdfCanvas& canvas)
{
    header();
    space(14);
    table();
    space(8);
    summary();
    if (!m_form.note.isEmpty()) {
        space(10);
        paragraph(m_fonts.body, m_form.note);
    }
    if (!m_form.signatures.isEmpty()) {
        space(26);
        signatures();
    }

    // The continuation callback ignores the page numbers, while the footer callback uses the
    // current page and the total for "лист N из M".
    return m_flow.render(
        canvas, [this](QPainter& painter, int, int) { drawContinuation(painter); },
        [this](QPainter& painter, int page, int pages) { drawFooter(painter, page, pages); });
}

} // namespace

FormPrintService::FormPrintService(PrintingService& printing) : m_printing(printing) {}

// The builder lambda holds its own copy of form, so it stays usable for as long as printDocument
// keeps it, whatever happens to the caller's object.
bool FormPrintService::printForm(const PrintableForm& form, const PrinterSettings& chosen)
{
    return m_printing.printDocument(
        PageFormat::a4(units::mm(20)), jobName(form),
        [this, form](const PageFormat& format, QPrinter* printer) { return build(form, format, printer); },
        chosen);
}

// fonts and canvas are locals that outlive layout.render, which Layout relies on through its
// references.
QByteArray FormPrintService::build(const PrintableForm& form, const PageFormat& pageFormat,
                                   QPrinter* printer) const
{
    const Fonts fonts(m_printing);
    PdfCanvas canvas(pageFormat, jobName(form), printer);
    Layout layout(canvas.painter(), form, pageFormat, fonts);
    return layout.render(canvas);
}

// No space after the sign here, unlike in the subtitle: a title "Счёт" with number "12" gives
// "Счёт №12", and the number is not trimmed.
QString FormPrintService::jobName(const PrintableForm& form)
{
    return form.title + QStringLiteral(" №") + form.number;
}

QString FormPrintService::moneyInWords(const Money& amount)
{
    return vildo::moneyInWords(amount);
}

QString FormPrintService::_numberInWords(quint64 number)
{
    return numberInWords(number);
}

// The timestamp is converted to local time before the day is taken, so 22:30 UTC prints the next
// day's date on a machine at UTC+3. The number is trimmed, so a number of only spaces counts as
// absent.
QString FormPrintService::_subtitle(const PrintableForm& form)
{
    const QString date = QLocale(QLocale::Russian, QLocale::Russia)
                             .toString(form.date.toLocalTime().date(), QStringLiteral("dd.MM.yyyy"));
    const QString number = form.number.trimmed();
    if (number.isEmpty())
        return QStringLiteral("от ") + date;
    if (form.kind == PrintableFormKind::stockCard)
        return number + QStringLiteral(", по состоянию на ") + date;
    return QStringLiteral("№ ") + number + QStringLiteral(" от ") + date;
}

// Stock cards, reconciliation acts and matching statements get their own noun and no quantity.
// Every other kind counts items and adds the total quantity, with three decimals, only when that
// total is above zero.
QString FormPrintService::_countLine(const PrintableForm& form)
{
    if (form.rows.isEmpty())
        return {};
    const QString count = QString::number(form.rows.size());
    switch (form.kind) {
    case PrintableFormKind::stockCard:
        return QStringLiteral("Всего записей: ") + count;
    case PrintableFormKind::reconciliationAct:
        return QStringLiteral("Всего операций: ") + count;
    case PrintableFormKind::matchingStatement:
        return QStringLiteral("Всего расхождений: ") + count;
    default:
        break;
    }
    QString line = QStringLiteral("Всего наименований: ") + count;
    if (const double quantity = form.totalQuantity(); quantity > 0)
        line += QStringLiteral(", количество: ") + quantities::text(quantity, quantities::Decimals::three);
    return line;
}

// The reconciliation act spells the total labelled "Сальдо на конец" and falls back to the last
// total when no total has that label. Other kinds that spell anything use the last total, so the
// grand total is expected to come last.
std::optional<QString> FormPrintService::_spelledTotal(const PrintableForm& form)
{
    if (form.rows.isEmpty() || form.totals.isEmpty())
        return std::nullopt;
    switch (form.kind) {
    case PrintableFormKind::matchingStatement:
    case PrintableFormKind::stockCard:
        return std::nullopt;
    case PrintableFormKind::reconciliationAct:
        return QStringLiteral("Сальдо прописью: ") +
               moneyInWords(
                   form.total(QStringLiteral("Сальдо на конец")).value_or(form.totals.last().amountMoney));
    default:
        return QStringLiteral("Сумма прописью: ") + moneyInWords(form.totals.last().amountMoney);
    }
}

} // namespace vildo
