/*
 * Runs a document's layout function against a page writer set up for a PDF, a count or a printer.
 * Fonts are loaded first each time, because laying out text depends on them.
 */
#include "services/pdf/paged_document.h"

#include "services/pdf/page_writer.h"
#include "services/pdf/text_style.h"

namespace kelvora {

QByteArray writePdf(const PagedDocument& document)
{
    ensurePdfFontsLoaded();
    PdfPageWriter writer(document.format, document.title);
    document.lay(writer);
    return writer.finish();
}

int countPages(const PagedDocument& document)
{
    ensurePdfFontsLoaded();
    // No device and the empty range 1 to 0 send each page to the scrap image.
    PdfPageWriter writer(document.format, nullptr, 1, 0);
    document.lay(writer);
    writer.finish();
    return writer.pageCount();
}

int printPages(const PagedDocument& document, QPagedPaintDevice& printer, int firstPage, int lastPage)
{
    ensurePdfFontsLoaded();
    PdfPageWriter writer(document.format, &printer, firstPage, lastPage);
    document.lay(writer);
    writer.finish();
    return writer.drawnPageCount();
}

} // namespace kelvora
