#pragma once

#include "features/billing/providers/billing_provider.h"

namespace kelvora {

// The store's settings as the billing state holder sees them, read through the container; also makes
// the holder follow changes of the default discount for its whole life.
StoreDefaults billingStoreDefaults(Ref& ref);

} // namespace kelvora
