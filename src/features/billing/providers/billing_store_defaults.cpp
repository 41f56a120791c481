#include "features/billing/providers/billing_store_defaults.h"

namespace kelvora {

StoreDefaults billingStoreDefaults(Ref&)
{
    return {};
}

} // namespace kelvora
