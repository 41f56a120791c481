#pragma once

#include "core/json_readers.h"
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
QByteArray buildInvoicePdf(const json& invoice, const std::vector<json>& items, const StoreHeader& store,
                           const InvoiceImages& images, bool isCreditNote, bool isDebitNote);

// Several invoices one after another, each from a new page with its own page counter; no logo, no
// signature image, and only the invoice and estimate labels.
QByteArray buildMultiInvoicePdf(const std::vector<std::vector<json>>& itemLists, const std::vector<json>& invoices,
                                const StoreHeader& store);

} // namespace invoicepdf

} // namespace kelvora
