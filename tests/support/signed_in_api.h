#pragma once

// The shared HTTP client signed in to the stand-in server as one of its demo users, for tests of the
// services that talk to it.

#include "core/container/provider_container.h"
#include "services/api_client.h"
#include "support/test_server.h"

#include <memory>

namespace kelvora::testing {

struct SignedInApi {
    SignedInApi(TestServer& server, const QString& email = TestServer::kAdminEmail)
        : token(server.accessToken(email))
    {
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        ApiClient::Session session;
        session.accessToken = [this] { return token; };
        api = std::make_unique<ApiClient>(options, session);
    }

    QString token;
    std::unique_ptr<ApiClient> api;
};

// A container's shared HTTP client on the server, sending `token` as it stands at each call.
inline Override httpClientOn(TestServer& server, const QString& token)
{
    return overrideProvider(httpClientProvider, [&server, &token](Ref&) {
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        ApiClient::Session session;
        session.accessToken = [&token] { return token; };
        return std::make_unique<ApiClient>(options, session);
    });
}

} // namespace kelvora::testing
