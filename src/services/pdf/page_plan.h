#pragma once

#include "models/invoice_document.h"
#include "services/printing/store_header.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace kelvora {

// The items of each planned page, as positions in the invoice's item list; a page may hold none (a
// page that carries only the footer, or the one page of an invoice without items).
using PagePlan = std::vector<std::vector<std::size_t>>;

// Divides rows of the given heights into pages of `itemArea` points. The last row needs room for the
// footer as well; when it fits only without the footer it stays and the footer gets a page of its own.
PagePlan planPages(const std::vector<double>& rowHeights, double itemArea, double footerAllowance);

// The plan of the A5 invoice (estimated from character classes; no text is measured).
namespace invoiceplan {
// Estimated width in points of a text of Roboto at the body size.
double estimateTextWidth(const QString& text);
// Rows of the info section, counted as the section will place them.
int infoRows(const InvoiceDocument& invoice, bool estimate);
double itemArea(const InvoiceDocument& invoice, bool estimate, bool hasLogo);
double nameColumnWidth(const InvoiceDocument& invoice);
double rowHeight(const InvoiceLine& item, double nameColumnWidth);
PagePlan plan(const InvoiceDocument& invoice, bool hasLogo, bool hasSignature);
} // namespace invoiceplan

// The plan of the dot-matrix style invoice (estimated from character counts of the monospaced face).
namespace dotmatrixplan {
int headerLines(const InvoiceDocument& invoice, const StoreHeader& store, bool estimate);
double itemArea(int headerLines);
double nameColumnWidth(bool schemeColumn, bool estimate);
double rowHeight(const InvoiceLine& item, double nameColumnWidth);
PagePlan plan(const InvoiceDocument& invoice, const StoreHeader& store);
// The scheme column is shown on every page when the invoice is wholesale or any item has a trade or
// scheme discount.
bool schemeColumn(const InvoiceDocument& invoice);
} // namespace dotmatrixplan

} // namespace kelvora
