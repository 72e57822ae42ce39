/*
 * Blocks are collected in call order and laid out only when asked. paginate walks the blocks from
 * top to bottom, opening a page when a block would pass the bottom line. render replays that
 * layout on the canvas, with the header and footer callbacks. m_currentHead ties each row to the
 * latest head. A content block clears it, so rows added after content repeat no head.
 */
#include "data/services/pdf_flow.h"

namespace vildo {

PdfFlow::PdfFlow(double firstTop, double laterTop, double bottom)
    : m_firstTop(firstTop), m_laterTop(laterTop), m_bottom(bottom)
{
}

void PdfFlow::space(double height)
{
    m_blocks.push_back({Kind::space, height});
}

void PdfFlow::content(double height, Draw draw)
{
    m_currentHead.reset();
    m_blocks.push_back({Kind::content, height, std::move(draw)});
}

void PdfFlow::tableHead(double height, Draw draw)
{
    // The index the head will have once it is pushed.
    m_currentHead = m_blocks.size();
    m_blocks.push_back({Kind::tableHead, height, std::move(draw)});
}

void PdfFlow::tableRow(double height, Draw draw)
{
    m_blocks.push_back({Kind::tableRow, height, std::move(draw), m_currentHead});
}

std::vector<std::vector<PdfFlow::Placed>> PdfFlow::paginate() const
{
    // An empty flow still gives one page, and render draws its footer.
    std::vector<std::vector<Placed>> pages(1);
    double pageTop = m_firstTop;
    double y = pageTop;
    const auto newPage = [&] {
        pages.emplace_back();
        pageTop = m_laterTop;
        y = pageTop;
    };
    const auto place = [&](size_t index) {
        pages.back().push_back({index, y});
        y += m_blocks[index].height;
    };
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const Block& block = m_blocks[i];
        // A page is still empty after spaces have been skipped at its top.
        const bool pageEmpty = y == pageTop;
        if (block.kind == Kind::space) {
            if (pageEmpty)
                continue;
            // A space that does not fit ends the page itself, so the next block starts on a fresh
            // page.
            if (y + block.height > m_bottom)
                newPage();
            else
                y += block.height;
            continue;
        }
        double needed = block.height;
        // A head alone at the foot of a page is no use: it goes with its first row.
        if (block.kind == Kind::tableHead && i + 1 < m_blocks.size() &&
            m_blocks[i + 1].kind == Kind::tableRow)
            needed += m_blocks[i + 1].height;
        // A block taller than a whole page is drawn where it starts rather than pushed on for ever.
        if (y + needed > m_bottom && !pageEmpty) {
            newPage();
            // For example, the head is placed at laterTop and the row below it, at laterTop plus
            // the head's height.
            if (block.kind == Kind::tableRow && block.head)
                place(*block.head);
        }
        place(i);
    }
    return pages;
}

QByteArray PdfFlow::render(PdfCanvas& canvas, const PageDecoration& header,
                           const PageDecoration& footer) const
{
    const auto pages = paginate();
    const int count = int(pages.size());
    QPainter& painter = canvas.painter();
    for (int page = 0; page < count; ++page) {
        // The first page is never opened here: the canvas begins with it, and the header is left
        // to the caller.
        if (page > 0) {
            canvas.newPage();
            if (header)
                header(painter, page + 1, count);
        }
        for (const Placed& placed : pages[size_t(page)])
            m_blocks[placed.block].draw(painter, placed.top);
        if (footer)
            footer(painter, page + 1, count);
    }
    return canvas.finish();
}

} // namespace vildo
