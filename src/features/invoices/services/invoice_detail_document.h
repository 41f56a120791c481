#pragma once

// What the invoice detail shows, prints and shares: the whole invoice behind the map it was given, the
// store's header of its documents and the PDF built from them. The preview and the shared file take the
// PDF, the system print dialog the same document's pages, laid out by the same builders.

#include "core/json_readers.h"
#include "core/result.h"
#include "services/pdf/paged_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace kelvora {

struct StoreSettingsResponse;

namespace invoice_detail {

using FetchInvoice = std::function<QCoro::Task<Result<json>>(QString id)>;

// The message of an invoice whose lines cannot be had.
inline constexpr auto kNoItems = "Exception: Could not load invoice items. Please check your internet connection "
                                 "and try again.";

// The given map when it already holds lines, has no server id, or is a pending local copy; otherwise the
// server's copy, asked for twice with half a second between (on the clock). A Failure (kNoItems) when
// neither read gave lines.
QCoro::Task<Result<json>> loadFullInvoice(FetchInvoice fetch, json given);

// The store's header of the invoice's documents: a key of the invoice that holds any value but null wins
// (an empty text too), then the store's settings when loaded, then `defaultName` for the name and empty
// texts for the rest. The food licence number comes from the settings alone.
StoreHeader storeHeader(const json& invoice, const StoreSettingsResponse* settings, const QString& defaultName);
// The name the PDF header falls back on; the dot-matrix page's is empty.
QString defaultStoreName();

// "Invoice_" + number, else the local id, else "Unknown": the print job's name.
QString jobName(const json& invoice);
// The invoice number shown and sent as the share's subject: number, else local id, else "Unknown".
QString invoiceLabel(const json& invoice);

// The invoice's PDF: the dot-matrix imitation (signature only) when the printer type is "dotmatrix",
// else the A5 invoice with logo and signature.
QCoro::Task<Result<QByteArray>> pdfBytes(json invoice, std::vector<json> lines, QString printerType,
                                        std::optional<StoreSettingsResponse> settings);
// The same document as pages for the printer.
PagedDocument printDocument(const json& invoice, const std::vector<json>& lines, const QString& printerType,
                            const std::optional<StoreSettingsResponse>& settings);

} // namespace invoice_detail

} // namespace kelvora
