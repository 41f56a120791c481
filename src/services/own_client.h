#pragma once

// A client of a screen's own beside the shared one: its own base URL, a fixed bearer token or none, its
// own rule of which statuses are replies, and the shared client's time-outs. It never renews the token:
// a 401 to a request that carried one fails with "Session expired. Please log in again." and signs
// nobody out.

#include "services/api_client.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace kelvora {

std::unique_ptr<ApiClient> makeOwnClient(const QUrl& baseUrl, const QString& bearerToken,
                                         std::function<bool(int)> acceptStatus);

// Statuses 200 to 299.
bool isSuccessStatus(int status);

// The same scheme, host and port (a missing port read as the scheme's own), as a browser compares
// origins; a relative or empty address has no origin and matches nothing.
bool sameOrigin(const QUrl& a, const QUrl& b);

// "scheme://host[:port]" of an absolute address.
QUrl originOf(const QUrl& url);

// The path and query of an absolute address as a request of a client on its origin: each segment
// decoded and encoded again by ApiPath, so the server sees the same resource.
ApiPath pathOfUrl(const QUrl& url);
ApiQuery queryOfUrl(const QUrl& url);

} // namespace kelvora
