#pragma once

#include "services/pdf/layout.h"

#include <QColor>

#include <vector>

namespace kelvora {

// A table of flexible column shares over the full width it is given. The heading rows are painted
// again at the top of every page a flowing table continues on. Lines are drawn on the cell edges and
// take no room of their own.
class Table : public Block {
public:
    struct Lines {
        double top = 0, bottom = 0, left = 0, right = 0;
        double innerH = 0;        // between body rows (and between heading rows)
        double innerV = 0;        // between columns
        double underHeading = 0;  // below the last heading row
        QColor color = Qt::black;
    };
    struct Style {
        Lines lines;
        QMarginsF cellPadding;
        QColor headingFill = Qt::transparent;
        VAlign valign = VAlign::Top;
    };
    using Cells = std::vector<BlockPtr>;

    Table(std::vector<double> shares, Style style) : m_shares(std::move(shares)), m_style(style) {}

    void addHeading(Cells cells) { m_headings.push_back(std::move(cells)); }
    void addRow(Cells cells) { m_rows.push_back(std::move(cells)); }
    std::size_t rowCount() const { return m_rows.size(); }

    QSizeF measure(double maxWidth) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

    // For flowing pages: the height of the heading rows and of each body row at a width.
    double headingHeight(double width) const;
    double rowHeight(std::size_t row, double width) const;
    // Paints the heading rows and the body rows [first, last) from `topLeft`; returns the height used.
    double paintRows(QPainter& painter, QPointF topLeft, double width, std::size_t first, std::size_t last) const;

private:
    std::vector<double> columnWidths(double width) const;
    double cellsHeight(const Cells& cells, const std::vector<double>& widths) const;
    void paintCells(QPainter& painter, const Cells& cells, const std::vector<double>& widths, double x, double y,
                    double h) const;

    std::vector<double> m_shares;
    Style m_style;
    std::vector<Cells> m_headings;
    std::vector<Cells> m_rows;
};

} // namespace kelvora
