/*
 * Turns an invoice into ESC/P bytes in one pass: document kind, totals, grid, then pages; a number
 * member of the wrong kind ends in a Failure.
 */
#include "services/escp_invoice_grid_service.h"

#include "core/json_readers.h"
#include "services/escp_invoice_layout.h"
#include "services/escp_page_printer.h"

namespace kelvora {

Result<QByteArray> EscpInvoiceGridService::generateInvoice(const InvoiceDocument& invoice, const StoreHeader& store) const
{
    try {
        const escp::Document doc = escp::Document::of(invoice);
        const InvoiceTotalsResult totals = invoice.totals();
        // The grid keeps references to doc and totals, so both must live until print returns.
        const escp::InvoiceGrid grid(invoice, store, doc, totals);
        return Success{escp::EscpPagePrinter(grid).print()};
    } catch (const JsonKindError& e) {
        return Failure(QStringLiteral("Cannot print the invoice: \"%1\" is not %2").arg(qs(e.key()), qs(e.kind())));
    }
}

} // namespace kelvora
