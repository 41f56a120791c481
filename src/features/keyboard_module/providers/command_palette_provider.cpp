/*
 * Builds the palette's full list of actions once and then keeps the filtered list, the query and
 * the highlighted position in step with each other. Typing goes through updateQuery(), which
 * filters the full list anew; the arrow keys move the position within the result, and
 * executeSelected() runs what stands there. Running an action calls the navigate function given to
 * the constructor, which the provider at the end ties to the navigation index.
 */
#include "features/keyboard_module/providers/command_palette_provider.h"

#include "providers/destinations.h"
#include "providers/navigation_provider.h"

namespace kelvora {

QVector<CommandAction> CommandPaletteNotifier::buildAllActions(const std::function<void(int)>& navigate)
{
    QVector<CommandAction> actions;
    auto add = [&](QString label, const QString& category, QString icon, QStringList keywords, int index) {
        CommandAction action;
        action.label = std::move(label);
        action.category = category;
        action.icon = std::move(icon);
        action.keywords = std::move(keywords);
        // Captures copies of the function and the index, because the action outlives both this
        // call and the caller's argument.
        action.onExecute = [navigate, index] { navigate(index); };
        actions.push_back(std::move(action));
    };
    // "Go to" each screen the table of destinations gives words for, with its Alt key.
    const QString nav = QStringLiteral("Navigation");
    for (const Destination& destination : destinations()) {
        if (destination.paletteLabel.isEmpty())
            continue;
        add(destination.paletteLabel, nav, destination.icon, destination.paletteWords, destination.index);
        // back() is the entry add() has just appended, so this must follow add() directly.
        const QString key = altKeyText(destination);
        if (!key.isEmpty())
            actions.back().shortcutDisplay = key;
    }

    struct Row {
        const char* label;
        const char* icon;
        QStringList keywords;
        int index;
    };
    using I = NavigationIndex;
    const Row rows[] = {
        {"New Sale / Bill", "addCart", {"new", "sale", "bill", "pos"}, I::billing},
        {"Search Medicine", "search", {"search", "medicine", "drug", "find"}, I::inventory},
        {"Add New Customer", "personAdd", {"add", "new", "customer", "patient"}, I::customers},
        {"New Purchase Entry", "addBox", {"new", "purchase", "entry", "buy"}, I::purchases},
        {"View Today Sales", "trendingUp", {"view", "today", "sales", "report"}, I::reports},
        {"Print Settings", "print", {"print", "settings", "printer", "config"}, I::settings},
        {"Sync Inventory", "sync", {"sync", "inventory", "stock", "update"}, I::inventory},
        {"View Expiring Stock", "warning", {"view", "expiring", "stock", "expiry", "alert"}, I::inventory},
        {"GST Return Filing", "assignment", {"gst", "return", "filing", "tax"}, I::gstCompliance},
    };
    const QString act = QStringLiteral("Actions");
    for (const Row& row : rows)
        add(QString::fromUtf8(row.label), act, QString::fromLatin1(row.icon), row.keywords, row.index);
    return actions;
}

CommandPaletteNotifier::CommandPaletteNotifier(std::function<void(int)> navigate)
{
    const auto actions = buildAllActions(navigate);
    update([&](CommandPaletteState& s) {
        s.allActions = actions;
        s.filteredActions = actions;
    });
}

void CommandPaletteNotifier::open()
{
    // Opening an open palette changes nothing, so the query being typed and the highlight survive.
    if (state().isOpen)
        return;
    update([](CommandPaletteState& s) {
        s.isOpen = true;
        s.query.clear();
        s.filteredActions = s.allActions;
        s.selectedIndex = 0;
    });
}

void CommandPaletteNotifier::close()
{
    if (!state().isOpen)
        return;
    update([](CommandPaletteState& s) { s.isOpen = false; });
}

void CommandPaletteNotifier::updateQuery(const QString& query)
{
    // Filters all actions, not the previous matches, so deleting a letter brings entries back. The
    // highlight returns to 0 because the old position may lie beyond the end of a shorter list.
    QVector<CommandAction> matches;
    for (const CommandAction& action : state().allActions) {
        if (action.matchesQuery(query))
            matches.push_back(action);
    }
    update([&](CommandPaletteState& s) {
        s.query = query;
        s.filteredActions = matches;
        s.selectedIndex = 0;
    });
}

void CommandPaletteNotifier::moveDown()
{
    const int count = int(state().filteredActions.size());
    if (count == 0)
        return;
    // Wraps at the end: with 3 matches, position 2 goes to (2 + 1) % 3 = 0.
    update([count](CommandPaletteState& s) { s.selectedIndex = (s.selectedIndex + 1) % count; });
}

void CommandPaletteNotifier::moveUp()
{
    const int count = int(state().filteredActions.size());
    if (count == 0)
        return;
    // Adding count first keeps the left side from going negative: from 0 of 3 it gives (0 - 1 + 3)
    // % 3 = 2, where -1 % 3 would be -1 in C++.
    update([count](CommandPaletteState& s) { s.selectedIndex = (s.selectedIndex - 1 + count) % count; });
}

void CommandPaletteNotifier::executeSelected()
{
    const auto& actions = state().filteredActions;
    if (actions.isEmpty())
        return;
    const int index = qBound(0, state().selectedIndex, int(actions.size()) - 1);
    // Copied out before close(), since `actions` refers into the state that close() updates.
    const auto run = actions.at(index).onExecute;
    close();
    if (run)
        run();
}

const Provider<CommandPaletteNotifier> commandPaletteProvider{
    QStringLiteral("commandPalette"), [](Ref& ref) {
        // The action keeps the container, not the Ref of this call, and reads the navigation
        // provider each time it runs.
        ProviderContainer* container = &ref.container();
        return std::make_unique<CommandPaletteNotifier>(
            [container](int index) { container->read(navigationIndexProvider).setState(index); });
    }};

} // namespace kelvora
