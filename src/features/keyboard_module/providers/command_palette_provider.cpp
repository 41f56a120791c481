#include "features/keyboard_module/providers/command_palette_provider.h"

#include "providers/navigation_provider.h"

namespace kelvora {

QVector<CommandAction> CommandPaletteNotifier::buildAllActions(const std::function<void(int)>& navigate)
{
    struct Row {
        const char* label;
        const char* category;
        const char* shortcut; // null: none
        const char* icon;
        QStringList keywords;
        int index;
    };
    const QString nav = QStringLiteral("Navigation");
    const QString act = QStringLiteral("Actions");
    const Row rows[] = {
        {"Go to Dashboard", "N", "Alt+D", "dashboard", {"dashboard", "home", "main"}, 0},
        {"Go to Billing", "N", "Alt+B", "billing", {"billing", "pos", "sale", "bill", "invoice"}, 1},
        {"Go to Invoices", "N", "Alt+I", "invoices", {"invoices", "bills", "receipts"}, 2},
        {"Go to Purchases", "N", "Alt+P", "receipt", {"purchases", "buy", "purchase entry"}, 3},
        {"Go to Challans", "N", "Alt+H", "shipping", {"challans", "delivery", "shipping"}, 4},
        {"Go to Inventory", "N", "Alt+V", "medication", {"inventory", "stock", "medicines", "drugs"}, 5},
        {"Go to Customers", "N", "Alt+C", "people", {"customers", "clients", "patient"}, 6},
        {"Go to Suppliers", "N", "Alt+U", "business", {"suppliers", "vendors", "distributors"}, 7},
        {"Go to Returns", "N", "Alt+R", "returns", {"returns", "refund", "credit note"}, 8},
        {"Go to Reports", "N", "Alt+T", "analytics", {"reports", "analytics", "statistics", "sales report"}, 9},
        {"Go to Prescriptions", "N", "Alt+X", "medical", {"prescriptions", "rx", "prescription"}, 11},
        {"Go to Stock Adjustment", "N", "Alt+A", "tune", {"stock adjustment", "adjust", "stock"}, 12},
        {"Go to GST Compliance", "N", "Alt+G", "receipt", {"gst", "tax", "compliance", "gstr"}, 13},
        {"Go to Settings", "N", "Alt+S", "settings", {"settings", "preferences", "config", "printer", "store"}, 14},
        {"Go to Catalogs", "N", "Alt+L", "storefront", {"catalogs", "whatsapp", "catalog"}, 15},
        {"Go to Customer Orders", "N", "Alt+O", "basket", {"orders", "customer orders"}, 16},
        {"New Sale / Bill", "A", nullptr, "addCart", {"new", "sale", "bill", "pos"}, 1},
        {"Search Medicine", "A", nullptr, "search", {"search", "medicine", "drug", "find"}, 5},
        {"Add New Customer", "A", nullptr, "personAdd", {"add", "new", "customer", "patient"}, 6},
        {"New Purchase Entry", "A", nullptr, "addBox", {"new", "purchase", "entry", "buy"}, 3},
        {"View Today Sales", "A", nullptr, "trendingUp", {"view", "today", "sales", "report"}, 9},
        {"Print Settings", "A", nullptr, "print", {"print", "settings", "printer", "config"}, 14},
        {"Sync Inventory", "A", nullptr, "sync", {"sync", "inventory", "stock", "update"}, 5},
        {"View Expiring Stock", "A", nullptr, "warning", {"view", "expiring", "stock", "expiry", "alert"}, 5},
        {"GST Return Filing", "A", nullptr, "assignment", {"gst", "return", "filing", "tax"}, 13},
    };
    QVector<CommandAction> actions;
    actions.reserve(std::size(rows));
    for (const Row& row : rows) {
        CommandAction action;
        action.label = QString::fromUtf8(row.label);
        action.category = row.category[0] == 'N' ? nav : act;
        if (row.shortcut)
            action.shortcutDisplay = QString::fromLatin1(row.shortcut);
        action.icon = QString::fromLatin1(row.icon);
        action.keywords = row.keywords;
        action.onExecute = [navigate, index = row.index] { navigate(index); };
        actions.push_back(std::move(action));
    }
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
    update([count](CommandPaletteState& s) { s.selectedIndex = (s.selectedIndex + 1) % count; });
}

void CommandPaletteNotifier::moveUp()
{
    const int count = int(state().filteredActions.size());
    if (count == 0)
        return;
    update([count](CommandPaletteState& s) { s.selectedIndex = (s.selectedIndex - 1 + count) % count; });
}

void CommandPaletteNotifier::executeSelected()
{
    const auto& actions = state().filteredActions;
    if (actions.isEmpty())
        return;
    const int index = qBound(0, state().selectedIndex, int(actions.size()) - 1);
    const auto run = actions.at(index).onExecute;
    close();
    if (run)
        run();
}

const Provider<CommandPaletteNotifier> commandPaletteProvider{
    QStringLiteral("commandPalette"), [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        return std::make_unique<CommandPaletteNotifier>(
            [container](int index) { container->read(navigationIndexProvider).setState(index); });
    }};

} // namespace kelvora
