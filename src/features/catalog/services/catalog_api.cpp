/*
 * Each request runs on a client built for it and comes back as the reply's JSON. A set container
 * pointer means base URL and token are read afresh per send; a null one, left by the anonymous
 * factory, means the stored base URL and an empty token.
 */
#include "features/catalog/services/catalog_api.h"

#include "providers/api_config_provider.h"
#include "services/own_client.h"

#include <stdexcept>

namespace kelvora {

CatalogApi CatalogApi::anonymous(QString baseUrl)
{
    CatalogApi api;
    api.m_baseUrl = std::move(baseUrl);
    return api;
}

QCoro::Task<json> CatalogApi::send(QByteArray method, ApiPath path, std::optional<json> body, ApiQuery query)
{
    QString base = m_baseUrl;
    QString token;
    if (m_container) {
        const ApiConfig config = m_container->read(apiConfigProvider).state();
        base = config.baseUrl;
        token = config.token.value_or(QString());
    }
    // The coroutine's frame owns the client, so it stays alive while the send is suspended.
    const std::unique_ptr<ApiClient> client = makeOwnClient(QUrl(base), token, isSuccessStatus);
    ApiRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    std::string failure;
    try {
        const ApiResponse reply = co_await client->send(std::move(request));
        json data = reply.data;
        co_return data;
    } catch (const ApiError& e) {
        // Only ApiError is turned into a runtime_error; other exceptions pass through unchanged.
        failure = e.message().toStdString();
    }
    throw std::runtime_error(failure);
}

} // namespace kelvora
