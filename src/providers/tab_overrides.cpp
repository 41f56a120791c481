#include "providers/tab_overrides.h"

#include "features/billing/providers/billing_provider.h"

// Each per-tab form holder adds its include and one line to the list below, in this order: billing,
// purchase form, challan form, sales return, debit note, customer form, supplier form, bulk add, bulk edit.

namespace kelvora {

std::vector<Override> getTabOverrides()
{
    return {
        overrideProvider(billingProvider),
    };
}

} // namespace kelvora
