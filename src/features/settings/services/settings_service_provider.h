#pragma once

#include "core/container/provider_container.h"
#include "features/settings/services/settings_service.h"

#include <stdexcept>

namespace kelvora {

// Made once over the shared HTTP client, and anew whenever that client is rebuilt.
inline const Provider<SettingsService> settingsServiceProvider{
    QStringLiteral("settingsService"), [](Ref&) -> std::unique_ptr<SettingsService> {
        throw std::logic_error("settingsServiceProvider: the shared HTTP client is not wired yet");
    }};

} // namespace kelvora
