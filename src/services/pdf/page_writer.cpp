/*
 * Gives document code one painter per page, whether the page goes into a PDF in memory, onto a
 * given device, or nowhere. beginPage counts the page and picks a real page or a tiny scrap image,
 * so the caller draws the same way in each case. finish ends the painter and must come last, since
 * in PDF mode it also destroys the writer the painter draws on.
 */
#include "services/pdf/page_writer.h"

#include "services/pdf/pdf_error.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>

#include <algorithm>
#include <limits>

namespace kelvora {

PdfPageWriter::PdfPageWriter(PageFormat format, const QString& title)
    : m_format(format), m_buffer(&m_bytes), m_lastPage(std::numeric_limits<int>::max())
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    // At 72 dots per inch one painter unit is one point.
    m_writer->setResolution(72);
    m_writer->setCreator(QStringLiteral("Kelvora"));
    m_writer->setTitle(title);
    // The size is given as portrait, short side first, and the orientation turns it.
    const double shortSide = std::min(format.width, format.height);
    const double longSide = std::max(format.width, format.height);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Point),
                                       format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    m_device = m_writer.get();
}

PdfPageWriter::PdfPageWriter(PageFormat format, QPagedPaintDevice* device, int firstPage, int lastPage)
    : m_format(format), m_device(device), m_ownDevice(false), m_firstPage(firstPage), m_lastPage(lastPage)
{
}

PdfPageWriter::~PdfPageWriter()
{
    // Covers a layout that threw before finish: the painters must end while their devices still
    // exist.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    if (m_scrapPainter && m_scrapPainter->isActive())
        m_scrapPainter->end();
}

void PdfPageWriter::startDevicePage()
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device)) {
            // Dropping the painter keeps finish and the destructor from treating the document as
            // started.
            m_painter.reset();
            throw PdfError(m_ownDevice ? QStringLiteral("The PDF document could not be started")
                                       : QStringLiteral("The printer could not be started"));
        }
        m_painter->setRenderHint(QPainter::Antialiasing, true);
    } else {
        // Beginning the painter already opened the first page, so only later drawn pages ask for a
        // new one; pages left out add no blank sheets.
        m_device->newPage();
    }
    ++m_drawn;
    m_current = m_painter.get();
    if (m_ownDevice)
        return;
    // Points onto the device's page: the whole page fits, its shape kept.
    const QRect paper = m_painter->viewport();
    // The smaller ratio decides: A5 landscape on a viewport of 1200 by 1600 gives min(2.02, 3.81)
    // = 2.02.
    const double scale = std::min(paper.width() / m_format.width, paper.height() / m_format.height);
    m_painter->resetTransform();
    m_painter->setClipping(false);
    m_painter->scale(scale, scale);
}

QPainter& PdfPageWriter::leftOutPage()
{
    if (!m_scrapPainter) {
        // One pixel is enough, as what is painted here is discarded.
        m_scrap = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        m_scrapPainter = std::make_unique<QPainter>(m_scrap.get());
    }
    m_scrapPainter->resetTransform();
    m_scrapPainter->setClipping(false);
    m_current = m_scrapPainter.get();
    return *m_current;
}

QPainter& PdfPageWriter::beginPage()
{
    ++m_pages;
    if (m_device && m_pages >= m_firstPage && m_pages <= m_lastPage) {
        startDevicePage();
        return *m_current;
    }
    return leftOutPage();
}

QByteArray PdfPageWriter::finish()
{
    if (m_ownDevice) {
        // A layout that began no page still yields a PDF with one blank page.
        if (!m_painter)
            beginPage();
        m_painter->end();
        m_writer.reset();
        m_buffer.close();
        return m_bytes;
    }
    if (m_painter && m_painter->isActive())
        m_painter->end();
    return {};
}

} // namespace kelvora
