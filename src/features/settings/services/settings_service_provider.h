#pragma once

#include "core/container/provider_container.h"
#include "features/settings/services/settings_service.h"
#include "services/api_client.h"

namespace kelvora {

// Made once over the shared HTTP client, and anew whenever that client is rebuilt.
inline const Provider<SettingsService> settingsServiceProvider{
    QStringLiteral("settingsService"), [](Ref& ref) {
        return std::make_unique<SettingsService>(ref.watch(httpClientProvider));
    }};

} // namespace kelvora
