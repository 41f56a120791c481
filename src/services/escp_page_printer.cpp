#include "services/escp_page_printer.h"

#include "services/escp_invoice_layout.h"
#include "services/text_grid.h"

#include <algorithm>

namespace kelvora::escp {

std::vector<size_t> EscpPagePrinter::pageSizes(size_t itemCount, int footerHeight)
{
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
    const std::vector<size_t> sizes = pageSizes(grid_.items().size(), grid_.document().footerHeight());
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
    grid_.drawHeading(g, pageNumber, pageCount);
    grid_.drawTableHead(g);
    for (size_t k = 0; k < count; ++k)
        grid_.drawItem(g, grid_.items()[first + k], ItemsFirstRow + static_cast<int>(k));

    const int footerTop = TextGrid::Height - grid_.document().footerHeight();
    grid_.drawColumnLines(g, last ? footerTop : 34);
    if (last)
        grid_.drawFooter(g, footerTop);
    return g.toEscpBytes();
}

} // namespace kelvora::escp
