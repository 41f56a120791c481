#pragma once

// The credential-store module (QtKeychain): what it exports, for services/secret_store.

#include "services/secret_store.h"

#include <QStringList>

namespace kelvora::keychainmodule {

inline constexpr char kModule[] = "kelvora_keychain";

// The credential store of `service` with `keys` read into memory, waiting at most `timeoutMs`; null
// when the store did not answer in time or answered with anything but values and "not found". The
// caller owns the store.
inline constexpr char kOpen[] = "kelvoraOpenKeychain";
using Open = SecretStore* (*)(const QString& service, const QStringList& keys, int timeoutMs);

} // namespace kelvora::keychainmodule
