#pragma once

#include "models/invoice_document.h"
#include "services/pdf/paged_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace kelvora {

class PdfPageWriter;

// Builds the A5 invoice documents synchronously on the calling thread. Faults throw PdfError.
namespace invoicepdf {

struct InvoiceImages {
    std::optional<QByteArray> logoBytes;
    std::optional<QByteArray> signatureBytes;
};

// One invoice, estimate, credit note or debit note.
QByteArray buildInvoicePdf(const InvoiceDocument& invoice, const StoreHeader& store, const InvoiceImages& images,
                           bool isCreditNote, bool isDebitNote);

// The same invoice as pages to print (or write).
PagedDocument invoiceDocument(InvoiceDocument invoice, StoreHeader store, InvoiceImages images, bool isCreditNote,
                              bool isDebitNote);

// Several invoices one after another, each from a new page with its own page counter; no logo, no
// signature image, and only the invoice and estimate labels.
QByteArray buildMultiInvoicePdf(const std::vector<InvoiceDocument>& invoices, const StoreHeader& store);

} // namespace invoicepdf

} // namespace kelvora
