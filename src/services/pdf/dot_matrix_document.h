#pragma once

#include "core/json_readers.h"
#include "services/pdf/store_details.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace kelvora::dotmatrixpdf {

// The invoice in the look of the dot-matrix printout: A5 landscape pages set in one monospaced face,
// black, with thin rules. Synchronous; faults throw PdfError.
QByteArray buildInvoicePdf(const json& invoice, const std::vector<json>& items, const StoreDetails& store,
                           const std::optional<QByteArray>& signatureBytes);

} // namespace kelvora::dotmatrixpdf
