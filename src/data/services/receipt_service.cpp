#include "data/services/receipt_service.h"

#include "core/formatters.h"
#include "core/quantity.h"
#include "core/text_cleaning.h"
#include "data/services/pdf_canvas.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vildo {

namespace {

const QChar noBreakSpace(0x00A0);
constexpr double rollLimit = 340.15748031496065; // 120 mm: anything wider is a sheet

// Lays the receipt out from top to bottom, one block after another, and starts a page of the same
// size when the next block would not fit.
class ReceiptWriter
{
public:
    ReceiptWriter(PdfCanvas& canvas, const QFont& regular, const QFont& bold, double margin)
        : m_canvas(canvas), m_painter(canvas.painter()), m_regular(regular), m_bold(bold), m_margin(margin),
          m_y(margin)
    {
    }

    double width() const { return m_canvas.format().width - 2 * m_margin; }

    void gap(double points) { m_y += points; }

    void text(const QString& line, double size, bool bold, Qt::Alignment alignment)
    {
        useFont(size, bold);
        const QTextOption option = wrapping(alignment);
        const QRectF bounds = m_painter.boundingRect(QRectF(m_margin, 0, width(), 1e6), line, option);
        fit(bounds.height());
        m_painter.drawText(QRectF(m_margin, m_y, width(), bounds.height()), line, option);
        m_y += bounds.height();
    }

    // Left and right on one line; the right part may be bold on its own.
    void row(const QString& left, const QString& right, double size, bool bold, bool rightBold = false)
    {
        useFont(size, bold || rightBold);
        const double rightWidth =
            QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(right) + 1;
        useFont(size, bold);
        const QTextOption option = wrapping(Qt::AlignLeft | Qt::AlignTop);
        const QRectF leftBounds =
            m_painter.boundingRect(QRectF(m_margin, 0, width() - rightWidth - 4, 1e6), left, option);
        const double height = std::max(leftBounds.height(), lineHeight());
        fit(height);
        m_painter.drawText(QRectF(m_margin, m_y, width() - rightWidth - 4, height), left, option);
        useFont(size, bold || rightBold);
        m_painter.drawText(QRectF(m_margin, m_y, width(), height), int(Qt::AlignRight | Qt::AlignBottom),
                           right);
        m_y += height;
    }

    void rule()
    {
        fit(10.6);
        m_y += 5;
        m_painter.setPen(QPen(Qt::black, 0.6));
        m_painter.drawLine(QPointF(m_margin, m_y + 0.3), QPointF(m_margin + width(), m_y + 0.3));
        m_y += 0.6 + 5;
    }

