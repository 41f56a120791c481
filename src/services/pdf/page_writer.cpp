#include "services/pdf/page_writer.h"

#include "services/pdf/pdf_error.h"

#include <QPageLayout>
#include <QPageSize>

namespace kelvora {

PdfPageWriter::PdfPageWriter(PageFormat format, const QString& title) : m_format(format), m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(72);
    m_writer->setCreator(QStringLiteral("Kelvora"));
    m_writer->setTitle(title);
    const double shortSide = std::min(format.width, format.height);
    const double longSide = std::max(format.width, format.height);
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Point),
                                       format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

PdfPageWriter::~PdfPageWriter()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

QPainter& PdfPageWriter::beginPage()
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw PdfError(QStringLiteral("The PDF document could not be started"));
        m_painter->setRenderHint(QPainter::Antialiasing, true);
    } else {
        m_writer->newPage();
    }
    ++m_pages;
    return *m_painter;
}

QByteArray PdfPageWriter::finish()
{
    if (!m_painter)
        beginPage();
    m_painter->end();
    m_writer.reset();
    m_buffer.close();
    return m_bytes;
}

} // namespace kelvora
