#pragma once

#include "services/pdf/layout.h"
#include "services/pdf/page_format.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>

#include <memory>

class QImage;
class QPagedPaintDevice;

namespace kelvora {

// Writes pages of one format into a PDF held in memory, or draws them onto a device of pages (a printer).
// One unit of the painter is one point, with the origin at the page's top left corner. Usable on any
// thread.
class PdfPageWriter {
public:
    PdfPageWriter(PageFormat format, const QString& title);
    // Draws pages firstPage..lastPage (counted from 1) onto `device`, each page scaled into the device's
    // page without changing its shape, from its top left corner; the other pages are laid out and left
    // out (all of them without a device: to count them). A device that cannot be started throws PdfError
    // when its first page is drawn. `finish` ends the device's document and returns nothing.
    PdfPageWriter(PageFormat format, QPagedPaintDevice* device, int firstPage, int lastPage);
    ~PdfPageWriter();

    // Starts the next page and returns its painter.
    QPainter& beginPage();
    QPainter& painter() { return *m_current; }
    const PageFormat& format() const { return m_format; }
    QRectF contentRect() const { return m_format.contentRect(); }
    int pageCount() const { return m_pages; }

    // Pages drawn onto the device (all of them into a PDF).
    int drawnPageCount() const { return m_drawn; }

    // Ends the document and returns its bytes (a device's: none).
    QByteArray finish();

private:
    void startDevicePage();
    QPainter& leftOutPage();

    LayoutFontCache m_fonts;
    PageFormat m_format;
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPagedPaintDevice* m_device = nullptr; // m_writer's, or the one given
    bool m_ownDevice = true;
    int m_firstPage = 1;
    int m_lastPage = 0;
    std::unique_ptr<QPainter> m_painter;   // on the device, once its first page is drawn
    std::unique_ptr<QImage> m_scrap;        // where the pages left out are painted
    std::unique_ptr<QPainter> m_scrapPainter;
    QPainter* m_current = nullptr;
    int m_pages = 0;
    int m_drawn = 0;
};

} // namespace kelvora
