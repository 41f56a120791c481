#pragma once

#include "core/container/provider_container.h"
#include "services/preferences.h"

#include <stdexcept>

namespace kelvora {

// The preferences store opened at start-up; main puts it in place with an override.
inline const Provider<Preferences> sharedPreferencesProvider{
    QStringLiteral("sharedPreferences"),
    [](Ref&) -> std::unique_ptr<Preferences> { throw std::logic_error("Must be overridden in main"); }};

// An override that gives the container its own handle on the same file and secrets as `opened`; both
// share one in-memory copy of the values.
Override overrideSharedPreferences(const Preferences& opened);

} // namespace kelvora
