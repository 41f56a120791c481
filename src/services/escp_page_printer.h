#pragma once

// Puts an invoice's parts together into dot-matrix pages: splits the items into pages, draws each page
// on a fresh grid (the heading on every page, the footer on the last) and gives the ESC/P bytes of all
// pages, one after the other.

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace kelvora::escp {

class InvoiceGrid;

class EscpPagePrinter {
public:
    // Keeps a reference: the grid must outlive the printer.
    explicit EscpPagePrinter(const InvoiceGrid& grid) : m_grid(grid) {}

    // The items of each page: full pages of 22 while the rest would leave no room for a footer of
    // `footerHeight` rows; the last page (always one) takes the rest, possibly none.
    static std::vector<size_t> pageSizes(size_t itemCount, int footerHeight);

    QByteArray print() const;

private:
    QByteArray page(size_t first, size_t count, int pageNumber, int pageCount, bool last) const;

    const InvoiceGrid& m_grid;
};

} // namespace kelvora::escp
