#pragma once

#include "core/http.h"

#include <optional>

namespace kelvora::server {

// Compact JWS tokens signed with HMAC-SHA256: base64url(header).base64url(claims).base64url(signature).
QString signJwt(const json& claims, const QByteArray& secret);
// The claims of a token whose header says HS256 and whose signature is right; nothing otherwise.
// Expiry is the caller's business.
std::optional<json> verifyJwt(const QString& token, const QByteArray& secret);

}  // namespace kelvora::server
