#pragma once

// The signature module (OpenSSL's libcrypto): checks an Ed25519 signature, for the update feed's release
// list. Loaded only when an update is checked, so the client starts without the library.

#include <QByteArray>

namespace kelvora::signaturemodule {

inline constexpr char kModule[] = "kelvora_signature";

// 1 when `signature` (64 bytes) is the Ed25519 signature of `message` by the holder of `publicKey`
// (32 bytes), 0 when it is not, -1 when it could not be checked (a key or signature of the wrong size).
inline constexpr char kVerify[] = "kelvoraVerifyEd25519";
using Verify = int (*)(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

} // namespace kelvora::signaturemodule
