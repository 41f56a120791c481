#pragma once

// The customer screens' tests over the stand-in server: a container whose HTTP client is signed in as
// the demo pharmacy's admin, customers made on the server directly, and the toasts on show.

#include "core/container/provider_container.h"
#include "services/api_client.h"
#include "support/test_server.h"
#include "support/toasts.h"

#include <QTest>

#include <memory>

namespace kelvora::testing {

struct CustomersRig {
    TestServer server;
    QString token;
    std::unique_ptr<ProviderContainer> container;

    bool start()
    {
        if (!server.start())
            return false;
        token = server.accessToken(TestServer::kAdminEmail);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            overrideProvider(httpClientProvider, [this](Ref&) {
                ApiClient::Options options;
                options.baseUrl = server.baseUrl();
                ApiClient::Session session;
                session.accessToken = [this] { return token; };
                return std::make_unique<ApiClient>(options, session);
            })});
        return !token.isEmpty();
    }

    // A customer stored on the server; its id.
    QString addCustomer(const nlohmann::ordered_json& body)
    {
        const auto reply = server.sendJson("POST", QStringLiteral("/api/customer"), body, token);
        return reply.status == 201 ? QString::fromStdString(reply.json()["id"].get<std::string>()) : QString();
    }

    nlohmann::ordered_json customer(const QString& id)
    {
        return server.send("GET", QStringLiteral("/api/customer/") + id, {}, token).json();
    }
};

} // namespace kelvora::testing
