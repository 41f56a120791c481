#pragma once

#include "services/pdf/layout.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <memory>

namespace kelvora {

// Page formats of printed documents, in points.
struct PageFormat {
    double width;
    double height;
    double margin;
    bool landscape;

    static PageFormat a5Landscape(double margin) { return {595.28, 419.53, margin, true}; }
    static PageFormat a4Portrait(double margin) { return {595.28, 841.89, margin, false}; }
    QRectF contentRect() const { return {margin, margin, width - 2 * margin, height - 2 * margin}; }
};

// Writes pages of one format into a PDF held in memory. One unit of the painter is one point, with
// the origin at the page's top left corner. Usable on any thread.
class PdfPageWriter {
public:
    PdfPageWriter(PageFormat format, const QString& title);
    ~PdfPageWriter();

    // Starts the next page and returns its painter.
    QPainter& beginPage();
    QPainter& painter() { return *m_painter; }
    const PageFormat& format() const { return m_format; }
    QRectF contentRect() const { return m_format.contentRect(); }
    int pageCount() const { return m_pages; }

    // Ends the document and returns its bytes.
    QByteArray finish();

private:
    LayoutFontCache m_fonts;
    PageFormat m_format;
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

} // namespace kelvora
