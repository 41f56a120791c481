/*
 * Places blocks, gaps and tables one below the other and begins a new page when the next piece
 * does not fit. The constructor opens the first page, so content can be added at once. m_y is the
 * shared cursor: each add call moves it down, and newPage sets it back to just below the header.
 */
#include "services/pdf/flow_document.h"

#include "services/pdf/pdf_error.h"

namespace kelvora {

namespace {

// Absorbs rounding in summed heights, so content that exactly fills a page is neither moved on nor
// refused.
constexpr double kSlack = 1e-6;

[[noreturn]] void tooTall()
{
    throw PdfError(QStringLiteral("A part of the document is taller than a page"));
}

} // namespace

FlowDocument::FlowDocument(PdfPageWriter& writer, BlockPtr header) : m_writer(writer), m_header(std::move(header))
{
    const QRectF content = m_writer.contentRect();
    m_width = content.width();
    m_left = content.left();
    m_bottom = content.bottom();
    newPage();
}

void FlowDocument::newPage()
{
    QPainter& painter = m_writer.beginPage();
    const QRectF content = m_writer.contentRect();
    const double h = m_header ? m_header->measure(m_width).height() : 0.0;
    if (m_header)
        m_header->paint(painter, QRectF(m_left, content.top(), m_width, h));
    m_contentTop = content.top() + h;
    m_y = m_contentTop;
}

void FlowDocument::addGap(double height)
{
    if (height > room() + kSlack) {
        newPage();
        return;
    }
    m_y += height;
}

void FlowDocument::addBlock(const BlockPtr& block)
{
    const double h = block->measure(m_width).height();
    // Checked against an empty page first, so one page break below is sure to make room.
    if (h > m_bottom - m_contentTop + kSlack)
        tooTall();
    if (h > room() + kSlack)
        newPage();
    block->paint(m_writer.painter(), QRectF(m_left, m_y, m_width, h));
    m_y += h;
}

void FlowDocument::addTable(const Table& table)
{
    const double headingH = table.headingHeight(m_width);
    const std::size_t rows = table.rowCount();
    std::size_t first = 0;
    double segment = headingH;
    // Paints the pending rows from first up to, but not including, last. The cursor stays at the
    // segment's start until then, so segment is compared with the room from there.
    auto flush = [&](std::size_t last) {
        m_y += table.paintRows(m_writer.painter(), QPointF(m_left, m_y), m_width, first, last);
        first = last;
        segment = headingH;
    };
    if (rows == 0) {
        if (headingH > room() + kSlack)
            newPage();
        flush(0);
        return;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const double h = table.rowHeight(r, m_width);
        if (headingH + h > m_bottom - m_contentTop + kSlack)
            tooTall();
        if (segment + h > room() + kSlack) {
            // When no row is pending, nothing is painted before the break, which keeps a heading
            // from standing alone at the foot of a page. With room for 100, a heading of 10 and
            // rows of 30, three rows fit and the fourth starts the next page.
            if (r > first)
                flush(r);
            newPage();
        }
        segment += h;
    }
    flush(rows);
}

} // namespace kelvora
