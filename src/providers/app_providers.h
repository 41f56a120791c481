#pragma once

#include "core/container/provider_container.h"

namespace kelvora {

// While true, the root view lays the "Update Required" overlay over everything.
inline const Provider<StateController<bool>> webUpdateStateProvider{
    QStringLiteral("webUpdateState"), [](Ref&) { return std::make_unique<StateController<bool>>(false); }};

// Counts the title bar's restarts; each one builds the signed-in shell anew.
inline const Provider<StateController<int>> appRestartProvider{
    QStringLiteral("appRestart"), [](Ref&) { return std::make_unique<StateController<int>>(0); }};

} // namespace kelvora
