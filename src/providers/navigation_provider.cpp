/*
 * Answers from the destinations table, so before useDestinations supplies rows no index is known
 * and every title is "New Tab".
 */
#include "providers/navigation_provider.h"

#include "providers/destinations.h"

namespace kelvora {

bool isKnownNavigationIndex(int index)
{
    return destinationAt(index) != nullptr;
}

QString navigationTitle(int index)
{
    const Destination* destination = destinationAt(index);
    return destination && destination->titlesItsTab ? destination->title : QStringLiteral("New Tab");
}

} // namespace kelvora
