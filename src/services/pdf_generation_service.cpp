/*
 * Packs the inputs of each document into a self-contained builder and hands it to
 * buildDocumentOffThread, whose task goes straight back to the caller. The builders own everything
 * they read and capture nothing of the service object, so neither it nor the caller's variables
 * need to outlive the call.
 */
#include "services/pdf_generation_service.h"

#include "services/pdf/challan_document.h"
#include "services/pdf/invoice_document.h"
#include "services/pdf/run_off_thread.h"

namespace kelvora {

// These are plain functions that hand a builder to the worker coroutine: the arguments move into the
// builder before anything is awaited.

QCoro::Task<Result<QByteArray>> PdfGenerationService::generateInvoicePdf(InvoiceDocument invoice, StoreHeader store,
                                                                         std::optional<QByteArray> logoBytes,
                                                                         std::optional<QByteArray> signatureBytes,
                                                                         InvoiceDocumentKind kind)
{
    // The members are filled by position and both have the same type, so swapping logo and
    // signature would still compile.
    invoicepdf::InvoiceImages images{std::move(logoBytes), std::move(signatureBytes)};
    auto build = [invoice = std::move(invoice), store = std::move(store), images = std::move(images), kind] {
        return invoicepdf::buildInvoicePdf(invoice, store, images, kind.isCreditNote, kind.isDebitNote);
    };
    return buildDocumentOffThread(std::move(build));
}

QCoro::Task<Result<QByteArray>> PdfGenerationService::generateMultiInvoicePdf(std::vector<InvoiceDocument> invoices,
                                                                              StoreHeader store)
{
    // Moving the vector hands over its storage, so a long list of invoices is not copied one by
    // one.
    auto build = [invoices = std::move(invoices), store = std::move(store)] {
        return invoicepdf::buildMultiInvoicePdf(invoices, store);
    };
    return buildDocumentOffThread(std::move(build));
}

QCoro::Task<Result<QByteArray>> PdfGenerationService::generateChallanPdf(json challan, std::vector<json> challanItems,
                                                                         StoreHeader store)
{
    // The lambda is not mutable, so its captures are const and the challan's maps cannot be
    // changed by the build.
    auto build = [challan = std::move(challan), items = std::move(challanItems), store = std::move(store)] {
        return challanpdf::buildChallanPdf(challan, items, store);
    };
    return buildDocumentOffThread(std::move(build));
}

} // namespace kelvora
