#include "services/pdf/page_writer.h"

#include "services/pdf/pdf_error.h"

#include <QPageLayout>
#include <QPageSize>

namespace kelvora {

PdfPageWriter::PdfPageWriter(PageFormat format, const QString& title) : format_(format), buffer_(&bytes_)
{
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(72);
    writer_->setCreator(QStringLiteral("Kelvora"));
    writer_->setTitle(title);
    const double shortSide = std::min(format.width, format.height);
    const double longSide = std::max(format.width, format.height);
    writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(shortSide, longSide), QPageSize::Point),
                                       format.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

PdfPageWriter::~PdfPageWriter()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

QPainter& PdfPageWriter::beginPage()
{
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get()))
            throw PdfError(QStringLiteral("The PDF document could not be started"));
        painter_->setRenderHint(QPainter::Antialiasing, true);
    } else {
        writer_->newPage();
    }
    ++pages_;
    return *painter_;
}

QByteArray PdfPageWriter::finish()
{
    if (!painter_)
        beginPage();
    painter_->end();
    writer_.reset();
    buffer_.close();
    return bytes_;
}

} // namespace kelvora
