#pragma once
// Output services layer: blocks of a document laid out over as many pages as they need.

#include "data/services/pdf_canvas.h"

#include <QPainter>

#include <functional>
#include <optional>
#include <vector>

namespace vildo {

// A document as a flow of blocks, each drawn at the top edge it is given and never split across pages.
// Spaces vanish at the top of a page; a table's head goes to the next page with its first row, and is
// drawn again above the rows that a page break separates from it. The caller draws a running header on
// every page after the first and a footer on every page, knowing the page count.
class PdfFlow
{
public:
    using Draw = std::function<void(QPainter& painter, double top)>;
    using PageDecoration = std::function<void(QPainter& painter, int page, int pageCount)>;

    // The content area: from firstTop on the first page, from laterTop on the others, down to bottom.
    PdfFlow(double firstTop, double laterTop, double bottom);

    void space(double height);
    void content(double height, Draw draw);
    // A table: its head, then its rows; the head is repeated over rows carried to a new page.
    void tableHead(double height, Draw draw);
    void tableRow(double height, Draw draw);

    // Draws the flow onto the canvas, starting a page whenever the next block does not fit, and returns
    // the finished PDF.
    QByteArray render(PdfCanvas& canvas, const PageDecoration& header, const PageDecoration& footer) const;
    // How many pages the blocks take.
    int pageCount() const { return int(paginate().size()); }

private:
    enum class Kind
    {
        content,
        space,
        tableHead,
        tableRow,
    };
    struct Block
    {
        Kind kind = Kind::content;
        double height = 0;
        Draw draw = {};
        std::optional<size_t> head = {}; // the head of the table a row belongs to
    };
    struct Placed
    {
        size_t block;
        double top;
    };

    std::vector<std::vector<Placed>> paginate() const;

    double m_firstTop;
    double m_laterTop;
    double m_bottom;
    std::vector<Block> m_blocks;
    std::optional<size_t> m_currentHead;
};

} // namespace vildo
