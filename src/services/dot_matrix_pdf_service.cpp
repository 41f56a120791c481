#include "services/dot_matrix_pdf_service.h"

#include "services/pdf/dot_matrix_document.h"
#include "services/pdf/run_off_thread.h"

namespace kelvora {

QCoro::Task<Result<QByteArray>> DotMatrixPdfService::generateInvoicePdf(InvoiceDocument invoice, StoreHeader store,
                                                                        std::optional<QByteArray> signatureBytes)
{
    // A plain function: the arguments move into the builder before anything is awaited.
    auto build = [invoice = std::move(invoice), store = std::move(store), signature = std::move(signatureBytes)] {
        return dotmatrixpdf::buildInvoicePdf(invoice, store, signature);
    };
    return buildDocumentOffThread(std::move(build));
}

} // namespace kelvora
