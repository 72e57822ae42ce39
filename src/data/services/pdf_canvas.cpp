#include "data/services/pdf_canvas.h"

#include <QPageLayout>
#include <QPageSize>

namespace vildo {

namespace {

QPageLayout pageOf(const PageFormat& format)
{
    return QPageLayout(QPageSize(QSizeF(format.width, format.height), QPageSize::Point),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

} // namespace

PdfCanvas::PdfCanvas(const PageFormat& format, const QString& title) : m_format(format)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Вилдо"));
    // 72 dots an inch: one painter unit is one point.
    m_writer->setResolution(72);
    m_writer->setPageLayout(pageOf(format));
    m_painter.begin(m_writer.get());
    m_painter.setRenderHint(QPainter::Antialiasing);
}

PdfCanvas::~PdfCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PdfCanvas::newPage()
{
    m_writer->newPage();
}

void PdfCanvas::newPage(const PageFormat& format)
{
    m_format = format;
    m_writer->setPageLayout(pageOf(format));
    m_writer->newPage();
}

QByteArray PdfCanvas::finish()
{
    if (m_painter.isActive())
        m_painter.end();
    return m_buffer.data();
}

} // namespace vildo
