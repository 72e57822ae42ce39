#pragma once
// Output services layer: a document drawn in points, into PDF bytes or straight onto a printer.

#include "data/services/printing_service.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

class QPagedPaintDevice;

namespace vildo {

// One document being drawn: the painter's unit is the PDF point, the origin the page's top-left corner
// (the page format's margins are the caller's to keep). Without a printer the pages go into a PDF, fonts
// embedded; with one they go onto that printer as vector pages, each page sized as the document says.
class PdfCanvas
{
public:
    PdfCanvas(const PageFormat& format, const QString& title, QPrinter* printer = nullptr);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    QPainter& painter() { return m_painter; }
    const PageFormat& format() const { return m_format; }
    // Starts the next page; a different format changes the size of that page and the ones after it.
    void newPage();
    void newPage(const PageFormat& format);
    // Ends the document; the PDF's bytes, or nothing when it went to a printer.
    QByteArray finish();

private:
    PageFormat m_format;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPagedPaintDevice* m_device = nullptr;
    bool m_toPrinter = false;
    QPainter m_painter;
};

// The height `text` takes wrapped to `width` in `font` on `device`; one line's height when it is empty.
double wrappedTextHeight(const QFont& font, QPaintDevice* device, double width, const QString& text);
// Black text wrapped at word boundaries inside `box`.
void drawWrappedText(QPainter& painter, const QFont& font, const QRectF& box, Qt::Alignment align,
                     const QString& text);

} // namespace vildo
