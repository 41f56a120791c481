#pragma once

#include "features/billing/providers/billing_provider.h"

namespace kelvora {

// The store's settings as the billing state holder sees them, read through the container at each use.
StoreDefaults billingStoreDefaults(Ref& ref);

// Makes the holder follow changes of the store's default discount for its whole life.
void followStoreDefaults(Ref& ref, BillingNotifier& notifier);

} // namespace kelvora
