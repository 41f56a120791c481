#pragma once

// The state holders that carry unfinished documents and forms exist once per workspace tab: each tab's
// scope overrides them with their own creators, so every read from inside the tab reaches the tab's
// own instance. Everything else is shared by all tabs.

#include "core/container/provider_container.h"

#include <vector>

namespace kelvora {

// A new list on every call, in a fixed order.
std::vector<Override> getTabOverrides();

} // namespace kelvora
