#pragma once

#include "core/json_readers.h"
#include "services/pdf/paged_document.h"
#include "services/printing/store_header.h"

#include <QByteArray>

#include <vector>

namespace kelvora::challanpdf {

// The printable delivery challan: flowing A4 pages with the store and recipient block at the top of
// every page, the lines table (its heading row repeated), the stored totals with the amount in words,
// the declaration and the signatures. Synchronous; faults throw PdfError.
QByteArray buildChallanPdf(const json& challan, const std::vector<json>& challanItems, const StoreHeader& store);
// The same challan as pages to print (or write).
PagedDocument challanDocument(json challan, std::vector<json> challanItems, StoreHeader store);

} // namespace kelvora::challanpdf
