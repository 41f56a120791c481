#pragma once

// A signed-in client of the stand-in server for the settings tests: the shared HTTP client with a
// user's token, and the settings and GST compliance services over it.

#include "features/gst_compliance/services/gst_compliance_service.h"
#include "features/settings/services/settings_service.h"
#include "support/signed_in_api.h"

#include <memory>

namespace kelvora::testing {

struct SignedInClient : SignedInApi {
    SignedInClient(TestServer& server, const QString& email)
        : SignedInApi(server, email)
        , settings(std::make_unique<SettingsService>(*api))
        , gst(std::make_unique<GstComplianceService>(*api))
    {
    }

    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<GstComplianceService> gst;
};

} // namespace kelvora::testing
