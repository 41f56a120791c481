/*
 * Builds the session service over the container's preferences store, whose provider must be
 * overridden before this one is first read.
 */
#pragma once

#include "core/container/provider_container.h"
#include "providers/shared_preferences_provider.h"
#include "services/session_service.h"

namespace kelvora {

inline const Provider<SessionService> sessionServiceProvider{
    QStringLiteral("sessionService"),
    [](Ref& ref) { return std::make_unique<SessionService>(ref.watch(sharedPreferencesProvider)); }};

} // namespace kelvora
