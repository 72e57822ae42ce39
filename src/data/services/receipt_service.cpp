/*
 * Turns a sale or a return into printed pages. ReceiptData::of gathers a sale's lines, totals and
 * one shared discount reason. ReceiptService picks the page: a roll is cut to a length set by its
 * line count, and a sheet keeps its size with wider margins. It hands a build callback to
 * PrintingService, and the build methods draw blocks top to bottom through ReceiptWriter onto a
 * PdfCanvas. ReceiptWriter keeps one running y position: each block measures its height, calls
 * fit() so any page break comes before drawing, then moves y past itself.
 */
#include "data/services/receipt_service.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "core/text_cleaning.h"
#include "data/services/barcode_1d.h"
#include "data/services/pdf_canvas.h"

#include <QFontMetricsF>
#include <QSet>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vildo {

namespace {

// Joins an amount to the currency word so a wrapping row never splits them.
const QChar noBreakSpace(0x00A0);
// The same width in points. Formats up to this width count as a roll and are cut to length;
// anything wider keeps its height and gets 14 mm margins.
constexpr double rollLimit = 340.15748031496065; // 120 mm: anything wider is a sheet
// One dot of a 203 dpi receipt printer in points: bars are drawn in whole dots so none is smeared.
constexpr double dot = 72.0 / 203.0;
constexpr int widestModule = 3;      // dots; wider bars only make the code longer
constexpr double barsHeight = 28.35; // 10 mm, plenty for a hand scanner

// Lays the receipt out from top to bottom, one block after another, and starts a page of the same
// size when the next block would not fit.
class ReceiptWriter
{
public:
    // The single margin serves all four sides: left and right through width(), top as the first y,
    // bottom in fit(). The writer holds references to the canvas and its painter, so the canvas
    // must outlive it.
    ReceiptWriter(PdfCanvas& canvas, const QFont& regular, const QFont& bold, double margin)
        : m_canvas(canvas), m_painter(canvas.painter()), m_regular(regular), m_bold(bold), m_margin(margin),
          m_y(margin)
    {
    }

    // For example, an 80 mm roll (226.8 pt) with 5 mm margins (14.2 pt each) leaves about 198.4
    // pt.
    double width() const { return m_canvas.format().width - 2 * m_margin; }

    void gap(double points) { m_y += points; }

    // Measures the wrapped height at the current width, moves to a new page if needed, then draws
    // into exactly that height and advances y by it.
    void text(const QString& line, double size, bool bold, Qt::Alignment alignment)
    {
        useFont(size, bold);
        const QTextOption option = wrapping(alignment);
        // The 1e6 height lets the measurement report every wrapped line instead of clipping them.
        const QRectF bounds = m_painter.boundingRect(QRectF(m_margin, 0, width(), 1e6), line, option);
        fit(bounds.height());
        m_painter.drawText(QRectF(m_margin, m_y, width(), bounds.height()), line, option);
        m_y += bounds.height();
    }

    // Left and right on one line; the right part may be bold on its own.
    void row(const QString& left, const QString& right, double size, bool bold, bool rightBold = false)
    {
        // The right part is measured in the font it is drawn in. The extra point keeps rounding
        // from wrapping it.
        useFont(size, bold || rightBold);
        const double rightWidth =
            QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(right) + 1;
        useFont(size, bold);
        const QTextOption option = wrapping(Qt::AlignLeft | Qt::AlignTop);
        // The left part wraps into what remains after the right part and a 4 pt gap, so a long
        // name wraps instead of running under the amount.
        const QRectF leftBounds =
            m_painter.boundingRect(QRectF(m_margin, 0, width() - rightWidth - 4, 1e6), left, option);
        // At least one line high, so an empty left part still keeps the row.
        const double height = std::max(leftBounds.height(), lineHeight());
        fit(height);
        m_painter.drawText(QRectF(m_margin, m_y, width() - rightWidth - 4, height), left, option);
        useFont(size, bold || rightBold);
        // Drawn across the full width and aligned bottom right, so the amount sits on the last
        // wrapped line of the left part.
        m_painter.drawText(QRectF(m_margin, m_y, width(), height), int(Qt::AlignRight | Qt::AlignBottom),
                           right);
        m_y += height;
    }

