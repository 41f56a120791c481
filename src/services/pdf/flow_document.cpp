#include "services/pdf/flow_document.h"

#include "services/pdf/pdf_error.h"

namespace kelvora {

namespace {

constexpr double kSlack = 1e-6;

[[noreturn]] void tooTall()
{
    throw PdfError(QStringLiteral("A part of the document is taller than a page"));
}

} // namespace

FlowDocument::FlowDocument(PdfPageWriter& writer, BlockPtr header) : writer_(writer), header_(std::move(header))
{
    const QRectF content = writer_.contentRect();
    width_ = content.width();
    left_ = content.left();
    bottom_ = content.bottom();
    newPage();
}

void FlowDocument::newPage()
{
    QPainter& painter = writer_.beginPage();
    const QRectF content = writer_.contentRect();
    const double h = header_ ? header_->measure(width_).height() : 0.0;
    if (header_)
        header_->paint(painter, QRectF(left_, content.top(), width_, h));
    contentTop_ = content.top() + h;
    y_ = contentTop_;
}

void FlowDocument::addGap(double height)
{
    if (height > room() + kSlack) {
        newPage();
        return;
    }
    y_ += height;
}

void FlowDocument::addBlock(const BlockPtr& block)
{
    const double h = block->measure(width_).height();
    if (h > bottom_ - contentTop_ + kSlack)
        tooTall();
    if (h > room() + kSlack)
        newPage();
    block->paint(writer_.painter(), QRectF(left_, y_, width_, h));
    y_ += h;
}

void FlowDocument::addTable(const Table& table)
{
    const double headingH = table.headingHeight(width_);
    const std::size_t rows = table.rowCount();
    std::size_t first = 0;
    double segment = headingH;
    auto flush = [&](std::size_t last) {
        y_ += table.paintRows(writer_.painter(), QPointF(left_, y_), width_, first, last);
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
        const double h = table.rowHeight(r, width_);
        if (headingH + h > bottom_ - contentTop_ + kSlack)
            tooTall();
        if (segment + h > room() + kSlack) {
            if (r > first)
                flush(r);
            newPage();
        }
        segment += h;
    }
    flush(rows);
}

} // namespace kelvora
