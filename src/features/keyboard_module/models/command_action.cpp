/*
 * Decides whether a typed query finds a palette action, trying the label first and then the
 * keywords until one contains it.
 */
#include "features/keyboard_module/models/command_action.h"

namespace kelvora {

bool CommandAction::matchesQuery(const QString& query) const
{
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    if (label.toLower().contains(needle))
        return true;
    for (const QString& keyword : keywords) {
        if (keyword.toLower().contains(needle))
            return true;
    }
    return false;
}

} // namespace kelvora
