#pragma once

// What the invoice list hands the PDF builder for the invoices it exports: the whole invoice (a list row
// may lack its lines), its lines, the store's header and the name of the file.

#include "core/json_readers.h"
#include "services/printing/store_header.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kelvora {

class InvoiceService;
struct StoreSettingsResponse;

namespace invoice_pdf {

// A row whose id is set and that is not a waiting new sale is asked for by its id; a pending row's local
// copy already holds its lines.
bool fetchesServerCopy(const json& row);
// The server's copy of the row when it has one and the server gives it, else the row as it was loaded.
// Throws when the server's answer is not an invoice.
QCoro::Task<json> fullInvoice(InvoiceService& invoices, json row);
// The invoice's lines; throws when one of them is not a record.
std::vector<json> invoiceLines(const json& invoice);

// One invoice's header: its own store keys first, then the store's settings (none when not loaded),
// then the defaults.
StoreHeader invoiceStoreHeader(const json& invoice, const StoreSettingsResponse* settings);
// The header of several invoices in one file: the store's settings alone.
StoreHeader settingsStoreHeader(const StoreSettingsResponse* settings);
// A Base64 image of the settings; none when absent, empty or not Base64.
std::optional<QByteArray> settingsImage(const std::optional<QString>& base64);

// "Invoice_" + number (else the queue id, else "Unknown") + ".pdf", made safe as a file name.
QString invoiceFileName(const json& invoice);
// "Invoices_Bulk_" + milliseconds since 1970 + ".pdf".
QString bulkFileName(qint64 msecsSinceEpoch);

} // namespace invoice_pdf

} // namespace kelvora
