#pragma once

// A finished PDF shown as it will come out: its pages as images (the invoice preview); and a document
// printed through the system print dialog, its pages drawn onto the printer as they are drawn into its
// PDF (text and lines, never a picture of the page). Both go through the PDF module, loaded the first
// time a document is shown or printed.

#include "core/result.h"
#include "services/pdf/paged_document.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>

class QWidget;

namespace kelvora {

// How much of a document is drawn. A file the user picks may have thousands of pages, or a page of any
// size: the first pages are drawn, within a number of pages and of pixels, and a page too large for
// maxPagePixels is drawn smaller.
struct PdfPageLimits {
    int maxPages = 50;
    qint64 maxPagePixels = 30'000'000;    // 120 MB as an image; an A4 page at 200 dpi is 3.9 million
    qint64 maxTotalPixels = 200'000'000;  // 800 MB for all the pages together
};

// The pages drawn, and how many the document has.
struct PdfPageImages {
    QList<QImage> pages;
    int pageCount = 0;

    bool leftSomeOut() const { return pages.size() < pageCount; }
    // "Showing the first 50 of 2,000 pages" when pages were left out; empty otherwise.
    QString leftOutText() const;
};

// The pages of `pdf` at `pixelsPerPoint` pixels per PDF point, drawn on the calling thread.
Result<PdfPageImages> renderPdfPagesBlocking(const QByteArray& pdf, double pixelsPerPoint, PdfPageLimits limits = {});
// The same, drawn off the UI thread (backgroundPool) and awaited.
QCoro::Task<Result<PdfPageImages>> renderPdfPages(QByteArray pdf, double pixelsPerPoint, PdfPageLimits limits = {});

// Outcome of the system print dialog.
enum class SystemPrint { Printed, TurnedDown };
// The system print dialog over parent for the document, awaited. The document is laid out off the UI
// thread first (for its page count, and so that a fault is told before the dialog opens); when the user
// prints, the pages chosen are drawn onto the printer. The printer's document is named `jobName` as it is;
// the file "Print to file" proposes is that name made a plain file name ("Invoice_INV/1" gives
// "Invoice_INV_1.pdf"). A Failure
// when the document or the printer fails; the dialog gone with its parent (or the parent gone before it
// opened) is TurnedDown. The caller may be gone when it resumes (take a Guarded).
QCoro::Task<Result<SystemPrint>> printWithDialog(QWidget* parent, PagedDocument document, QString jobName);

} // namespace kelvora
