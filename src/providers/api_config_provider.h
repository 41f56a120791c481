#pragma once

#include "config/api_config_notifier.h"
#include "core/container/provider_container.h"

namespace kelvora {

// The server configuration. Start-up overrides it with the configuration it decided and its
// SessionService; this creator (default server, signed out, no stored sign-in) serves elsewhere.
inline const Provider<ApiConfigNotifier> apiConfigProvider{
    QStringLiteral("apiConfig"), [](Ref&) { return std::make_unique<ApiConfigNotifier>(); }};

} // namespace kelvora