    // Takes 5 pt above, the 0.6 pt line, and 5 pt below, which is the 10.6 pt that fit() reserves.
    void rule()
    {
        fit(10.6);
        m_y += 5;
        m_painter.setPen(QPen(Qt::black, 0.6));
        // The line is drawn at y + 0.3 so the 0.6 pt pen fills the band exactly.
        m_painter.drawLine(QPointF(m_margin, m_y + 0.3), QPointF(m_margin + width(), m_y + 0.3));
        m_y += 0.6 + 5;
    }

    // "Продавец" (or another signer), then two signature fields sharing the rest of the width.
    void signatures(const QString& signer = QStringLiteral("Продавец"))
    {
        useFont(8, false);
        // Measured at 8 pt, the size the label is drawn in.
        const double labelWidth =
            QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(signer) + 1;
        useFont(6, false);
        const double captionHeight = lineHeight();
        // 11 pt for the label with the line at its bottom, 1 pt of space, then the 6 pt caption.
        const double height = 11 + 1 + captionHeight;
        fit(height);
        // The width minus the label, the 4 pt after it and the 6 pt between the fields, halved.
        // With a width of 198.4 and a label of 40, each field is (198.4 − 40 − 4 − 6) / 2 = 74.2
        // pt.
        const double fieldWidth = (width() - labelWidth - 4 - 6) / 2;
        useFont(8, false);
        m_painter.drawText(QRectF(m_margin, m_y, labelWidth, 11), int(Qt::AlignLeft | Qt::AlignBottom),
                           signer);
        double x = m_margin + labelWidth + 4;
        for (const QString& caption : {QStringLiteral("подпись"), QStringLiteral("расшифровка")}) {
            m_painter.setPen(QPen(Qt::black, 0.5));
            // Raised by half the 0.5 pt pen so the line's lower edge lands on 11.
            m_painter.drawLine(QPointF(x, m_y + 11 - 0.25), QPointF(x + fieldWidth, m_y + 11 - 0.25));
            useFont(6, false);
            m_painter.drawText(QRectF(x, m_y + 12, fieldWidth, captionHeight),
                               int(Qt::AlignHCenter | Qt::AlignTop), caption);
            x += fieldWidth + 6;
        }
        m_y += height;
    }

    // Bold text centred in a frame across the whole width; on a narrow roll it wraps inside the frame.
    void framed(const QString& line, double size)
    {
        // 1 pt of frame plus 4 pt of padding on each side. The frame is inset by half its pen
        // width so the stroke stays inside the printable width.
        useFont(size, true);
        const QTextOption option = wrapping(Qt::AlignCenter);
        const double inner = width() - 2 * (1 + 4);
        const double textHeight = m_painter.boundingRect(QRectF(0, 0, inner, 1e6), line, option).height();
        const double height = textHeight + 2 * (1 + 4);
        fit(height);
        m_painter.setPen(QPen(Qt::black, 1));
        m_painter.drawRect(QRectF(m_margin + 0.5, m_y + 0.5, width() - 1, height - 1));
        m_painter.drawText(QRectF(m_margin + 5, m_y + 5, inner, textHeight), line, option);
        m_y += height;
    }

