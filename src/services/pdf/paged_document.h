#pragma once

// A document as the drawing of its pages: the one drawing writes its PDF and prints it, so a printed page
// holds the same text and lines as the PDF, never a picture of them.

#include "services/pdf/page_format.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace kelvora {
class PdfPageWriter;
}

namespace kelvora {

struct PagedDocument {
    PageFormat format;
    QString title;
    // Lays out every page onto the writer (beginPage, then paint). It owns all it reads, may run on any
    // thread, and throws PdfError on a fault.
    std::function<void(PdfPageWriter&)> lay;
};

// The document's PDF. Throws PdfError.
QByteArray writePdf(const PagedDocument& document);
// How many pages it has (laid out, drawn nowhere). Throws PdfError.
int countPages(const PagedDocument& document);
// Draws pages firstPage..lastPage (counted from 1; pages past the end are none) onto the printer, each
// scaled into its paper; the number drawn. Throws PdfError, also when the printer cannot be started.
int printPages(const PagedDocument& document, QPagedPaintDevice& printer, int firstPage, int lastPage);

} // namespace kelvora
