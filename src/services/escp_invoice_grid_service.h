#pragma once

#include "core/result.h"
#include "models/invoice_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <vector>

namespace kelvora {

// Lays an invoice, estimate, credit note or debit note out on 136 x 36 dot-matrix pages and returns the
// ESC/P bytes of all pages, one after the other. Stateless. Where each part goes is in
// escp_invoice_layout.h; escp_page_printer.h puts the parts together into pages.
//
// The invoice and its lines come as read by InvoiceDocument::fromJson. Number members must hold numbers
// (or be absent or null); any other value fails the generation with a message naming the member.
class EscpInvoiceGridService {
public:
    Result<QByteArray> generateInvoice(const InvoiceDocument& invoice, const StoreHeader& store) const;
};

} // namespace kelvora
