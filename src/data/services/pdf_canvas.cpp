#include "data/services/pdf_canvas.h"

#include "core/errors.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>

namespace vildo {

namespace {

// No margins: the document keeps its own. A printer is told to use the whole sheet, or it would move
// the origin in by the least margins it can print.
QPageLayout pageOf(const PageFormat& format, bool toPrinter)
{
    QPageLayout layout(QPageSize(QSizeF(format.width, format.height), QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    if (toPrinter)
        layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace

PdfCanvas::PdfCanvas(const PageFormat& format, const QString& title, QPrinter* printer)
    : m_format(format), m_toPrinter(printer != nullptr)
{
    if (printer) {
        // 72 dots an inch, as the writer below: one unit is one point, and fonts measure as in the PDF.
        // The printer still prints at its own resolution.
        printer->setFullPage(true);
        printer->setResolution(72);
        m_device = printer;
    } else {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setTitle(title);
        m_writer->setCreator(QStringLiteral("Вилдо"));
        m_writer->setResolution(72);
        m_device = m_writer.get();
    }
    m_device->setPageLayout(pageOf(format, m_toPrinter));
    if (!m_painter.begin(m_device))
        throw UserError(QStringLiteral("Принтер не принял документ: проверьте, что он включён и доступен."));
    // Should a printer keep a resolution of its own, lines and boxes still land in points.
    const double scale = m_device->logicalDpiX() / 72.0;
    if (scale != 1.0)
        m_painter.scale(scale, m_device->logicalDpiY() / 72.0);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

PdfCanvas::~PdfCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PdfCanvas::newPage()
{
    m_device->newPage();
}

void PdfCanvas::newPage(const PageFormat& format)
{
    m_format = format;
    m_device->setPageLayout(pageOf(format, m_toPrinter));
    m_device->newPage();
}

QByteArray PdfCanvas::finish()
{
    if (m_painter.isActive())
        m_painter.end();
    return m_toPrinter ? QByteArray() : m_buffer.data();
}

double wrappedTextHeight(const QFont& font, QPaintDevice* device, double width, const QString& text)
{
    const QFontMetricsF metrics(font, device);
    if (text.isEmpty())
        return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap, text).height();
}

void drawWrappedText(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align,
                     const QString& text)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, int(align | Qt::TextWordWrap), text);
}

} // namespace vildo
