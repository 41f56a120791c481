#pragma once

// A signed-in client of the stand-in server for the settings tests: the shared HTTP client with a
// user's token, and the settings and GST compliance services over it.

#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/settings/services/settings_service.h"
#include "services/api_client.h"
#include "support/test_server.h"

#include <memory>

namespace kelvora::testing {

struct SignedInClient {
    SignedInClient(TestServer& server, const QString& email)
    {
        token = server.accessToken(email);
        ApiClient::Options options;
        options.baseUrl = server.baseUrl();
        ApiClient::Session session;
        session.accessToken = [this] { return token; };
        api = std::make_unique<ApiClient>(options, session);
        settings = std::make_unique<SettingsService>(*api);
        gst = std::make_unique<GstComplianceService>(*api);
    }

    QString token;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<GstComplianceService> gst;
};

} // namespace kelvora::testing
