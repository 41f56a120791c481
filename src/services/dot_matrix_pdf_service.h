#pragma once

#include "core/result.h"
#include "models/invoice_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

// The PDF that imitates the dot-matrix invoice, for preview, sharing and the system print dialog when
// the store prints on dot-matrix printers. Stateless; the pages are laid out on a worker thread. A
// fault of the input gives a Failure with its message and no document.
class DotMatrixPdfService {
public:
    QCoro::Task<Result<QByteArray>> generateInvoicePdf(InvoiceDocument invoice, StoreHeader store,
                                                       std::optional<QByteArray> signatureBytes);
};

} // namespace kelvora
