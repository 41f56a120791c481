#pragma once

// The requests of the catalogue screens and the order inbox. Each goes on a client of its own, made for
// that request from the server configuration as it is at that moment: its base URL and bearer token
// (none for the public catalogue), no renewal of the token, the shared client's time-outs, and only
// replies from 200 to 299 succeed. A failure throws std::runtime_error with the client's text of it.

#include "core/json_readers.h"
#include "services/api_path.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kelvora {

class ProviderContainer;

class CatalogApi {
public:
    // Signed in: the configuration's base URL and token at each request.
    explicit CatalogApi(ProviderContainer& container) : m_container(&container) {}
    // Without a token, on a base URL fixed now (the public catalogue).
    static CatalogApi anonymous(QString baseUrl);

    // The decoded reply (null for an empty body).
    QCoro::Task<json> send(QByteArray method, ApiPath path, std::optional<json> body = std::nullopt,
                           ApiQuery query = {});
    QCoro::Task<json> get(ApiPath path) { return send("GET", std::move(path)); }

private:
    CatalogApi() = default;

    ProviderContainer* m_container = nullptr;
    QString m_baseUrl;
};

} // namespace kelvora
