/*
 * Makes the override that replaces the preferences provider's throwing default with a working
 * store.
 */
#include "providers/shared_preferences_provider.h"

#include "core/container/provider_container.h"

namespace kelvora {

Override overrideSharedPreferences(const Preferences& opened)
{
    // Captures the path and secrets rather than a reference to `opened`.
    return overrideProvider(sharedPreferencesProvider,
                            [path = opened.filePath(), secrets = opened.secrets()](Ref&) {
                                return std::make_unique<Preferences>(path, secrets);
                            });
}

} // namespace kelvora
