/*
 * Splits the items into pages and draws each page on its own grid, reading the items by a running
 * offset. All page sizes are settled before drawing because the heading needs the page count.
 */
#include "services/escp_page_printer.h"

#include "services/escp_invoice_layout.h"
#include "services/text_grid.h"

#include <algorithm>

namespace kelvora::escp {

std::vector<size_t> EscpPagePrinter::pageSizes(size_t itemCount, int footerHeight)
{
    // Nine items fit above a paid footer (34 - 13 - 12) and seven above an unpaid one. Ten items
    // on a paid bill give pages of 10 and 0, so the footer gets a page without items.
    const size_t fitsWithFooter = static_cast<size_t>(34 - footerHeight - ItemsFirstRow);
    std::vector<size_t> sizes;
    size_t remaining = itemCount;
    while (remaining > fitsWithFooter) {
        const size_t take = std::min<size_t>(remaining, ItemsPerPage);
        sizes.push_back(take);
        remaining -= take;
    }
    sizes.push_back(remaining);
    return sizes;
}

QByteArray EscpPagePrinter::print() const
{
    const std::vector<size_t> sizes = pageSizes(m_grid.items().size(), m_grid.document().footerHeight());
    QByteArray bytes;
    size_t first = 0;
    const int pageCount = static_cast<int>(sizes.size());
    for (int p = 0; p < pageCount; ++p) {
        const size_t count = sizes[static_cast<size_t>(p)];
        bytes += page(first, count, p + 1, pageCount, p == pageCount - 1);
        first += count;
    }
    return bytes;
}

QByteArray EscpPagePrinter::page(size_t first, size_t count, int pageNumber, int pageCount, bool last) const
{
    TextGrid g;
    m_grid.drawHeading(g, pageNumber, pageCount);
    m_grid.drawTableHead(g);
    for (size_t k = 0; k < count; ++k)
        m_grid.drawItem(g, m_grid.items()[first + k], ItemsFirstRow + static_cast<int>(k));

    const int footerTop = TextGrid::Height - m_grid.document().footerHeight();
    // Reaches the footer's top rule on the last page and the row above the frame's bottom on the
    // others.
    m_grid.drawColumnLines(g, last ? footerTop : 34);
    if (last)
        m_grid.drawFooter(g, footerTop);
    return g.toEscpBytes();
}

} // namespace kelvora::escp
