#pragma once

// Pages a feature opens that belong to a feature above it in the feature graph (docs/code-map.md): the
// feature calls the entry point, the application sets it at start-up (app/app_wiring.cpp), so neither
// includes the other. Empty until then; a caller treats an empty one as a page it cannot open.

#include "core/json_readers.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kelvora {

class PageWindow;
class ProviderContainer;

struct EntryPoints {
    // The details page of an invoice (invoices), for the counter after a sale and a medicine's sales.
    std::function<QWidget*(ProviderContainer& scope, json invoice)> invoiceDetail;
    // A new challan form, for the invoice when one is named (challans), opened over `over`; `closed` is
    // told whether it was saved.
    std::function<PageWindow*(ProviderContainer& scope, std::optional<QString> invoiceId, QWidget* over,
                              std::function<void(bool saved)> closed)>
        newChallan;
};

EntryPoints& entryPoints();

} // namespace kelvora
