#include "modules/pdf/pdf_module.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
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

extern "C" Q_DECL_EXPORT void kelvoraPrintPages(QWidget* parent, int pageCount, const QString& jobName,
                                                const QString& fileName, kelvora::pdfmodule::PaintPages paint,
                                                kelvora::pdfmodule::PrintDone done)
{
    const int pages = std::max(1, pageCount);
    // The printer lives as long as the dialog's connections: until it is gone. The whole sheet is the
    // painter's, and each page is scaled into it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setFullPage(true);
    printer->setFromTo(1, pages);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's own "Print to file" proposes the document's name as the file's: a "/" in the name
    // would make it a folder that does not exist. The same folder, under the plain file name.
    // (The dialog's folder: the working folder when it lies inside the home folder, else the home folder.)
    if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")); file && !fileName.isEmpty()) {
        QString home = QDir::homePath();
        if (!home.endsWith(QLatin1Char('/')))
            home += QLatin1Char('/');
        QString folder = QDir::currentPath();
        if (!folder.startsWith(home))
            folder = home;
        else if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        if (file->text().startsWith(folder))
            file->setText(folder + fileName + QStringLiteral(".pdf"));
    }
    dialog->setMinMax(1, pages);
    auto answer = std::make_shared<kelvora::pdfmodule::PrintDone>(std::move(done));
    QObject::connect(dialog, &QDialog::finished, [answer, printer, paint = std::move(paint), pages](int result) {
        const kelvora::pdfmodule::PrintDone tell = std::exchange(*answer, nullptr);
        if (!tell)
            return;
        if (result != QDialog::Accepted) {
            tell(0, QString());
            return;
        }
        int first = 1;
        int last = pages;
        if (printer->printRange() == QPrinter::PageRange) {
            first = std::max(1, printer->fromPage());
            last = std::min(last, printer->toPage());
        }
        const QString problem = paint(printer.get(), first, last);
        tell(problem.isEmpty() ? 1 : -1, problem);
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
static_assert(std::is_same_v<decltype(&kelvoraPrintPages), kelvora::pdfmodule::Print>);