    // The code's bars centred across the width in whole printer dots, its text under them. Nothing when
    // the code cannot be drawn or not even one dot a module fits.
    void bars(const LinearBarcode& code)
    {
        // The most whole dots per module that let the code and its quiet zones fit, capped at
        // widestModule. With a width of 198.4 pt and a code 100 modules wide: 198.4 / (100 ×
        // 0.3547) = 5.59, floor 5, capped to 3.
        const int dots =
            std::min(widestModule, int(std::floor(width() / (code.widthWithQuietZones() * dot))));
        // Returns before measuring or moving y, so nothing of the barcode block is reserved.
        if (code.isNull() || dots < 1)
            return;
        useFont(7, false);
        const double textHeight = lineHeight();
        fit(barsHeight + textHeight);
        const double module = dots * dot;
        const double centre = m_margin + width() / 2;
        // The code's left edge is rounded to the dot grid so every bar starts on a whole dot. It
        // is then moved past the left quiet zone, so module i is counted from there.
        const double left = std::round((centre - code.widthWithQuietZones() * module / 2) / dot) * dot +
                            code.quietLeft * module;
        // The top is snapped to the same grid.
        const double top = std::round(m_y / dot) * dot;
        m_painter.save();
        // Antialiasing is off so bar edges stay sharp, and save/restore keep this away from later
        // text.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Qt::black);
        // Each run of equal modules is one rectangle. For example, dark, dark, light, dark draws a
        // 2-module bar, skips one module, then draws a 1-module bar.
        for (int i = 0; i < code.width();) {
            int end = i + 1;
            while (end < code.width() && code.dark(end) == code.dark(i))
                ++end;
            if (code.dark(i))
                m_painter.drawRect(QRectF(left + i * module, top, (end - i) * module, barsHeight));
            i = end;
        }
        m_painter.restore();
        m_painter.drawText(QRectF(m_margin, top + barsHeight, width(), textHeight),
                           int(Qt::AlignHCenter | Qt::AlignTop), code.text);
        // Set from the snapped top rather than added to m_y, because top may differ from m_y by
        // part of a dot.
        m_y = top + barsHeight + textHeight;
    }

private:
    // Lines break between words, and a word wider than the roll breaks across lines rather than running
    // off the paper.
    static QTextOption wrapping(Qt::Alignment alignment)
    {
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    // Copies the stored font, so size changes never build up. It also resets the pen to black,
    // because rules, signature lines and frames leave a wider pen behind.
    void useFont(double size, bool bold)
    {
        QFont font = bold ? m_bold : m_regular;
        font.setPointSizeF(size);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
    }
    double lineHeight() const { return QFontMetricsF(m_painter.font(), m_painter.device()).height(); }
    // Breaks only when the block would cross the bottom margin and something is already on the
    // page. A block taller than a page is drawn from the top of the current page instead of
    // starting page after page.
    void fit(double height)
    {
        if (m_y + height > m_canvas.format().height - m_margin && m_y > m_margin) {
            m_canvas.newPage();
            m_y = m_margin;
        }
    }

    PdfCanvas& m_canvas;
    QPainter& m_painter;
    QFont m_regular;
    QFont m_bold;
    double m_margin;
    // Top of the next block, in points from the page's top edge.
    double m_y;
};

} // namespace

// Each line's unit comes from units by the line's id, and is empty when absent. The money figures
// are taken from the sale as they are.
ReceiptData ReceiptData::of(const Sale& sale, const QList<SaleLine>& lines, const ShopRequisites& shop,
                            const PrinterSettings& printer, const QHash<qint64, QString>& units)
{
    ReceiptData receipt{.saleId = sale.id(),
                        .createdAt = sale.createdAt(),
                        .total = sale.totalMoney(),
                        .paymentMethod = sale.paymentMethod(),
                        .changeDue = sale.changeDueMoney(),
                        .shop = shop,
                        .printer = printer,
                        .discount = sale.discountMoney(),
                        .credit = sale.creditMoney()};
    // Trimmed reasons of discounted lines only, so " Акция" and "Акция" count as one. With two
    // different reasons, discountReason stays empty and the receipt prints the generic label.
    QSet<QString> reasons;
    for (const SaleLine& line : lines) {
        receipt.lines.append(
            {line.name(), line.quantity(), line.priceMoney(), units.value(line.id()), line.amountMoney()});
        if (line.discountMoney() > Money::zero())
            reasons.insert(line.discountReason().trimmed());
    }
    if (reasons.size() == 1)
        receipt.discountReason = *reasons.cbegin();
    return receipt;
}

ReceiptService::ReceiptService(PrintingService& printing, std::shared_ptr<const AppClock> clock)
    : m_printing(printing), m_clock(std::move(clock))
{
}

double ReceiptService::widthMm(const PrinterSettings& printer)
{
    // Out-of-range settings still give a usable roll: 30 becomes 40 and 150 becomes 120.
    return std::clamp(printer.receiptWidthMm, 40.0, 120.0);
}

PageFormat ReceiptService::requestedFormat(const PrinterSettings& printer)
{
    // On a roll the 220 mm height is replaced by pageFormat with one cut to the lines.
    return PageFormat::withMargins(units::mm(widthMm(printer)), units::mm(220), 0);
}

QString ReceiptService::moneyText(Money amount)
{
    return amount.format(false) + noBreakSpace + QStringLiteral("руб.");
}

bool ReceiptService::printReceipt(const ReceiptData& receipt)
{
    // The lambda holds its own copy of the receipt. It gets the format PrintingService settles on
    // and rebuilds the pages for it.
    return m_printing.printDocument(
        pageFormat(receipt, requestedFormat(receipt.printer)), QStringLiteral("Товарный чек"),
        [this, receipt](const PageFormat& format, QPrinter* printer) {
            return buildReceipt(receipt, format, printer);
        },
        receipt.printer, receipt.printer.directPrint, true);
}

PageFormat ReceiptService::pageFormat(const ReceiptData& receipt, const PageFormat& format)
{
    // The discount, customer and credit rows take about a line's room between them.
    const bool extraRows = receipt.discount > Money::zero() || !receipt.customerName.isEmpty() ||
                           receipt.credit > Money::zero();
    // The discount, customer and credit rows together count as one extra line.
    return pageFormat(int(receipt.lines.size()) + (extraRows ? 1 : 0), format);
}

PageFormat ReceiptService::pageFormat(int lineCount, const PageFormat& format)
{
    if (format.width > rollLimit)
        return PageFormat::withMargins(format.width, format.height, units::mm(14));
    // A roll is cut to its content: 15 mm a line and 115 mm for the rest (the code's bars included),
    // within 130 and 520 mm.
    const double heightMm = std::clamp(15.0 * double(lineCount) + 115.0, 130.0, 520.0);
    return PageFormat::withMargins(format.width, units::mm(heightMm), units::mm(5));
}

QByteArray ReceiptService::buildReceipt(const ReceiptData& receipt, const PageFormat& format,
                                        QPrinter* printer) const
{
    const ShopRequisites& shop = receipt.shop;
    // Applied again to whatever format arrives. A roll already cut for this receipt comes out the
    // same, since only its width is used.
    const PageFormat page = pageFormat(receipt, format);
    PdfCanvas canvas(page, QStringLiteral("Товарный чек № %1").arg(receipt.saleId), printer);
    // The left margin serves all sides, because pageFormat sets equal margins.
    ReceiptWriter out(canvas, m_printing.font(false), m_printing.font(true), page.marginLeft);

    out.text(shop.shopName.isEmpty() ? QStringLiteral("Магазин") : shop.shopName, 14, true, Qt::AlignHCenter);
    if (!shop.legalName.isEmpty())
        out.text(shop.legalName, 8, false, Qt::AlignHCenter);
    if (!shop.inn.isEmpty())
        out.text(QStringLiteral("ИНН ") + shop.inn, 8, false, Qt::AlignHCenter);
    if (!shop.address.isEmpty())
        out.text(shop.address, 8, false, Qt::AlignHCenter);
    out.gap(6);
    out.text(QStringLiteral("ТОВАРНЫЙ ЧЕК № %1").arg(receipt.saleId), 11, true, Qt::AlignHCenter);
    // An invalid time prints the clock's current time.
    const QDateTime at = receipt.createdAt.isValid() ? receipt.createdAt : m_clock->now();
    out.text(QStringLiteral("от ") + at.toString(QStringLiteral("dd.MM.yyyy HH:mm")), 8, false,
             Qt::AlignHCenter);
    out.rule();

    int number = 0;
    for (const ReceiptLine& line : receipt.lines) {
        // Names are cleaned when saved; sales made before that may still carry marks that reorder them.
        out.text(QStringLiteral("%1. %2").arg(++number).arg(cleanName(line.name)), 9, false, Qt::AlignLeft);
        // The amount is the one the line fixed, or else price × quantity.
        out.row(quantities::text(line.quantity, line.unit) + QStringLiteral(" × ") +
                    moneyText(line.unitPrice),
                moneyText(line.amount.value_or(line.unitPrice.multiply(line.quantity))), 8.5, false, true);
        out.gap(4);
    }
    out.rule();
    out.text(QStringLiteral("Всего наименований: %1").arg(receipt.lines.size()), 8, false, Qt::AlignLeft);
    out.gap(2);
    // The lines print their prices before discounts: the discount comes off them here.
    if (receipt.discount > Money::zero())
        out.row(receipt.discountReason.isEmpty() ? QStringLiteral("Скидка") : receipt.discountReason,
                QStringLiteral("−") + moneyText(receipt.discount), 8.5, false);
    out.row(QStringLiteral("ИТОГО"), moneyText(receipt.total), 12, true);
    if (!receipt.customerName.isEmpty())
        out.row(QStringLiteral("Покупатель"), receipt.customerName, 8.5, false);
    if (receipt.credit > Money::zero())
        out.row(QStringLiteral("В долг"), moneyText(receipt.credit), 8.5, false);
    // No payment row when the whole total is on credit. Any method other than "cash" prints as
    // card.
    if (receipt.credit < receipt.total)
        out.row(QStringLiteral("Оплата"),
                receipt.paymentMethod == QLatin1String("cash") ? QStringLiteral("наличными")
                                                               : QStringLiteral("картой"),
                8.5, false);
    if (receipt.changeDue > Money::zero())
        out.row(QStringLiteral("Сдача"), moneyText(receipt.changeDue), 8.5, false);
    out.rule();
    out.signatures();
    out.gap(8);
    out.framed(QStringLiteral("НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ"), 9);
    out.gap(6);
    out.text(shop.receiptFooter, 8, false, Qt::AlignHCenter);
    // Scanned at the till to find the sale when goods come back.
    out.gap(8);
    // encode's result is drawn only when it is not null and fits. Otherwise the receipt ends at
    // the footer.
    out.bars(LinearBarcode::encode(receiptCode(receipt.saleId)));
    return canvas.finish();
}

bool ReceiptService::printReturnReceipt(const SaleReturnDetails& details)
{
    // Sized by returned lines alone, with no extra line for the rows below them.
    return m_printing.printDocument(
        pageFormat(int(details.lines.size()), requestedFormat(details.printer)), QStringLiteral("Возврат"),
        [this, details](const PageFormat& format, QPrinter* printer) {
            return buildReturnReceipt(details, format, printer);
        },
        details.printer, details.printer.directPrint, true);
}

QByteArray ReceiptService::buildReturnReceipt(const SaleReturnDetails& details, const PageFormat& format,
                                              QPrinter* printer) const
{
    const ShopRequisites& shop = details.shop;
    // Sized again from the line count, so it matches printReturnReceipt's page.
    const PageFormat page = pageFormat(int(details.lines.size()), format);
    PdfCanvas canvas(page, QStringLiteral("Возврат № %1").arg(details.number), printer);
    ReceiptWriter out(canvas, m_printing.font(false), m_printing.font(true), page.marginLeft);

    out.text(shop.shopName.isEmpty() ? QStringLiteral("Магазин") : shop.shopName, 14, true, Qt::AlignHCenter);
    if (!shop.legalName.isEmpty())
        out.text(shop.legalName, 8, false, Qt::AlignHCenter);
    if (!shop.inn.isEmpty())
        out.text(QStringLiteral("ИНН ") + shop.inn, 8, false, Qt::AlignHCenter);
    out.gap(6);
    out.text(QStringLiteral("ВОЗВРАТ № %1").arg(details.number), 11, true, Qt::AlignHCenter);
    out.text(QStringLiteral("от ") + details.createdAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")), 8, false,
             Qt::AlignHCenter);
    out.text(QStringLiteral("по товарному чеку № %1 от %2")
                 .arg(details.saleId)
                 .arg(details.saleCreatedAt.toString(QStringLiteral("dd.MM.yyyy"))),
             8, false, Qt::AlignHCenter);
    out.rule();
    int number = 0;
    for (const ReturnedLine& line : details.lines) {
        out.text(QStringLiteral("%1. %2").arg(++number).arg(cleanName(line.name)), 9, false, Qt::AlignLeft);
        out.row(quantities::text(line.quantity, line.unit), moneyText(line.refund), 8.5, false, true);
        out.gap(4);
    }
    out.rule();
    out.row(QStringLiteral("К ВОЗВРАТУ"), moneyText(details.total), 12, true);
    if (details.cash > Money::zero())
        out.row(QStringLiteral("Наличными"), moneyText(details.cash), 8.5, false);
    if (details.cashless > Money::zero())
        out.row(QStringLiteral("На карту"), moneyText(details.cashless), 8.5, false);
    if (details.debt > Money::zero())
        out.row(QStringLiteral("В счёт долга"), moneyText(details.debt), 8.5, false);
    if (!details.reason.isEmpty())
        out.text(QStringLiteral("Причина: ") + details.reason, 8, false, Qt::AlignLeft);
    out.rule();
    out.signatures();
    out.gap(4);
    // A second signature row for the buyer, who signs for the money received.
    out.signatures(QStringLiteral("Покупатель"));
    out.gap(8);
    out.framed(QStringLiteral("НЕ ЯВЛЯЕТСЯ КАССОВЫМ ЧЕКОМ"), 9);
    return canvas.finish();
}

} // namespace vildo
