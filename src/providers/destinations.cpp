/*
 * Holds one process-wide view of the destination rows, set by useDestinations and read by the
 * lookups; the rows stay in the caller's storage.
 */
#include "providers/destinations.h"

namespace kelvora {

namespace {

std::span<const Destination>& table()
{
    static std::span<const Destination> rows;
    return rows;
}

} // namespace

void useDestinations(std::span<const Destination> rows)
{
    table() = rows;
}

std::span<const Destination> destinations()
{
    return table();
}

const Destination* destinationAt(int index)
{
    // Compares the index field, not the position: the navigation indexes skip 10.
    for (const Destination& destination : table()) {
        if (destination.index == index)
            return &destination;
    }
    return nullptr;
}

QString altKeyText(const Destination& destination)
{
    if (destination.altKey == 0)
        return {};
    return QStringLiteral("Alt+") + QChar(destination.altKey);
}

} // namespace kelvora
