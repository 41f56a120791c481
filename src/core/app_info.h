#pragma once

#include <QString>

namespace kelvora {

// The application version sent to the server and shown when no installed version is known.
inline QString appVersion() { return QStringLiteral(KELVORA_APP_VERSION); }

} // namespace kelvora
