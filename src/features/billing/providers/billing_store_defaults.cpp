/*
 * Links the billing notifier to the store settings: functions that read the current values on
 * demand, and a listener that passes on the default discount. Both hold their target through
 * Guarded, so a call after it has gone gives an empty value or does nothing.
 */
#include "features/billing/providers/billing_store_defaults.h"
#include "core/guarded.h"

#include "features/settings/providers/settings_provider.h"

#include <QPointer>

namespace kelvora {

namespace {

std::optional<double> defaultDiscountOf(const StoreSettingsState& state)
{
    // None is not the same as 0: storeDefaultDiscountChanged ignores none, while 0 after 10 sets
    // an empty cart's discount to 0.
    if (!state.settings)
        return std::nullopt;
    return state.settings->defaultDiscountPercent;
}

} // namespace

StoreDefaults billingStoreDefaults(Ref& ref)
{
    Guarded<ProviderContainer> container(&ref.container());
    return {[container]() -> std::optional<double> {
                if (!container)
                    return std::nullopt;
                return defaultDiscountOf(container->read(storeSettingsProvider).state());
            },
            [container]() -> QString {
                if (!container)
                    return {};
                const auto& settings = container->read(storeSettingsProvider).state().settings;
                return settings ? settings->termsAndConditions : QString();
            }};
}

void followStoreDefaults(Ref& ref, BillingNotifier& notifier)
{
    // Shared so that the listener can carry each value over to its next call as the previous one.
    auto previous = std::make_shared<std::optional<double>>(defaultDiscountOf(ref.read(storeSettingsProvider)->state()));
    Guarded<BillingNotifier> target(&notifier);
    ref.listen(storeSettingsProvider, [previous, target](const StoreSettingsState& state) {
        const std::optional<double> next = defaultDiscountOf(state);
        if (target)
            target->storeDefaultDiscountChanged(*previous, next);
        *previous = next;
    });
}

} // namespace kelvora
