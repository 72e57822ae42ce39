/*
 * Renders the control report as a paginated PDF. buildReport queues the shop line and requisites,
 * the title, the period and the time of compilation, then one numbered table for each chosen
 * section, then two signature rows. It ends by asking the PdfFlow to render the pages, with a
 * running header and a "Лист N из M" footer on each one. ReportLayout measures every block's
 * height against the painter's device before it hands PdfFlow a draw callback, so the flow knows
 * the sizes when it splits pages; the callbacks run later, inside render. printReport gives the
 * same builder to the printing service with an A4 page format.
 */
#include "data/services/report_document_service.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "data/services/pdf_canvas.h"
#include "data/services/pdf_flow.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace vildo {

namespace {

// Page margins in points. The left margin is the x of every block, and the content width is the
// page width minus the left and right margins.
constexpr double marginLeft = 42;
constexpr double marginTop = 36;
constexpr double marginRight = 32;
constexpr double marginBottom = 36;
constexpr double cellPaddingX = 4;
constexpr double cellPaddingY = 3;
// Row caps applied with mid(0, limit): at most 300 product rows, and at most 500 rows for each of
// the cash and stock movement tables. Document and employee tables are not capped.
constexpr int productLimit = 300;
constexpr int movementLimit = 500;

// Date only, in local time; used for the period bounds, document dates and the running header.
QString dateText(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Local date with hours and minutes; used for movement rows and the compilation time.
QString timeText(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Turns a stored cash movement type into its Russian label; an unknown type is shown exactly as
// stored.
QString cashTypeText(const QString& type)
{
    if (type == QLatin1String("sale"))
        return QStringLiteral("Продажа");
    if (type == QLatin1String("return"))
        return QStringLiteral("Возврат");
    if (type == QLatin1String("collection"))
        return QStringLiteral("Инкассация");
    if (type == QLatin1String("deposit"))
        return QStringLiteral("Внесение");
    return type;
}

// Same mapping for stock movement types; anything else passes through unchanged.
QString stockTypeText(const QString& type)
{
    if (type == QLatin1String("in"))
        return QStringLiteral("Приход");
    if (type == QLatin1String("out"))
        return QStringLiteral("Расход");
    if (type == QLatin1String("adjust"))
        return QStringLiteral("Корректировка");
    return type;
}

// weight is this column's share of the table width, and numeric right-aligns its cells. For
// example, weights 3 and 2 give 3/5 and 2/5 of the content width.
struct Column
{
    QString title;
    double weight;
    bool numeric = false;
};

// Lays the document out block by block on a PdfFlow.
class ReportLayout
{
public:
    // m_flow is declared after the painter, fonts and width, so headerHeight and footerHeight can
    // already measure text here. The flow's bounds keep content below the reserved header and
    // above the reserved footer.
    ReportLayout(QPainter& painter, const PageFormat& format, const QFont& regular, const QFont& bold)
        : m_painter(painter), m_format(format), m_regular(regular), m_bold(bold),
          m_width(format.width - marginLeft - marginRight),
          m_flow(marginTop, marginTop + headerHeight(), format.height - marginBottom - footerHeight())
    {
    }

    PdfFlow& flow() { return m_flow; }

    // Copies the regular or bold base font and sets the requested size; the stored base fonts are
    // never changed.
    QFont font(double size, bool bold) const
    {
        QFont font = bold ? m_bold : m_regular;
        font.setPointSizeF(size);
        return font;
    }
    // Measures wrapped text on the painter's own device, so the reserved height matches what
    // drawText later fills.
    double textHeight(const QFont& font, double width, const QString& text) const
    {
        return wrappedTextHeight(font, m_painter.device(), width, text);
    }
    static void drawText(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align,
                         const QString& text)
    {
        drawWrappedText(painter, font, box, align, text);
    }

    // The height is measured now and the text drawn later. The lambda copies the font, text,
    // alignment and height, and it uses this for m_width, so the layout must stay alive until
    // render.
    void paragraph(const QFont& font, const QString& text, Qt::Alignment align = Qt::AlignLeft)
    {
        const double height = textHeight(font, m_width, text);
        m_flow.content(height, [=, this](QPainter& painter, double top) {
            drawText(painter, font, QRectF(marginLeft, top, m_width, height), align, text);
        });
    }

    // A filled bar that spans the full content width and is exactly thickness points tall.
    void rule(double thickness, const QColor& colour)
    {
        m_flow.content(thickness, [=, this](QPainter& painter, double top) {
            painter.fillRect(QRectF(marginLeft, top, m_width, thickness), colour);
        });
    }

    // A grid with 1-point borders; an empty table is the sentence that there is nothing.
    void table(const QList<Column>& columns, const QList<QStringList>& rows)
    {
        if (rows.isEmpty()) {
            paragraph(font(9, false), QStringLiteral("Данных за период нет."));
            return;
        }
        // Each column width is the content width times its weight over the sum of all weights. In
        // the summary table, weights 3 and 2 sum to 5, so the columns get 60% and 40% of the
        // width.
        double weights = 0;
        for (const Column& column : columns)
            weights += column.weight;
        QList<double> widths;
        for (const Column& column : columns)
            widths << m_width * column.weight / weights;
        QStringList titles;
        for (const Column& column : columns)
            titles << column.title;
        // The title row is bold and goes to the flow as tableHead; the data rows follow as
        // tableRow.
        row(columns, widths, titles, true);
        for (const QStringList& cells : rows)
            row(columns, widths, cells, false);
    }

    // Reserves the label line (13 pt), the caption height and 18 pt of spacing. The caption height
    // is measured once, at the widest line's width, and used for both captions.
    void signatureRow(const QString& label)
    {
        const QFont labelFont = font(9, false);
        const QFont captionFont = font(7, false);
        const double captionHeight = textHeight(captionFont, 170, QStringLiteral("подпись"));
        const double height = 13 + captionHeight;
        m_flow.content(height + 18, [=, this](QPainter& painter, double top) {
            drawText(painter, labelFont, QRectF(marginLeft, top, 130, 13), Qt::AlignLeft | Qt::AlignBottom,
                     label + QLatin1Char(':'));
            // Layout: a 130-pt label box, an 8-pt gap, a 120-pt signature line, a 16-pt gap, then
            // a 170-pt line for the name.
            double x = marginLeft + 130 + 8;
            // Draws a 0.5-pt rule whose bottom edge sits on the label's 13-pt line, centres the
            // caption below it, and moves x right. x is captured by reference so the two lines sit
            // side by side.
            const auto line = [&](double width, const QString& caption) {
                painter.fillRect(QRectF(x, top + 13 - 0.5, width, 0.5), Qt::black);
                drawText(painter, captionFont, QRectF(x, top + 13, width, captionHeight), Qt::AlignHCenter,
                         caption);
                x += width;
            };
            line(120, QStringLiteral("подпись"));
            x += 16;
            line(170, QStringLiteral("расшифровка подписи"));
        });
    }

    // One line of 8-pt text plus the 2-pt gap, the 0.5-pt rule and 10 pt of clearance, the same
    // pieces drawHeader draws. "Ж" serves as the sample for one line's height.
    double headerHeight() const
    {
        return textHeight(font(8, false), m_width, QStringLiteral("Ж")) + 2 + 0.5 + 10;
    }
    // One line of 8-pt text plus 8 pt of clearance above it.
    double footerHeight() const { return textHeight(font(8, false), m_width, QStringLiteral("Ж")) + 8; }

    void drawHeader(QPainter& painter, const QString& text) const
    {
        const QFont small = font(8, false);
        const double height = textHeight(small, m_width, text);
        drawText(painter, small, QRectF(marginLeft, marginTop, m_width, height), Qt::AlignLeft, text);
        painter.fillRect(QRectF(marginLeft, marginTop + height + 2, m_width, 0.5),
                         QColor::fromRgbF(0.62, 0.62, 0.62));
    }

    // Both texts share one box whose bottom sits on the bottom margin. The program's name is
    // aligned left and the page count right.
    void drawFooter(QPainter& painter, int page, int pages) const
    {
        const QFont small = font(8, false);
        const double height = textHeight(small, m_width, QStringLiteral("Ж"));
        const QRectF box(marginLeft, m_format.height - marginBottom - height, m_width, height);
        drawText(painter, small, box, Qt::AlignLeft, QStringLiteral("Сформировано программой «Вилдо»"));
        drawText(painter, small, box, Qt::AlignRight, QStringLiteral("Лист %1 из %2").arg(page).arg(pages));
    }

private:
    // The row height is the tallest cell's wrapped text plus top and bottom padding.
    // cells.value(i) yields an empty string for a missing cell, so a short row still draws every
    // bordered box.
    void row(const QList<Column>& columns, const QList<double>& widths, const QStringList& cells, bool head)
    {
        const QFont cellFont = font(9, head);
        double textMax = 0;
        for (qsizetype i = 0; i < widths.size(); ++i)
            textMax = std::max(textMax, textHeight(cellFont, widths[i] - 2 * cellPaddingX, cells.value(i)));
        const double height = textMax + 2 * cellPaddingY;
        // Captures everything by value because the flow calls it later, during render. Each cell
        // is drawn with a 1-pt black border and no fill, and its text is inset by the padding.
        const PdfFlow::Draw draw = [=](QPainter& painter, double top) {
            double x = marginLeft;
            for (qsizetype i = 0; i < widths.size(); ++i) {
                const QRectF box(x, top, widths[i], height);
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                const Qt::Alignment align =
                    (columns[i].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
                drawText(painter, cellFont,
                         box.adjusted(cellPaddingX, cellPaddingY, -cellPaddingX, -cellPaddingY), align,
                         cells.value(i));
                x += widths[i];
            }
        };
        if (head)
            m_flow.tableHead(height, draw);
        else
            m_flow.tableRow(height, draw);
    }

    QPainter& m_painter;
    PageFormat m_format;
    QFont m_regular;
    QFont m_bold;
    double m_width;
    PdfFlow m_flow;
};

// Collects the rows of the report's documents with the given type, in the report's order, as
// number, date, supplier, line count, quantity and total.
QList<QStringList> documentRows(const ControlReport& report, const QString& type)
{
    QList<QStringList> rows;
    for (const DocumentReportRow& document : report.documents) {
        if (document.type != type)
            continue;
        rows << QStringList{QString::number(document.id),
                            dateText(document.createdAt),
                            document.supplier,
                            countText(document.lines),
                            quantities::text(document.quantity),
                            ReportDocumentService::moneyText(document.totalMoney)};
    }
    return rows;
}

// Builds and lays out one section's table. Each case returns after its table. topProducts and
// lowStock add nothing here, and buildReport skips them as well.
void sectionTable(ReportLayout& layout, ReportSection section, const ControlReport& report)
{
    using S = ReportDocumentService;
    QList<QStringList> rows;
    switch (section) {
    case ReportSection::summary: {
        const ReportSummary& s = report.summary;
        // Label and value pairs for the summary. The stock value is already Money, while the other
        // figures come from the summary's accessors.
        rows = {{QStringLiteral("Выручка"), S::moneyText(s.revenueMoney())},
                {QStringLiteral("Себестоимость проданного"), S::moneyText(s.costMoney())},
                {QStringLiteral("Прибыль"), S::moneyText(s.profitMoney())},
                {QStringLiteral("Продаж за период"), countText(s.salesCount)},
                {QStringLiteral("Средняя сумма продажи"), S::moneyText(s.avgCheckMoney())},
                {QStringLiteral("Стоимость остатков"), S::moneyText(s.stockValue)}};
        layout.table({{QStringLiteral("Показатель"), 3}, {QStringLiteral("Значение"), 2, true}}, rows);
        return;
    }
    case ReportSection::products:
        // The stock value of each product is its purchase cost multiplied by its stock.
        for (const Product& product : report.products.mid(0, productLimit)) {
            rows << QStringList{product.name(),
                                product.barcode(),
                                quantities::text(product.stock(), product.unit()),
                                S::moneyText(product.priceMoney()),
                                S::moneyText(product.costMoney()),
                                S::moneyText(product.costMoney().multiply(product.stock()))};
        }
        layout.table({{QStringLiteral("Товар"), 4},
                      {QStringLiteral("Код"), 2},
                      {QStringLiteral("Остаток"), 1.4, true},
                      {QStringLiteral("Цена"), 1.6, true},
                      {QStringLiteral("Закупка"), 1.6, true},
                      {QStringLiteral("Сумма склада"), 1.8, true}},
                     rows);
        return;
    // Inventory and receipts share one column set and differ only in the document type they filter
    // on.
    case ReportSection::inventory:
    case ReportSection::receipts:
        layout.table({{QStringLiteral("№"), 0.8, true},
                      {QStringLiteral("Дата"), 1.6},
                      {QStringLiteral("Поставщик"), 4},
                      {QStringLiteral("Позиций"), 1.2, true},
                      {QStringLiteral("Количество"), 1.4, true},
                      {QStringLiteral("Сумма"), 1.8, true}},
                     documentRows(report, section == ReportSection::inventory ? QStringLiteral("inventory")
                                                                              : QStringLiteral("receipt")));
        return;
    case ReportSection::employees:
        for (const EmployeePerformance& employee : report.employees) {
            rows << QStringList{employee.name, countText(employee.salesCount),
                                S::moneyText(employee.revenueMoney), S::moneyText(employee.profitMoney)};
        }
        layout.table({{QStringLiteral("Сотрудник"), 4},
                      {QStringLiteral("Продаж"), 1.4, true},
                      {QStringLiteral("Выручка"), 2, true},
                      {QStringLiteral("Прибыль"), 2, true}},
                     rows);
        return;
    case ReportSection::cash:
        for (const CashMovementReportRow& movement : report.cashMovements.mid(0, movementLimit)) {
            rows << QStringList{timeText(movement.createdAt), cashTypeText(movement.type),
                                S::moneyText(movement.amount), movement.employee, movement.note};
        }
        layout.table({{QStringLiteral("Дата"), 2},
                      {QStringLiteral("Операция"), 1.8},
                      {QStringLiteral("Сумма"), 1.8, true},
                      {QStringLiteral("Сотрудник"), 2.2},
                      {QStringLiteral("Комментарий"), 3.2}},
                     rows);
        return;
    case ReportSection::stockMovements:
        for (const StockMovementReportRow& movement : report.stockMovements.mid(0, movementLimit)) {
            rows << QStringList{timeText(movement.createdAt), movement.product, stockTypeText(movement.type),
                                quantities::text(movement.quantity, movement.unit), movement.reason};
        }
        layout.table({{QStringLiteral("Дата"), 2},
                      {QStringLiteral("Товар"), 3.6},
                      {QStringLiteral("Операция"), 1.6},
                      {QStringLiteral("Количество"), 1.4, true},
                      {QStringLiteral("Основание"), 2.8}},
                     rows);
        return;
    case ReportSection::topProducts:
    case ReportSection::lowStock:
        return;
    }
}

} // namespace

ReportDocumentService::ReportDocumentService(PrintingService& printing, std::shared_ptr<const AppClock> clock)
    : m_printing(printing), m_clock(std::move(clock))
{
}

// Formats without the argument's option and joins "руб." with a no-break space, so the unit never
// wraps onto a line of its own.
QString ReportDocumentService::moneyText(Money amount)
{
    return amount.format(false) + QChar(0x00A0) + QStringLiteral("руб.");
}

QByteArray ReportDocumentService::buildReport(const ControlReport& report,
                                              const QList<ReportSection>& sections,
                                              const ShopRequisites& requisites, const PageFormat& format,
                                              QPrinter* printer) const
{
    PdfCanvas canvas(format, QStringLiteral("Контрольный отчёт"), printer);
    ReportLayout layout(canvas.painter(), format, m_printing.font(false), m_printing.font(true));
    PdfFlow& flow = layout.flow();

    // A blank shop name becomes "Магазин", both on the first line and in the running header.
    QString shop = requisites.shopName.trimmed();
    if (shop.isEmpty())
        shop = QStringLiteral("Магазин");
    layout.paragraph(layout.font(9, true), shop);
    // Only the non-empty requisites are joined with commas; if none are set, the line is left out.
    QStringList details;
    if (const QString legal = requisites.legalName.trimmed(); !legal.isEmpty())
        details << legal;
    if (const QString inn = requisites.inn.trimmed(); !inn.isEmpty())
        details << QStringLiteral("ИНН ") + inn;
    if (const QString address = requisites.address.trimmed(); !address.isEmpty())
        details << address;
    if (!details.isEmpty())
        layout.paragraph(layout.font(8, false), details.join(QStringLiteral(", ")));
    flow.space(4);
    layout.rule(0.8, Qt::black);
    flow.space(14);
    layout.paragraph(layout.font(14, true), QStringLiteral("КОНТРОЛЬНЫЙ ОТЧЁТ"), Qt::AlignHCenter);
    flow.space(4);
    const QString period = dateText(report.from) + QStringLiteral(" по ") + dateText(report.to);
    layout.paragraph(layout.font(9, false), QStringLiteral("за период с ") + period, Qt::AlignHCenter);
    flow.space(2);
    layout.paragraph(layout.font(8, false), QStringLiteral("Дата составления: ") + timeText(m_clock->now()),
                     Qt::AlignHCenter);

    // number counts only the tables actually laid out, so headings stay consecutive. The chosen
    // sections summary, topProducts and cash give headings 1 and 2.
    int number = 0;
    // Walks ReportSectionValue::all() rather than the request, so the document's section order is
    // fixed and a duplicated section appears only once.
    for (ReportSection section : ReportSectionValue::all()) {
        if (!sections.contains(section) || section == ReportSection::topProducts ||
            section == ReportSection::lowStock)
            continue;
        flow.space(16);
        layout.paragraph(layout.font(11, true),
                         QStringLiteral("%1. %2").arg(++number).arg(ReportSectionValue::title(section)));
        flow.space(6);
        sectionTable(layout, section, report);
    }

    // The signature block follows the last section after 28 pt of space.
    flow.space(28);
    layout.signatureRow(QStringLiteral("Отчёт составил"));
    layout.signatureRow(QStringLiteral("Руководитель"));

    const QString header = QStringLiteral("Контрольный отчёт за ") + dateText(report.from) +
                           QStringLiteral(" — ") + dateText(report.to) + QStringLiteral(" · ") + shop;
    // render produces the PDF bytes. The header and footer callbacks hold layout by reference,
    // which stays valid because render finishes inside this call; the header ignores the page
    // numbers.
    return flow.render(
        canvas, [&layout, header](QPainter& painter, int, int) { layout.drawHeader(painter, header); },
        [&layout](QPainter& painter, int page, int pages) { layout.drawFooter(painter, page, pages); });
}

bool ReportDocumentService::printReport(const ControlReport& report, const QList<ReportSection>& sections,
                                        const ShopRequisites& shop)
{
    // Report, sections and shop are copied into the builder, so it does not depend on the caller's
    // objects. The result of printDocument is returned as is.
    return m_printing.printDocument(
        PageFormat::a4(units::mm(20)), QStringLiteral("Контрольный отчёт"),
        [this, report, sections, shop](const PageFormat& format, QPrinter* printer) {
            return buildReport(report, sections, shop, format, printer);
        },
        PrinterSettings(), false, true);
}

} // namespace vildo
