#pragma once

// The PDF module (Qt Pdf and Qt Print Support): what it exports, for services/pdf_pages. A PDF is
// turned into page images only where a document is shown, and the print dialog opened only where one is
// printed, so the client starts without these libraries.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace kelvora::pdfmodule {

inline constexpr char kModule[] = "kelvora_pdf";

// How much of a document is drawn: a file picked by the user may have thousands of pages, or pages of
// any size.
struct RenderLimits {
    int maxPages;            // pages after these are left out
    qint64 maxPagePixels;    // a page larger than this is drawn smaller, to this many pixels
    qint64 maxTotalPixels;   // pages after the one that would pass this are left out (the first is drawn)
};

// The pages of `pdf` as images of `pixelsPerPoint` pixels per PDF point (1/72 inch), white behind the
// page, within `limits`; `pageCount` is the document's number of pages, drawn or not. False, with
// `error` set, when the bytes are not a PDF that can be read. Safe on any thread: each call reads its
// own copy of the document.
inline constexpr char kRender[] = "kelvoraRenderPdfPages";
using Render = bool (*)(const QByteArray& pdf, double pixelsPerPoint, const RenderLimits& limits, QList<QImage>* pages,
                        int* pageCount, QString* error);

// Opens the system print dialog over `parent` for a document of `pageCount` pages called `jobName` and
// returns at once (the dialog is opened, not run in a loop of its own: `parent` may go while it is up,
// and the dialog with it); when the user prints, `paint` draws the pages chosen (counted from 1) onto the
// printer, at its resolution and onto its paper, and returns what failed (empty when nothing did). `done`
// is called once: 1 printed, 0 turned down or gone with its parent, -1 failed (the text). UI thread only.
inline constexpr char kPrint[] = "kelvoraPrintPages";
using PaintPages = std::function<QString(QPagedPaintDevice* printer, int firstPage, int lastPage)>;
using PrintDone = std::function<void(int outcome, const QString& error)>;
// The document is named `jobName` on the printer; "Print to file" proposes `fileName` (a plain file name,
// without the ".pdf" it adds) in the folder it would have proposed.
using Print = void (*)(QWidget* parent, int pageCount, const QString& jobName, const QString& fileName, PaintPages paint,
                       PrintDone done);

} // namespace kelvora::pdfmodule
