#include "providers/tab_overrides.h"

// Each per-tab form holder adds its include and one line to the list below, in this order: billing,
// purchase form, challan form, sales return, debit note, customer form, supplier form, bulk add, bulk edit.

namespace kelvora {

std::vector<Override> getTabOverrides()
{
    return {
    };
}

} // namespace kelvora
