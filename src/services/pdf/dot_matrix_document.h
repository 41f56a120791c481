#pragma once

#include "models/invoice_document.h"
#include "services/pdf/paged_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace kelvora::dotmatrixpdf {

// The invoice in the look of the dot-matrix printout: A5 landscape pages set in one monospaced face,
// black, with thin rules. Synchronous; faults throw PdfError.
QByteArray buildInvoicePdf(const InvoiceDocument& invoice, const StoreHeader& store,
                           const std::optional<QByteArray>& signatureBytes);
// The same invoice as pages to print (or write).
PagedDocument invoiceDocument(InvoiceDocument invoice, StoreHeader store, std::optional<QByteArray> signatureBytes);

} // namespace kelvora::dotmatrixpdf
