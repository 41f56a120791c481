/*
 * Derives the Alt+letter list from the table of destinations and looks up its entries by key, or a
 * screen name by index.
 */
#include "features/keyboard_module/models/shortcut_definition.h"

#include "providers/destinations.h"

#include <Qt>

namespace kelvora {

const QVector<ShortcutDefinition>& navigationShortcuts()
{
    // Made once, after the table of destinations was handed down: the window's shortcuts hold on to
    // these definitions.
    static const QVector<ShortcutDefinition> list = [] {
        QVector<ShortcutDefinition> definitions;
        for (const Destination& destination : destinations()) {
            // An altKey of 0 marks a screen without a chord; skipping it keeps key 0 from ever
            // matching.
            if (destination.altKey != 0)
                definitions.push_back({QStringLiteral("nav.") + destination.shortcutName, destination.altKey,
                                       destination.index});
        }
        definitions.push_back({QStringLiteral("nav.notifications"), Qt::Key_N, std::nullopt});
        return definitions;
    }();
    return list;
}

const ShortcutDefinition* navigationShortcutFor(int key)
{
    // The first match wins. The pointer may be kept, since the static list is not changed after it
    // is built.
    for (const ShortcutDefinition& definition : navigationShortcuts()) {
        if (definition.key == key)
            return &definition;
    }
    return nullptr;
}

QString screenNameForIndex(int navIndex)
{
    const Destination* destination = destinationAt(navIndex);
    return destination ? destination->screenName : QString();
}

} // namespace kelvora
