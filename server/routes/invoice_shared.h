#pragma once

// What the sales invoices' route files share: invoice.cpp (the list, reads, delete, payments, a number
// changed by hand and the registration of every invoice route), invoice_sale.cpp (a sale as the counter makes it),
// invoice_edit.cpp (an edit and its rules) and invoice_demo.cpp (the demo sales).

#include "core/http.h"

#include <QString>

#include <map>
#include <optional>

namespace kelvora::server {

struct ServerContext;

namespace sales {

inline const QString kInvoices = QStringLiteral("invoices");
inline const QString kMedicines = QStringLiteral("medicines");
inline const QString kCustomers = QStringLiteral("customers");
inline const QString kCreditNotes = QStringLiteral("creditNotes");

// --- invoice_sale.cpp ----------------------------------------------------------------------------------

// A request's sale without the members only its credit notes set.
void dropReturnMembers(json& invoice);

// The refusal of a sale without lines, or with a line of no name or no quantity (422).
std::optional<Response> checkSale(const json& body);

// The customer's name (and a registered buyer's GST number) written onto the sale, and its line and bill
// totals worked out the way the counter does.
void fillCustomer(ServerContext& ctx, const QString& tenant, json& invoice);
void computeTotals(json& invoice);

// The sale's voucher in the books, posted again on every change (an estimate has none).
void postSale(ServerContext& ctx, const QString& tenant, const json& invoice);

// The lines of a sale as far as they are still out of the stock, and each medicine's change of stock
// recorded in the stock adjustments with the invoice's number.
json stillOut(const json& lines);
void recordSaleMovements(ServerContext& ctx, const QString& tenant, const std::map<QString, double>& before,
                         const QString& reason, const QString& reference);

// A sale as POST /api/invoice records it, dated `moment` (now when empty); and that route.
Response recordSale(ServerContext& ctx, const QString& tenant, const json& body, const QString& moment = {});
Response createInvoice(ServerContext& ctx, Request& request);

// --- invoice_edit.cpp ----------------------------------------------------------------------------------

// PUT /api/invoice/{id}.
Response updateInvoice(ServerContext& ctx, Request& request);

// --- invoice_demo.cpp ----------------------------------------------------------------------------------

// The demo sales of `tenant` (120 invoices, with their returns), and the family's demo data: those of the
// demo pharmacy, unless the server is run by the tests.
void addDemoInvoices(ServerContext& ctx, const QString& tenant);
void seedInvoiceDemo(ServerContext& ctx);

}  // namespace sales
}  // namespace kelvora::server
