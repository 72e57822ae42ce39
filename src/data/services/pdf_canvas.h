#pragma once
// Output services layer: a PDF drawn in points, shared by every printed document.

#include "data/services/printing_service.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace vildo {

// One PDF being drawn: the painter's unit is the PDF point, the origin the page's top-left corner (the
// page format's margins are the caller's to keep). Fonts are embedded by the writer.
class PdfCanvas
{
public:
    PdfCanvas(const PageFormat& format, const QString& title);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    QPainter& painter() { return m_painter; }
    const PageFormat& format() const { return m_format; }
    // Starts the next page; a different format changes the size of that page and the ones after it.
    void newPage();
    void newPage(const PageFormat& format);
    // Ends the document and returns its bytes.
    QByteArray finish();

private:
    PageFormat m_format;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

} // namespace vildo
