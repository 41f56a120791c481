#pragma once

// What the application joins together that the layers below must not know of each other: a sync run of
// the background synchroniser when the server is reachable again, and the self-update's check when the
// heartbeat hears of a newer version. The services declare these hooks empty; the root container of the
// application (and of a test that runs the whole client) takes these overrides.
// The pages one feature opens for a feature above it (widgets/entry_points.h) are set by setEntryPoints,
// which appWiring calls; every test program calls it at its start too.

#include "core/container/provider_container.h"

#include <vector>

namespace kelvora {

std::vector<Override> appWiring();
void setEntryPoints();

} // namespace kelvora
