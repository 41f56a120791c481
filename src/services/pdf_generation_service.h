#pragma once

#include "core/json_readers.h"
#include "core/result.h"
#include "models/invoice_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

// Builds PDF documents: invoices, estimates, credit and debit notes, many invoices in one file, and
// delivery challans. Stateless: each call takes the invoice records (InvoiceDocument::fromJson) or the
// challan's maps and returns the bytes of a finished file. The pages are laid out on a worker thread and
// awaited, so a long document never holds the event loop. A fault of the input (a number member holding
// text, an unreadable date, ...) gives a Failure with its message and no document.
// Which note an invoice document is printed as; a debit note wins over a credit note.
struct InvoiceDocumentKind {
    bool isCreditNote = false;
    bool isDebitNote = false;
};

class PdfGenerationService {
public:
    QCoro::Task<Result<QByteArray>> generateInvoicePdf(InvoiceDocument invoice, StoreHeader store,
                                                       std::optional<QByteArray> logoBytes,
                                                       std::optional<QByteArray> signatureBytes, InvoiceDocumentKind kind = {});

    // The invoices one after another (InvoiceDocument::fromJsonLists pairs the maps with their lines).
    QCoro::Task<Result<QByteArray>> generateMultiInvoicePdf(std::vector<InvoiceDocument> invoices, StoreHeader store);

    // The store details the challan prints are its name, address, phone, GSTIN and drug licence.
    QCoro::Task<Result<QByteArray>> generateChallanPdf(json challan, std::vector<json> challanItems,
                                                       StoreHeader store);
};

} // namespace kelvora
