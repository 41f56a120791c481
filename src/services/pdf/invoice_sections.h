#pragma once

#include "core/calc_engine/calc_results.h"
#include "core/theme/app_colors.h"
#include "models/invoice_document.h"
#include "services/pdf/layout.h"
#include "services/printing/store_header.h"

#include <QImage>

#include <optional>
#include <vector>

namespace kelvora::invoicepdf {

// The section builders of the A5 invoice document (sale invoice, estimate, credit and debit note),
// shared by the one-invoice and the many-invoice documents.

inline const QColor kDarkBlue = AppColors::printHeading;

// What kind of document the number label names.
enum class NumberLabel { Invoice, Estimate, CreditNote, DebitNote };
NumberLabel numberLabelFor(bool estimate, bool isCreditNote, bool isDebitNote);

// The page header: the store (or "ROUGH ESTIMATE") and the page counter at the top right.
BlockPtr buildHeader(const StoreHeader& store, bool estimate, int pageNumber, int pageCount, const QImage* logo);
// Document and party details in two balanced columns between two rules.
BlockPtr buildInfoSection(const InvoiceDocument& invoice, NumberLabel label);
// The items table of one page.
BlockPtr buildItemsTable(const std::vector<const InvoiceLine*>& pageItems, bool estimate, bool wholesale, bool zeroGst);
// Tax summary (not on estimates) and the totals row.
BlockPtr buildTotalsFooter(const InvoiceDocument& invoice, const InvoiceTotalsResult& totals, std::size_t itemCount,
                           bool estimate);
BlockPtr footerHeaderCell(const QString& text);
BlockPtr footerValCell(const QString& text, QColor color = Qt::black);
// The payment block, or nullptr when the invoice is paid.
BlockPtr buildPaymentStatus(const InvoiceDocument& invoice);
// "Rs. Rupees ... Only" in a box.
BlockPtr buildAmountInWords(const InvoiceTotalsResult& totals);
// Terms at the left; "For" the store, the signature and the captions at the right (not on estimates).
BlockPtr buildTermsAndSignatures(const QString& storeName, const InvoiceDocument& invoice, const QImage* signature,
                                 bool estimate);

} // namespace kelvora::invoicepdf
