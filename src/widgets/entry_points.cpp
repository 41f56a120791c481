/*
 * Keeps one EntryPoints for the whole process, built on first use.
 */
#include "widgets/entry_points.h"

namespace kelvora {

EntryPoints& entryPoints()
{
    static EntryPoints points;
    return points;
}

} // namespace kelvora
