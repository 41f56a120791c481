/*
 * Lays invoices, credit notes and debit notes out as A5 landscape pages, for one invoice or for
 * several in a single PDF. The entry points meet in layInvoice, which asks invoiceplan how the
 * lines split into pages, builds the page from ready-made sections and paints it. layInvoicePages
 * stands before it for single invoices and decodes the images, while the multi-invoice path goes
 * straight to layInvoice with default options.
 */
#include "services/pdf/invoice_document.h"

#include "services/pdf/document_values.h"
#include "services/pdf/invoice_sections.h"
#include "services/pdf/page_plan.h"
#include "services/pdf/page_writer.h"
#include "services/pdf/pdf_error.h"
#include "services/pdf/text_style.h"

#include <QImage>

namespace kelvora::invoicepdf {

using namespace pdfdoc;

namespace {

constexpr double kMargin = 6.0;

// The image pointers are borrowed, so the images must outlive the layout call. The plan flags
// record whether bytes were supplied, apart from the pictures themselves. Default values mean no
// images and a plain invoice.
struct Options {
    const QImage* logo = nullptr;
    const QImage* signature = nullptr;
    bool planWithLogo = false;
    bool planWithSignature = false;
    bool isCreditNote = false;
    bool isDebitNote = false;
};

// Absent bytes give an empty optional, while bytes that do not decode give a filled one holding a
// null QImage. Callers thus still get a pointer in the second case.
std::optional<QImage> decoded(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    // Bytes that are no image leave their frame empty; the page plan still counts them.
    return image;
}

// Stacks the closing sections into one block, so that the last page can shrink and place them as a
// unit. The payment section is null when there is nothing to show, and its gap is then left out
// with it.
BlockPtr footerBlock(const InvoiceDocument& invoice, const InvoiceTotalsResult& totals, const StoreHeader& store,
                     const QImage* signature, bool estimate)
{
    auto footer = std::make_shared<Column>();
    footer->add(buildTotalsFooter(invoice, totals, invoice.lines.size(), estimate));
    footer->add(vgap(1));
    if (BlockPtr payment = buildPaymentStatus(invoice)) {
        footer->add(payment);
        footer->add(vgap(1));
    }
    footer->add(buildAmountInWords(totals));
    footer->add(vgap(1));
    footer->add(buildTermsAndSignatures(store.name, invoice, signature, estimate));
    return footer;
}

void layInvoice(PdfPageWriter& writer, const InvoiceDocument& invoice, const StoreHeader& store, const Options& options)
{
    const InvoiceFlags flags = InvoiceFlags::of(invoice);
    const PagePlan plan = invoiceplan::plan(invoice, options.planWithLogo, options.planWithSignature);
    const InvoiceTotalsResult totals = invoice.totals();
    const NumberLabel label = numberLabelFor(flags.estimate, options.isCreditNote, options.isDebitNote);

    // Sections that do not change from page to page are built once.
    const BlockPtr info = buildInfoSection(invoice, label);
    const BlockPtr footer =
        footerBlock(invoice, totals, store, options.signature ? options.signature : nullptr, flags.estimate);
    const int pageCount = int(plan.size());
    for (int p = 0; p < pageCount; ++p) {
        std::vector<const InvoiceLine*> pageItems;
        for (std::size_t index : plan[std::size_t(p)])
            pageItems.push_back(&invoice.lines[index]);
        Column page;
        // Unlike the other sections, the header carries the page number and must be built inside
        // the loop.
        page.add(buildHeader(store, flags.estimate, p + 1, pageCount, options.logo));
        page.add(vgap(2));
        page.add(info);
        page.add(vgap(4));
        // A page without lines gets no table, which avoids a heading with nothing under it when
        // the plan leaves a page for the footer alone.
        if (!pageItems.empty())
            page.add(buildItemsTable(pageItems, flags.estimate, flags.wholesale, flags.zeroGst));
        // The footer takes the height left on the last page, is scaled down if it is taller than
        // that, and sits at the bottom.
        if (p + 1 == pageCount)
            page.add(std::make_shared<ScaleDown>(footer, HAlign::Center, VAlign::Bottom), true);
        QPainter& painter = writer.beginPage();
        page.paint(painter, writer.contentRect());
    }
}

} // namespace

namespace {

void layInvoicePages(PdfPageWriter& writer, const InvoiceDocument& invoice, const StoreHeader& store,
                     const InvoiceImages& images, bool isCreditNote, bool isDebitNote)
{
    // These two locals own the pictures that options points to, so they must live until layInvoice
    // returns.
    const std::optional<QImage> logo = decoded(images.logoBytes);
    const std::optional<QImage> signature = decoded(images.signatureBytes);
    Options options;
    options.logo = logo ? &*logo : nullptr;
    options.signature = signature ? &*signature : nullptr;
    // Presence alone counts here: even empty bytes make the plan allow for the image.
    options.planWithLogo = images.logoBytes.has_value();
    options.planWithSignature = images.signatureBytes.has_value();
    options.isCreditNote = isCreditNote;
    options.isDebitNote = isDebitNote;
    layInvoice(writer, invoice, store, options);
}

QString invoiceTitle(const InvoiceDocument& invoice) { return QStringLiteral("Invoice ") + invoice.documentNumber(); }

} // namespace

QByteArray buildInvoicePdf(const InvoiceDocument& invoice, const StoreHeader& store, const InvoiceImages& images,
                           bool isCreditNote, bool isDebitNote)
{
    ensurePdfFontsLoaded();
    PdfPageWriter writer(PageFormat::a5Landscape(kMargin), invoiceTitle(invoice));
    layInvoicePages(writer, invoice, store, images, isCreditNote, isDebitNote);
    return writer.finish();
}

PagedDocument invoiceDocument(InvoiceDocument invoice, StoreHeader store, InvoiceImages images, bool isCreditNote,
                              bool isDebitNote)
{
    // Read before the move below, which leaves the invoice without its contents.
    QString title = invoiceTitle(invoice);
    // The function owns the invoice, store and image bytes, so it can run later and more than
    // once; each run decodes the images again.
    auto lay = [invoice = std::move(invoice), store = std::move(store), images = std::move(images), isCreditNote,
                isDebitNote](PdfPageWriter& writer) {
        layInvoicePages(writer, invoice, store, images, isCreditNote, isDebitNote);
    };
    return {PageFormat::a5Landscape(kMargin), std::move(title), std::move(lay)};
}

// Writes the invoices one after another through a single writer. Page numbers start again at 1 for
// each invoice, because layInvoice counts only its own plan. A fault in one invoice ends the call
// without returning any PDF.
QByteArray buildMultiInvoicePdf(const std::vector<InvoiceDocument>& invoices, const StoreHeader& store)
{
    ensurePdfFontsLoaded();
    PdfPageWriter writer(PageFormat::a5Landscape(kMargin), QStringLiteral("Invoices"));
    for (const InvoiceDocument& invoice : invoices)
        layInvoice(writer, invoice, store, Options{});
    return writer.finish();
}

} // namespace kelvora::invoicepdf
