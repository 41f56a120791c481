#pragma once

#include "core/container/provider_container.h"
#include "features/gst_compliance/services/gst_compliance_service.h"
#include "services/api_client.h"

namespace kelvora {

// Made once over the shared HTTP client, and anew whenever that client is rebuilt (a service must not
// outlive the client it calls).
inline const Provider<GstComplianceService> gstComplianceServiceProvider{
    QStringLiteral("gstComplianceService"), [](Ref& ref) {
        return std::make_unique<GstComplianceService>(ref.watch(httpClientProvider));
    }};

} // namespace kelvora