    // "Продавец", then two signature fields sharing the rest of the width.
    void signatures()
    {
        useFont(8, false);
        const double labelWidth = QFontMetricsF(m_painter.font(), m_painter.device())
                                      .horizontalAdvance(QStringLiteral("Продавец")) +
                                  1;
        useFont(6, false);
        const double captionHeight = lineHeight();
        const double height = 11 + 1 + captionHeight;
        fit(height);
        const double fieldWidth = (width() - labelWidth - 4 - 6) / 2;
        useFont(8, false);
        m_painter.drawText(QRectF(m_margin, m_y, labelWidth, 11), int(Qt::AlignLeft | Qt::AlignBottom),
                           QStringLiteral("Продавец"));
        double x = m_margin + labelWidth + 4;
        for (const QString& caption : {QStringLiteral("подпись"), QStringLiteral("расшифровка")}) {
            m_painter.setPen(QPen(Qt::black, 0.5));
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

private:
    // Lines break between words, and a word wider than the roll breaks across lines rather than running
    // off the paper.
    static QTextOption wrapping(Qt::Alignment alignment)
    {
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    void useFont(double size, bool bold)
    {
        QFont font = bold ? m_bold : m_regular;
        font.setPointSizeF(size);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
    }
    double lineHeight() const { return QFontMetricsF(m_painter.font(), m_painter.device()).height(); }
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
    double m_y;
};

} // namespace

ReceiptData ReceiptData::of(const Sale& sale, const QList<SaleLine>& lines, const ShopRequisites& shop,
                            const PrinterSettings& printer, const QHash<qint64, QString>& units)
{
    ReceiptData receipt{.saleId = sale.id(),
                        .createdAt = sale.createdAt(),
                        .total = sale.totalMoney(),
                        .paymentMethod = sale.paymentMethod(),
                        .changeDue = sale.changeDueMoney(),
                        .shop = shop,
                        .printer = printer};
    for (const SaleLine& line : lines)
        receipt.lines.append({line.name(), line.quantity(), line.priceMoney(), units.value(line.id()),
                              line.amountMoney()});
    return receipt;
}

ReceiptService::ReceiptService(PrintingService& printing, std::shared_ptr<const AppClock> clock)
    : m_printing(printing), m_clock(std::move(clock))
{
}

double ReceiptService::widthMm(const PrinterSettings& printer)
{
    return std::clamp(printer.receiptWidthMm, 40.0, 120.0);
}

PageFormat ReceiptService::requestedFormat(const PrinterSettings& printer)
{
    return PageFormat::withMargins(units::mm(widthMm(printer)), units::mm(220), 0);
}

QString ReceiptService::moneyText(Money amount)
{
    return amount.format(false) + noBreakSpace + QStringLiteral("руб.");
}

bool ReceiptService::printReceipt(const ReceiptData& receipt)
{
    return m_printing.printDocument(
        pageFormat(receipt, requestedFormat(receipt.printer)), QStringLiteral("Товарный чек"),
        [this, receipt](const PageFormat& format, QPrinter* printer) {
            return buildReceipt(receipt, format, printer);
        },
        receipt.printer, receipt.printer.directPrint, true);
}

PageFormat ReceiptService::pageFormat(const ReceiptData& receipt, const PageFormat& format)
{
    if (format.width > rollLimit)
        return PageFormat::withMargins(format.width, format.height, units::mm(14));
    // A roll is cut to its content: 15 mm a line and 100 mm for the rest, within 130 and 520 mm.
    const double heightMm = std::clamp(15.0 * double(receipt.lines.size()) + 100.0, 130.0, 520.0);
    return PageFormat::withMargins(format.width, units::mm(heightMm), units::mm(5));
}

QByteArray ReceiptService::buildReceipt(const ReceiptData& receipt, const PageFormat& format,
                                        QPrinter* printer) const
{
    const ShopRequisites& shop = receipt.shop;
    const PageFormat page = pageFormat(receipt, format);
    PdfCanvas canvas(page, QStringLiteral("Товарный чек № %1").arg(receipt.saleId), printer);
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
    const QDateTime at = receipt.createdAt.isValid() ? receipt.createdAt : m_clock->now();
    out.text(QStringLiteral("от ") + at.toString(QStringLiteral("dd.MM.yyyy HH:mm")), 8, false,
             Qt::AlignHCenter);
    out.rule();

    int number = 0;
    for (const ReceiptLine& line : receipt.lines) {
        // Names are cleaned when saved; sales made before that may still carry marks that reorder them.
        out.text(QStringLiteral("%1. %2").arg(++number).arg(cleanName(line.name)), 9, false, Qt::AlignLeft);
        out.row(quantities::text(line.quantity, line.unit) + QStringLiteral(" × ") + moneyText(line.unitPrice),
                moneyText(line.amount.value_or(line.unitPrice.multiply(line.quantity))), 8.5, false, true);
        out.gap(4);
    }
    out.rule();
    out.text(QStringLiteral("Всего наименований: %1").arg(receipt.lines.size()), 8, false, Qt::AlignLeft);
    out.gap(2);
    out.row(QStringLiteral("ИТОГО"), moneyText(receipt.total), 12, true);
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
    return canvas.finish();
}

} // namespace vildo
