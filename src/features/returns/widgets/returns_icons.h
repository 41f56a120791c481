#pragma once

// The small line icons of the returns screen, drawn once per name, colour and size and kept.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kelvora {

// `name`: "return", "receipt", "note", "search", "back", "forward", "check", "error", "info", "warning",
// "add", "minus", "refresh", "download", "bag", "history", "selectAll", "close".
QPixmap returnsIcon(const QString& name, const QColor& color, int size);

} // namespace kelvora
