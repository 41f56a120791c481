#pragma once

// The command palette's state: whether it is open, the query, the actions that match it and the one
// highlighted. Every action only changes the navigation index.

#include "core/container/provider_container.h"
#include "features/keyboard_module/models/command_action.h"

#include <QVector>

namespace kelvora {

struct CommandPaletteState {
    bool isOpen = false;
    QString query;
    QVector<CommandAction> allActions;
    QVector<CommandAction> filteredActions;
    int selectedIndex = 0;
};

class CommandPaletteNotifier : public StateNotifier<CommandPaletteState> {
    Q_OBJECT
public:
    // `navigate` sets the navigation index; the actions call it with their screen.
    explicit CommandPaletteNotifier(std::function<void(int)> navigate);

    void open();
    void close();
    void updateQuery(const QString& query);
    void moveDown();
    void moveUp();
    // Closes the palette, then runs the highlighted action; nothing when no action matches.
    void executeSelected();

    // The actions in palette order: a "Go to" entry per screen of the table of destinations that has
    // palette words, then the fixed actions.
    static QVector<CommandAction> buildAllActions(const std::function<void(int)>& navigate);
};

// Created on first use and kept for the whole run.
extern const Provider<CommandPaletteNotifier> commandPaletteProvider;

} // namespace kelvora
