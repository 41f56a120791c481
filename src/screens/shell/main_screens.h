#pragma once

// The table of the main screens (providers/destinations.h): what a workspace tab shows for each
// navigation index, with the titles, sidebar item, keys and palette words of each.

#include "providers/destinations.h"

namespace kelvora {

// The application's table, handed down at start-up with `useDestinations(mainDestinations())`.
std::span<const Destination> mainDestinations();

// The row of an index; an index without one shows the dashboard.
const Destination& mainScreenFor(int navIndex);

} // namespace kelvora
