#pragma once

// One entry of the command palette: a title, the words it is also found by, and what it does.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvora {

struct CommandAction {
    QString label;
    QString icon;     // a name of keyboardIconPixmap
    QString category; // "Navigation" or "Actions"
    std::optional<QString> shortcutDisplay;
    std::function<void()> onExecute;
    QStringList keywords;

    // An empty query matches everything; otherwise the query, lower-cased as typed (not trimmed), must
    // be part of the lower-cased label or of one of the lower-cased keywords.
    bool matchesQuery(const QString& query) const;
};

} // namespace kelvora
