/*
 * Lays out and paints a table whose column widths come from shares of the given width. Heights are
 * found by measuring the cells at those widths, both in the measuring methods and again while
 * painting, so the two agree as long as the caller passes the same width. A flowing page can ask
 * for heading and row heights, choose a range of rows that fits, and have paintRows draw the
 * headings with that range.
 */
#include "services/pdf/table.h"

#include <QPainter>

#include <algorithm>
#include <numeric>

namespace kelvora {

std::vector<double> Table::columnWidths(double width) const
{
    const double total = std::accumulate(m_shares.begin(), m_shares.end(), 0.0);
    std::vector<double> widths;
    widths.reserve(m_shares.size());
    // Shares of 1, 2 and 1 over 400 give 100, 200 and 100. If they add up to nothing, each column
    // gets zero width instead of a division by zero.
    for (double share : m_shares)
        widths.push_back(total > 0.0 ? width * share / total : 0.0);
    return widths;
}

double Table::cellsHeight(const Cells& cells, const std::vector<double>& widths) const
{
    const QMarginsF& pad = m_style.cellPadding;
    double h = 0.0;
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
        // An empty cell asks for no height, but the row still has its top and bottom padding.
        // Cells beyond the last column are ignored.
        if (!cells[i])
            continue;
        const double inner = std::max(0.0, widths[i] - pad.left() - pad.right());
        h = std::max(h, cells[i]->measure(inner).height());
    }
    return h + pad.top() + pad.bottom();
}

double Table::headingHeight(double width) const
{
    const auto widths = columnWidths(width);
    double h = 0.0;
    for (const Cells& cells : m_headings)
        h += cellsHeight(cells, widths);
    return h;
}

double Table::rowHeight(std::size_t row, double width) const
{
    // `at` throws std::out_of_range for a row that does not exist.
    return cellsHeight(m_rows.at(row), columnWidths(width));
}

QSizeF Table::measure(double maxWidth) const
{
    const auto widths = columnWidths(maxWidth);
    double h = headingHeight(maxWidth);
    for (const Cells& cells : m_rows)
        h += cellsHeight(cells, widths);
    return {maxWidth, h};
}

void Table::paintCells(QPainter& painter, const Cells& cells, const std::vector<double>& widths, double x, double y,
                       double h) const
{
    const QMarginsF& pad = m_style.cellPadding;
    for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
        if (cells[i]) {
            const QRectF inner = QRectF(x, y, widths[i], h).marginsRemoved(pad);
            // The cell is measured again at its inner width, since its own height is needed to
            // place it in a row that a taller neighbour may have stretched. In a row of 30 with
            // padding of 5 above and below, a centred cell of 10 starts 5 below the inner top.
            const QSizeF s = cells[i]->measure(std::max(0.0, inner.width()));
            double top = inner.top();
            if (m_style.valign == VAlign::Center)
                top += (inner.height() - s.height()) / 2.0;
            else if (m_style.valign == VAlign::Bottom)
                top += inner.height() - s.height();
            cells[i]->paint(painter, QRectF(inner.left(), top, inner.width(), s.height()));
        }
        // Moves on for empty cells too, so the following ones stay in their columns.
        x += widths[i];
    }
}

double Table::paintRows(QPainter& painter, QPointF topLeft, double width, std::size_t first, std::size_t last) const
{
    const auto widths = columnWidths(width);
    const double left = topLeft.x();
    const double top = topLeft.y();
    const Lines& lines = m_style.lines;
    double y = top;
    for (std::size_t r = 0; r < m_headings.size(); ++r) {
        const double h = cellsHeight(m_headings[r], widths);
        if (m_style.headingFill.alpha() > 0)
            painter.fillRect(QRectF(left, y, width, h), m_style.headingFill);
        paintCells(painter, m_headings[r], widths, left, y, h);
        y += h;
        if (r + 1 < m_headings.size() && lines.innerH > 0.0)
            painter.fillRect(QRectF(left, y - lines.innerH / 2.0, width, lines.innerH), lines.color);
    }
    const double headingBottom = y;
    for (std::size_t r = first; r < last && r < m_rows.size(); ++r) {
        const double h = cellsHeight(m_rows[r], widths);
        paintCells(painter, m_rows[r], widths, left, y, h);
        y += h;
        // No line follows the last row of the range; that edge belongs to the bottom line.
        if (r + 1 < last && lines.innerH > 0.0)
            painter.fillRect(QRectF(left, y - lines.innerH / 2.0, width, lines.innerH), lines.color);
    }
    const double bottom = y;
    if (!m_headings.empty() && lines.underHeading > 0.0) {
        const double w = lines.underHeading;
        // With body rows the line is centred on the edge. Without them it lies wholly above it, so
        // it does not reach past the table's height: for an edge at 20 and a width of 2 it covers
        // 19 to 21 or 18 to 20.
        painter.fillRect(QRectF(left, headingBottom - (last > first ? w / 2.0 : w), width, w), lines.color);
    }
    // Column lines run through headings and body alike, so they can be drawn only once the bottom
    // is known.
    if (lines.innerV > 0.0) {
        double x = left;
        for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
            x += widths[i];
            painter.fillRect(QRectF(x - lines.innerV / 2.0, top, lines.innerV, bottom - top), lines.color);
        }
    }
    // The outer lines lie inside the table's edges: a bottom line of 1 under a table ending at 100
    // covers 99 to 100. They come after the cells and therefore paint over them.
    if (lines.top > 0.0)
        painter.fillRect(QRectF(left, top, width, lines.top), lines.color);
    if (lines.bottom > 0.0)
        painter.fillRect(QRectF(left, bottom - lines.bottom, width, lines.bottom), lines.color);
    if (lines.left > 0.0)
        painter.fillRect(QRectF(left, top, lines.left, bottom - top), lines.color);
    if (lines.right > 0.0)
        painter.fillRect(QRectF(left + width - lines.right, top, lines.right, bottom - top), lines.color);
    return bottom - top;
}

void Table::paint(QPainter& painter, const QRectF& rect) const
{
    // Only the rectangle's top left corner and width are used; extra height stays empty and rows
    // are not cut off when it is too small.
    paintRows(painter, rect.topLeft(), rect.width(), 0, m_rows.size());
}

} // namespace kelvora
