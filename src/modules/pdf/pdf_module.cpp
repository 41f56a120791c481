#include "modules/pdf/pdf_module.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>
#include <memory>
#include <utility>
#include <type_traits>

namespace {

// The document read from a buffer that lives as long as it does.
struct OpenDocument {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit OpenDocument(const QByteArray& pdf) : bytes(pdf), buffer(&bytes) {}

    bool open(QString* error)
    {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        if (document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0)
            return true;
        if (error)
            *error = QStringLiteral("The document could not be read");
        return false;
    }
};

// The page's size in pixels at `pixelsPerPoint`, made smaller (keeping its shape) where it would pass
// `maxPixels`.
QSize pageSize(const QSizeF& points, double pixelsPerPoint, qint64 maxPixels)
{
    const double width = points.width() * pixelsPerPoint;
    const double height = points.height() * pixelsPerPoint;
    if (width * height <= double(maxPixels))
        return QSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    const double scale = std::sqrt(double(maxPixels) / (width * height));
    return QSize(std::max(1, int(std::floor(width * scale))), std::max(1, int(std::floor(height * scale))));
}

QImage renderPage(QPdfDocument& document, int page, const QSize& pixels)
{
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QImage image = document.render(page, pixels, options);
    // The renderer leaves what the page does not paint transparent; a sheet is white.
    QImage sheet(image.size(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, image);
    return sheet;
}

} // namespace

extern "C" Q_DECL_EXPORT bool kelvoraRenderPdfPages(const QByteArray& pdf, double pixelsPerPoint,
                                                    const kelvora::pdfmodule::RenderLimits& limits,
                                                    QList<QImage>* pages, int* pageCount, QString* error)
{
    OpenDocument open(pdf);
    if (!open.open(error))
        return false;
    pages->clear();
    const int count = open.document.pageCount();
    if (pageCount)
        *pageCount = count;
    qint64 total = 0;
    for (int i = 0; i < count && i < limits.maxPages; ++i) {
        const QSize pixels = pageSize(open.document.pagePointSize(i), pixelsPerPoint, limits.maxPagePixels);
        const qint64 area = qint64(pixels.width()) * pixels.height();
        if (i > 0 && total + area > limits.maxTotalPixels)
            break;
        total += area;
        pages->append(renderPage(open.document, i, pixels));
    }
    return true;
}

namespace {

// Paints the pages the dialog chose. 1 printed, -1 failed (`error`).
int printPages(QPdfDocument& document, QPrinter& printer, QString* error)
{
    int first = 1;
    int last = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage());
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started");
        return -1;
    }
    // The document keeps its own page size: each page is drawn at the printer's resolution and scaled
    // into the paper without changing its shape.
    const double pixelsPerPoint = printer.resolution() / 72.0;
    for (int page = first - 1; page < last; ++page) {
        if (page > first - 1)
            printer.newPage();
        // A page of any size the document declares is drawn within a limit (an A4 page at 1200 dpi fits).
        const QImage image =
            renderPage(document, page, pageSize(document.pagePointSize(page), pixelsPerPoint, 150'000'000));
        const QRect paper = painter.viewport();
        const QSize fitted = image.size().scaled(paper.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(QPoint(0, 0), fitted), image);
    }
    painter.end();
    return 1;
}

} // namespace

extern "C" Q_DECL_EXPORT void kelvoraPrintPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                                              kelvora::pdfmodule::PrintDone done)
{
    auto open = std::make_shared<OpenDocument>(pdf);
    QString error;
    if (!open->open(&error)) {
        done(-1, error);
        return;
    }
    // The printer and the document live as long as the dialog's connections: until it is gone.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFullPage(true);
    printer->setFromTo(1, open->document.pageCount());
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinMax(1, open->document.pageCount());
    auto answer = std::make_shared<kelvora::pdfmodule::PrintDone>(std::move(done));
    QObject::connect(dialog, &QDialog::finished, [answer, open, printer](int result) {
        const kelvora::pdfmodule::PrintDone tell = std::exchange(*answer, nullptr);
        if (!tell)
            return;
        if (result != QDialog::Accepted) {
            tell(0, QString());
            return;
        }
        QString problem;
        const int outcome = printPages(open->document, *printer, &problem);
        tell(outcome, problem);
    });
    // Gone with its parent before an answer: turned down.
    QObject::connect(dialog, &QObject::destroyed, [answer] {
        if (const kelvora::pdfmodule::PrintDone tell = std::exchange(*answer, nullptr))
            tell(0, QString());
    });
    dialog->open();
}

// The types the client calls these through.
static_assert(std::is_same_v<decltype(&kelvoraRenderPdfPages), kelvora::pdfmodule::Render>);
static_assert(std::is_same_v<decltype(&kelvoraPrintPdf), kelvora::pdfmodule::Print>);
