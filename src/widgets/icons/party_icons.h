#pragma once

// The small line icons of the party (customer and supplier) screens and forms, drawn once per name,
// colour and size and kept.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kelvora {

// `name`: "person", "business", "phone", "email", "city", "home", "receipt", "verified", "map", "tag",
// "badge", "card", "licence", "calendar", "close", "factory", "days", "rupee", "bank", "account", "people",
// "search", "refresh", "add", "more", "delete", "medical", "history", "wholesale", "error", "ledger", "edit".
QPixmap partyIcon(const QString& name, const QColor& color, int size);

} // namespace kelvora
