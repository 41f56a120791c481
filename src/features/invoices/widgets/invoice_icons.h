#pragma once

// The small line icons of the invoice screens, drawn once per name, colour and size and kept.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace kelvora {

// `name`: "invoice", "cloudDone", "syncProblem", "more", "add", "search", "gstOff", "settings",
// "verified", "cancel", "lorry", "error", "upload", "help", "pdf", "check", "edit", "delete",
// "payment", "share", "print", "zoomIn", "zoomOut", "fit", "back", "qr".
QPixmap invoiceIcon(const QString& name, const QColor& color, int size);

} // namespace kelvora
