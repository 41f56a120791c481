/*
 * Completes an invoice that came without its lines and turns it into a PDF or into pages for the
 * printer. loadFullInvoice settles which map to work on; layoutInputs then gathers header,
 * document and images for both pdfBytes and printDocument, which choose the layout by the same
 * printer type test. Nothing is kept between calls, so the file and the print match only when both
 * are given the same invoice, lines, printer type and settings.
 */
#include "features/invoices/services/invoice_detail_document.h"

#include "core/clock.h"
#include "features/invoices/services/invoice_pdf_inputs.h"
#include "features/settings/models/settings_models.h"
#include "features/settings/providers/settings_provider.h"
#include "models/invoice_document.h"
#include "services/dot_matrix_pdf_service.h"
#include "services/pdf/dot_matrix_document.h"
#include "services/pdf/invoice_document.h"
#include "services/pdf_generation_service.h"

namespace kelvora::invoice_detail {

namespace {

// A missing key, a value that is not an array and an empty array all count as no lines.
bool hasLines(const json& invoice)
{
    const json* items = jsonField(invoice, "items");
    return items && items->is_array() && !items->empty();
}

// The invoice's key when it holds anything but null, else the setting when the settings are loaded,
// else the fallback.
QString pick(const json& invoice, std::string_view key, const StoreSettingsResponse* settings,
             QString StoreSettingsResponse::*setting, const QString& fallback = {})
{
    // An empty key skips the invoice, which is how a settings-only field is read. A key present
    // with an empty text still wins: "storePhone": "" leaves the phone empty even when the
    // settings have one. The pick of invoice_pdf differs here, as it passes over empty texts.
    if (const json* own = key.empty() ? nullptr : jsonField(invoice, key); own && !own->is_null())
        return readAnyText(invoice, key);
    // Loaded settings end the search even when their field is empty; the fallback serves only when
    // there are no settings.
    if (settings)
        return settings->*setting;
    return fallback;
}

} // namespace

// The arguments are taken by value so that they live in the coroutine across the fetches and the
// pause.
QCoro::Task<Result<json>> loadFullInvoice(FetchInvoice fetch, json given)
{
    const QString id = readAnyText(given, "id");
    // A pending copy is returned as a success even when it has no lines, so a success does not
    // promise that there are any.
    if (hasLines(given) || id.isEmpty() || readAnyText(given, "syncStatus") == QLatin1String("pending"))
        co_return Success{std::move(given)};
    json invoice = std::move(given);
    // The first answer that is an object ends the loop, with or without lines; only a failure or
    // another kind of value leads to the second try. An object with an empty "items" therefore
    // costs one fetch and goes straight to the Failure below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            co_await Clock::sleep(std::chrono::milliseconds(500));
        Result<json> read = co_await fetch(id);
        if (read.isSuccess() && read.data().is_object()) {
            invoice = std::move(read.data());
            break;
        }
    }
    // After two unusable answers this is still the given map, already known to lack lines, so one
    // check covers both that case and a server copy without lines.
    if (!hasLines(invoice))
        co_return Failure(QString::fromUtf8(kNoItems));
    co_return Success{std::move(invoice)};
}

QString defaultStoreName() { return QStringLiteral("Kelvora Pharmacy"); }

StoreHeader storeHeader(const json& invoice, const StoreSettingsResponse* s, const QString& defaultName)
{
    using S = StoreSettingsResponse;
    StoreHeader h;
    h.name = pick(invoice, "storeName", s, &S::name, defaultName);
    h.address = pick(invoice, "storeAddress", s, &S::address);
    h.phone = pick(invoice, "storePhone", s, &S::phone);
    h.gstNumber = pick(invoice, "storeGst", s, &S::gstNumber);
    h.drugLicence = pick(invoice, "storeLicense", s, &S::licenseNumber);
    h.foodLicenceNumber = pick(invoice, {}, s, &S::foodLicenceNumber);
    h.state = pick(invoice, "storeState", s, &S::state);
    h.stateCode = pick(invoice, "storeStateCode", s, &S::stateCode);
    return h;
}

// With an empty number and the local id "L7" this gives "L7", and jobName makes "Invoice_L7" of
// it.
QString invoiceLabel(const json& invoice)
{
    QString label = readAnyText(invoice, "invoiceNumber");
    if (label.isEmpty())
        label = readAnyText(invoice, "localId");
    return label.isEmpty() ? QStringLiteral("Unknown") : label;
}

QString jobName(const json& invoice) { return QStringLiteral("Invoice_") + invoiceLabel(invoice); }

namespace {

// What the PDF and the printed pages of an invoice are made from.
struct InvoiceLayoutInputs {
    StoreHeader header;
    InvoiceDocument document;
    std::optional<QByteArray> signature;
    std::optional<QByteArray> logo;
};

InvoiceLayoutInputs layoutInputs(const json& invoice, const std::vector<json>& lines,
                                 const std::optional<StoreSettingsResponse>& settings)
{
    const StoreSettingsResponse* s = settings ? &*settings : nullptr;
    InvoiceLayoutInputs in{storeHeader(invoice, s, defaultStoreName()), InvoiceDocument::fromJson(invoice, lines), {}, {}};
    // Both images come from the settings alone, so without settings the document has neither.
    if (s) {
        in.signature = invoice_pdf::settingsImage(s->storeSignature);
        in.logo = invoice_pdf::settingsImage(s->storeLogo);
    }
    return in;
}

} // namespace

QCoro::Task<Result<QByteArray>> pdfBytes(json invoice, std::vector<json> lines, QString printerType,
                                        std::optional<StoreSettingsResponse> settings)
{
    InvoiceLayoutInputs in = layoutInputs(invoice, lines, settings);
    Result<QByteArray> bytes;
    if (printerType == PrinterTypeNotifier::dotMatrix) {
        // The service object lives in the coroutine's frame and so outlasts the awaited call. The
        // logo is not handed on in this branch.
        DotMatrixPdfService dotMatrix;
        bytes = co_await dotMatrix.generateInvoicePdf(std::move(in.document), std::move(in.header), std::move(in.signature));
    } else {
        PdfGenerationService pdf;
        bytes = co_await pdf.generateInvoicePdf(std::move(in.document), std::move(in.header), std::move(in.logo),
                                                std::move(in.signature));
    }
    co_return bytes;
}

PagedDocument printDocument(const json& invoice, const std::vector<json>& lines, const QString& printerType,
                            const std::optional<StoreSettingsResponse>& settings)
{
    InvoiceLayoutInputs in = layoutInputs(invoice, lines, settings);
    // Keep this test and the images passed in step with pdfBytes, or the print departs from the
    // preview.
    if (printerType == PrinterTypeNotifier::dotMatrix)
        return dotmatrixpdf::invoiceDocument(std::move(in.document), std::move(in.header), std::move(in.signature));
    return invoicepdf::invoiceDocument(std::move(in.document), std::move(in.header),
                                       {std::move(in.logo), std::move(in.signature)}, false, false);
}

} // namespace kelvora::invoice_detail
